// Save As and the two ways of mailing a pattern: Send (the pattern file or a JPG picture)
// and Send to Print Shop (a PNG picture kept on the desktop).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "document/ExportFiles.h"
#include "document/KorvalisDoc.h"
#include "document/MailCopies.h"
#include "platform/AppFolders.h"
#include "platform/FileDialogLogic.h"

namespace {

using platform::Buttons;
using platform::Icon;

constexpr const char* kPatternFilter = "Korvalis Patterns (*.kvp)|*.kvp|All Files|*.*||";
constexpr const char* kPatternExt = ".kvp";

constexpr const char* kSaveBeforeSend = "Please save your pattern before trying to send it.";
constexpr const char* kRecipientQuestion =
    "Does the recipient have the Korvalis installed on their computer?\n\n(Clicking on the \"Yes\" button will "
    "send this pattern in the Korvalis's own KVP format. Clicking on the \"No\" button will send this pattern as a "
    "JPG picture file, which almost anyone should be able to view.)";
constexpr const char* kComposeProblem =
    "There was a problem composing the message. This can happen if your computer doesn't know about your e-mail "
    "account.";
constexpr const char* kExportHint =
    "You can use Export from the File menu and then manually attach the exported file to an e-mail message.";
constexpr const char* kDesktopHint =
    "Your pattern has been exported to a file on your desktop. You can manually attach it to an e-mail message.";
constexpr const char* kNoMailProgram = "This computer has no e-mail program set up.";
constexpr const char* kNoDesktop = "Couldn't get Desktop path.";
constexpr const char* kPictureNotSaved = "Error saving exported image.";

std::string Joined(const char* first, const std::string& second) { return std::string(first) + "\n\n" + second; }

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

bool CKorvalisDoc::DoSave(const std::string& path, bool replace) {
  // A pattern never saved has the path "New" in the current folder. That names no file of
  // ours: if some file of that name exists there, Save still asks instead of replacing it.
  const bool ownUnsavedPath = !path.empty() && path == GetPathName() && IsUnsavedPattern();
  if (!path.empty() && !ownUnsavedPath) return DocumentBase::DoSave(path, replace);

  platform::IFileDialogs* dialogs = FileDialogs();
  if (dialogs == nullptr) return false;
  platform::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = kPatternExt;
  request.fileName = g_firstSave ? std::string(kUnsavedPatternName) : GetPathName();
  request.filter = kPatternFilter;
  request.overwritePrompt = true;
  if (g_firstSave && Folders() != nullptr) request.initialFolder = Folders()->PatternsFolder();
  if (!g_firstSave) request.initialFolder = g_fileDialogFolder;
  const std::optional<std::string> chosen = dialogs->Run(request);
  if (!chosen || chosen->empty()) return false;
  g_firstSave = false;
  g_fileDialogFolder = platform::FolderOf(*chosen);
  return DocumentBase::DoSave(*chosen, replace);
}

std::string CKorvalisDoc::MailCopiesRoot() const {
  return m_mailCopiesRoot.empty() ? MailCopiesFolder() : m_mailCopiesRoot;
}

std::string CKorvalisDoc::ExistingDesktopFolder() const {
  if (Folders() == nullptr) return {};
  const std::string& desktop = Folders()->DesktopFolder();
  std::error_code ec;
  return (!desktop.empty() && std::filesystem::is_directory(desktop, ec)) ? desktop : std::string();
}

void CKorvalisDoc::OnFileSendMail() {
  if (IsUnsavedPattern()) {
    Notifier().Message(kSaveBeforeSend, Buttons::Ok, Icon::Information);
    return;
  }
  switch (Notifier().Message(kRecipientQuestion, Buttons::YesNoCancel, Icon::Question)) {
    case platform::Answer::Yes: SendPatternFile(); break;
    case platform::Answer::No: SendPicture(); break;
    case platform::Answer::Cancel:
    case platform::Answer::Ok: break;
  }
}

void CKorvalisDoc::SendPatternFile() {
  platform::BusyCursor busy(Notifier());
  platform::IShell* shell = Shell();
  if (shell == nullptr || !shell->MailAvailable()) {
    Notifier().Message(kNoMailProgram);
    return;
  }
  std::string attachment = GetPathName();
  std::string folder;
  std::error_code ec;
  // The file on disk is sent as it stands; a pattern with changes (or whose file has gone)
  // is sent as a copy written for the message, and stays modified and under its own name.
  if (IsModified() || !std::filesystem::is_regular_file(attachment, ec)) {
    std::string error;
    folder = MakeMailCopyFolder(MailCopiesRoot(), error);
    if (folder.empty()) {
      Notifier().Message("Failed to send mail: there is no place for the copy of the pattern.\n\n" + error);
      return;
    }
    std::string name = ExportFileName(GetTitle());
    if (!EndsWithNoCase(name, kPatternExt)) name += kPatternExt;
    attachment = folder + name;
    const bool modified = IsModified();
    const bool saved = DoSave(attachment, false);
    SetModifiedFlag(modified);
    if (!saved) {  // the pattern writer has said why
      RemoveMailCopyFolder(folder);
      return;
    }
  }
  const platform::ShellOutcome mailed = shell->ComposeMail(attachment);
  if (!mailed.ok) {
    RemoveMailCopyFolder(folder);
    Notifier().Message("Failed to send mail.\n\n" + mailed.error);
  }
}

void CKorvalisDoc::SendPicture() {
  platform::BusyCursor busy(Notifier());
  platform::IShell* shell = Shell();
  if (shell == nullptr || !shell->MailAvailable()) {
    Notifier().Message(Joined(kNoMailProgram, kExportHint));
    return;
  }
  // The copy must outlive this command: the mail program reads it after we return.
  std::string error;
  const std::string folder = MakeMailCopyFolder(MailCopiesRoot(), error);
  const std::string path = folder + ExportFileStem(GetTitle()) + ".jpg";
  if (folder.empty() || ShownImage().SaveFile(path, kFileTypeJpeg) != kStatusOk) {
    RemoveMailCopyFolder(folder);
    Notifier().Message(kPictureNotSaved);
    return;
  }
  if (!shell->ComposeMail(path).ok) {
    RemoveMailCopyFolder(folder);
    Notifier().Message(Joined(kComposeProblem, kExportHint));
  }
}

void CKorvalisDoc::OnSendToPrintShop() {
  platform::BusyCursor busy(Notifier());
  const std::string desktop = ExistingDesktopFolder();
  if (desktop.empty()) {
    Notifier().Message(kNoDesktop);
    return;
  }
  // Never over an existing file: "Rose.png" taken means "Rose (2).png".
  std::string path;
  if (!WritePictureAsNewFile(ShownImage(), desktop, ExportFileStem(GetTitle()), ".png", kFileTypePng, path)) {
    Notifier().Message(kPictureNotSaved);
    return;
  }
  // The picture stays on the desktop whatever happens to the message.
  platform::IShell* shell = Shell();
  if (shell == nullptr || !shell->MailAvailable()) {
    const std::string name = std::filesystem::path(path).filename().string();
    Notifier().Message(std::string(kNoMailProgram) + "\n\nYour pattern has been exported to \"" + name +
                       "\" on your desktop. You can manually attach it to an e-mail message.");
    return;
  }
  if (!shell->ComposeMail(path).ok) Notifier().Message(Joined(kComposeProblem, kDesktopHint));
}
