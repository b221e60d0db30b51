#include "shell/AppCommands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_error.h"
#include "platform/Clipboard.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/FileDialogLogic.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"
#include "platform/Shell.h"
#include "platform/Sites.h"
#include "platform/AppFolders.h"
#include "shell/MainWindow.h"
#include "shell/MenuTable.h"
#include "shell/RecentFiles.h"
#include "shell/Texts.h"

namespace shell {

bool HasExtension(const std::string& path, const char* extension) {
  // Only the copy used for the test is trimmed: a Linux file name may end in a blank.
  std::size_t end = path.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(path[end - 1]))) --end;
  const std::string ext(extension);
  if (end < ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(path[end - ext.size() + i])) !=
        std::tolower(static_cast<unsigned char>(ext[i])))
      return false;
  }
  return true;
}

void AppCommands::Register(platform::CommandTarget& app) {
  namespace cmd = platform::cmd;
  app.OnCommand(cmd::kAppAbout, [this] { OnAppAbout(); });
  app.OnCommand(cmd::kAppExit, [this] { OnAppExit(); });
  app.OnCommand(cmd::kImportPicture, [] {});
  app.OnCommand(cmd::kFileNew, [this] { OnFileNew(); });
  app.OnCommand(cmd::kFileOpen, [this] { OnFileOpen(); });
  // The view's update handler decides Paste's state (the clipboard's contents); this one
  // only runs it.
  app.OnCommand(cmd::kEditPaste, [this] { OnEditPaste(); });
  for (int i = 0; i < kRecentFileCount; ++i) {
    const int id = cmd::kFileMru1 + i;
    app.On(
        id, [this, i] { OnOpenRecentFile(i); },
        [this, i](platform::CmdUI& ui) {
          const bool present = i < static_cast<int>(m_services.recentFiles.Entries().size());
          // The placeholder stays as a greyed "Recent File" while the list is empty.
          ui.Enable(present);
        });
  }
  for (int id : {cmd::kHelpFinder, cmd::kHelp, cmd::kDefaultHelp, cmd::kContextHelp})
    app.OnCommand(id, [this] { WinHelp(); });
}

void AppCommands::OnFileNew() {
  CKorvalisDoc& doc = m_services.doc;
  if (!doc.SaveModified()) return;
  if (!doc.OnNewDocument()) return;
  doc.Notices().SetZoom(0.0f);
}

bool AppCommands::OpenDocumentFile(const std::string& path) {
  if (!m_services.doc.SaveModified()) return false;
  return ReadDocumentFile(path);
}

bool AppCommands::ReadDocumentFile(const std::string& path) {
  CKorvalisDoc& doc = m_services.doc;
  const bool was = doc.IsModified();
  doc.SetModifiedFlag(false);
  if (!doc.OnOpenDocument(path)) {
    if (!doc.IsModified()) doc.SetModifiedFlag(was);
    return false;
  }
  doc.SetPathName(path);
  doc.Notices().SetZoom(0.0f);
  return true;
}

bool AppCommands::TakeInPictureFile(const std::string& path) {
  if (!m_services.doc.SaveModified()) return false;
  return ReadPictureFile(path);
}

bool AppCommands::ReadPictureFile(const std::string& path) {
  CKorvalisDoc& doc = m_services.doc;
  CRasterImage picture, historyCopy;
  kit::KitSize fullSize;
  int status;
  {
    platform::BusyCursor busy(m_services.notifier);
    // A large picture is brought under the document's pixel cap as it is decoded, and the
    // copy the history keeps of it is written beside it.
    status = CKorvalisDoc::ReadPictureFile(path, picture, &fullSize, &historyCopy);
  }
  if (status != 0) {
    // A file that could be read with more memory is not called unreadable.
    const bool noMemory = status == kStatusNoMemory || status == kit::kErrNoMemory;
    m_services.notifier.Message(noMemory ? kNoMemoryText : texts::kCouldNotOpenFile);
    return false;
  }
  if (!doc.SetNewImage(picture, fullSize, &historyCopy)) {
    m_services.notifier.Message(texts::kErrorImporting);
    return false;
  }
  return true;
}

void AppCommands::OnFileOpen() {
  platform::FileDialogRequest request;
  request.open = true;
  request.filter = texts::kOpenFilter;
  request.fileMustExist = true;
  request.preview = true;
  request.initialFolder = g_firstSave ? m_services.folders.PatternsFolder() : g_fileDialogFolder;
  const std::optional<std::string> chosen = m_services.fileDialogs.Run(request);
  if (!chosen) return;
  g_firstSave = false;
  g_fileDialogFolder = platform::FolderOf(*chosen);
  const std::string& path = *chosen;
  if (HasExtension(path, ".kvp")) {
    OpenDocumentFile(path);
  } else if (HasExtension(path, ".pdf")) {
    const platform::Answer answer = m_services.notifier.Show(platform::MessageBox{texts::kPdfInstructions,
                                                                                  platform::Buttons::OkCancel,
                                                                                  platform::Icon::Default,
                                                                                  {},
                                                                                  platform::Owner::MainWindow});
    if (answer != platform::Answer::Ok) return;
    const platform::ShellOutcome opened = m_services.shell.OpenFile(path);
    if (!opened.ok) {
      const platform::Sites sites = platform::ReadSites(m_services.profile);
      m_services.notifier.Message(std::string(texts::kPdfCouldNotOpen) + path + texts::kPdfReaderHint +
                                  sites.pdfReaderSite);
    }
  } else if (!path.empty()) {
    TakeInPictureFile(path);
  }
}

void AppCommands::OnEditPaste() {
  CKorvalisDoc& doc = m_services.doc;
  CRasterImage picture;
  const platform::ClipboardPaste pasted = m_services.clipboard.Take(picture);
  using Kind = platform::ClipboardPaste::Kind;
  if (pasted.kind == Kind::Nothing) {
    m_services.notifier.Message(texts::kNothingOnClipboard, platform::Buttons::Ok, platform::Icon::Information);
    return;
  }
  if (pasted.kind == Kind::File && HasExtension(pasted.path, ".kvp")) {
    OpenDocumentFile(pasted.path);
    return;
  }
  if (pasted.kind == Kind::File) {
    TakeInPictureFile(pasted.path);
    return;
  }
  if (!doc.SaveModified()) return;
  if (pasted.status != 0) {
    m_services.notifier.Message(texts::kCouldNotCopyClipboard);
    return;
  }
  if (!doc.SetNewImage(picture)) m_services.notifier.Message(texts::kErrorImporting);
}

void AppCommands::OnOpenRecentFile(int index) {
  if (index < 0 || index >= static_cast<int>(m_services.recentFiles.Entries().size())) return;
  const std::string path = m_services.recentFiles.Entries()[static_cast<std::size_t>(index)];
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    m_services.notifier.Message(texts::RecentFileMissing(path));
    m_services.recentFiles.Remove(index);
    return;
  }
  // A file that is there but cannot be opened goes off the list too, after the message that
  // says why; cancelling the save question is no failure of the file, so it stays.
  if (!m_services.doc.SaveModified()) return;
  const bool opened = HasExtension(path, ".kvp") ? ReadDocumentFile(path) : ReadPictureFile(path);
  if (opened) return;
  // Saving the open pattern first may have put it at the top and moved this entry down.
  const auto& entries = m_services.recentFiles.Entries();
  const auto at = std::find(entries.begin(), entries.end(), path);
  if (at != entries.end()) m_services.recentFiles.Remove(static_cast<int>(at - entries.begin()));
}

void AppCommands::OnAppAbout() {
  m_services.notifier.Show(platform::MessageBox{texts::kAboutText, platform::Buttons::Ok, platform::Icon::Information,
                                                texts::kAboutCaption, platform::Owner::MainWindow});
}

void AppCommands::OnAppExit() {
  if (m_mainWindow) m_mainWindow->CloseMainWindow();
}

void AppCommands::WinHelp() {
  const std::string page = g_programFolder + "help/index.html";
  const platform::ShellOutcome opened = m_services.shell.OpenFile(page);
  if (!opened.ok) m_services.notifier.Message(std::string(texts::kHelpCouldNotOpen) + opened.error);
}

bool AppCommands::OpenFromCommandLine(const std::string& path) {
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).string();
  // Whatever the file, it goes the open-document way, as a double-clicked pattern does. On
  // failure the document has shown why.
  return OpenDocumentFile(ec ? path : full);
}

}  // namespace shell
