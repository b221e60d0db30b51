// Small document commands: delete the pattern file, tint everything red, and the enabling
// of the commands that need a finished pattern.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "document/KorvalisDoc.h"

namespace {

// The sizes are compared first. Bytes go through tolower as unsigned char, so "NEW" and "new" both
// match "New".
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Every box is owned by the main window, and the caller gets back whichever button was pressed.
platform::Answer Ask(platform::INotifier& notifier, std::string text, platform::Buttons buttons, platform::Icon icon) {
  return notifier.Show(platform::MessageBox{std::move(text), buttons, icon, {}, platform::Owner::MainWindow});
}

}  // namespace

bool CKorvalisDoc::IsUnsavedPattern() const {
  const std::string& path = GetPathName();
  // A document with no path at all counts as never saved.
  if (path.empty()) return true;
  // Only the file name is compared, in any folder and any case: ".../Patterns/new" counts as
  // unsaved.
  return EqualNoCase(std::filesystem::path(path).filename().string(), kUnsavedPatternName);
}

void CKorvalisDoc::OnUpdatePatternReady(platform::CmdUI& ui) { ui.Enable(m_step == kStepSizeColor); }

void CKorvalisDoc::OnFileDelete() {
  using platform::Buttons;
  using platform::Icon;
  platform::INotifier& notifier = Notifier();
  // A pattern never saved has no file: its path only names "New" in the current folder,
  // which may well be somebody else's file.
  if (IsUnsavedPattern()) {
    Ask(notifier, "This pattern hasn't been saved, so there is no pattern file to delete.", Buttons::Ok,
        Icon::Information);
    return;
  }
  const std::string path = GetPathName();
  const std::string name = std::filesystem::path(path).filename().string();
  // Any answer but Yes, including closing the box, deletes nothing.
  if (Ask(notifier, "Are you sure you want to move \"" + name + "\" to the Trash?", Buttons::YesNo, Icon::Question) !=
      platform::Answer::Yes) {
    return;
  }
  platform::IShell* shell = Shell();
  if (shell == nullptr) {
    Ask(notifier, "Couldn't delete \"" + name + "\": no desktop services are available.", Buttons::Ok, Icon::Error);
    return;
  }
  std::string error;
  // Done ends quietly, and Failed shows the shell's own error text. NotSupported falls through and
  // offers a permanent delete behind a second confirmation.
  switch (shell->MoveToTrash(path, error)) {
    case platform::TrashResult::Done: return;
    case platform::TrashResult::Failed:
      Ask(notifier, "Couldn't move \"" + name + "\" to the Trash.\n\n" + error, Buttons::Ok, Icon::Error);
      return;
    case platform::TrashResult::NotSupported: break;
  }
  if (Ask(notifier, "\"" + name + "\" can't be moved to the Trash. Do you want to delete it permanently?",
          Buttons::YesNo, Icon::Exclamation) != platform::Answer::Yes) {
    return;
  }
  // The file is erased for good only after that second Yes.
  const platform::ShellOutcome deleted = shell->DeleteFile(path);
  if (!deleted.ok) {
    Ask(notifier, "Couldn't delete \"" + name + "\".\n\n" + deleted.error, Buttons::Ok, Icon::Error);
  }
}

void CKorvalisDoc::OnTintRed() {
  if (Ask(Notifier(), "Are you sure you want to tint everything red?", platform::Buttons::YesNo,
          platform::Icon::None) != platform::Answer::Yes) {
    return;
  }
  // Only a 24-bit coloured image with pixels is recoloured. Otherwise no pixel changes, yet the
  // document is still marked modified and the views are redrawn.
  if (m_colored.IsValid() && m_colored.m_bits == 24) {
    const std::size_t rowBytes = m_colored.GetRowBytes();
    const unsigned width = m_colored.m_width;
    for (unsigned y = 0; y < m_colored.m_height; ++y) {
      std::uint8_t* p = m_colored.GetBits() + y * rowBytes;
      for (unsigned x = 0; x < width; ++x, p += 3) {
        // The grey is the integer mean of the three bytes: 10, 20 and 31 give 61 / 3 = 20. The
        // first byte is then set to 255 and the other two to 20.
        const auto grey = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
        p[0] = 255;
        p[1] = grey;
        p[2] = grey;
      }
    }
  }
  SetModifiedFlag(true);
  Notices().UpdateAllViews();
}
