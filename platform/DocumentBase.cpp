/*
 * Gives documents the framework's shared behaviour. It keeps the path and title in order, with the
 * main window's caption in step, and runs the save flow through a file dialog. It also asks the
 * save-changes question and sends the document by mail. The services arrive through SetServices
 * and may be null, so each use checks its pointer or goes through Notifier() and Notices().
 * OnOpenDocument and OnSaveDocument refuse by default, so a save succeeds only for a document that
 * overrides OnSaveDocument.
 */
#include "platform/DocumentBase.h"

#include "platform/AppFolders.h"
#include "platform/CommandIds.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

// An empty title gives the program name alone; the title "Pattern 1" gives the program name, " -
// ", then "Pattern 1".
std::string FrameCaption(const std::string& title) {
  return title.empty() ? std::string(kAppName) : std::string(kAppName) + " - " + title;
}

DocumentBase::DocumentBase() {
  // The framework's own commands, answered by every document.
  m_commands.OnCommand(cmd::kFileSave, [this] { OnFileSave(); });
  m_commands.OnCommand(cmd::kFileSaveAs, [this] { OnFileSaveAs(); });
  m_commands.OnUpdate(cmd::kFileSendMail, [this](CmdUI& ui) { OnUpdateFileSendMail(ui); });
}
DocumentBase::~DocumentBase() = default;

void DocumentBase::SetServices(const DocServices& services) {
  m_notifier = services.notifier;
  m_notices = services.notices;
  m_profile = services.profile;
  m_fileDialogs = services.fileDialogs;
  m_shell = services.shell;
  m_printer = services.printer;
  m_folders = services.folders;
  m_addToRecentFiles = services.addToRecentFiles;
}

void DocumentBase::SetPathName(const std::string& path, bool addToRecentFiles) {
  std::error_code ec;
  // A relative path is made absolute against the current folder, and the path is kept as given if
  // that fails. It is then normalized, so "/x/a/../b" becomes "/x/b".
  fs::path full = fs::absolute(fs::path(path), ec);
  if (ec) full = fs::path(path);
  m_pathName = full.lexically_normal().string();
  SetTitle(full.filename().string());
  if (addToRecentFiles && m_addToRecentFiles) m_addToRecentFiles(m_pathName);
}

void DocumentBase::SetTitle(const std::string& title) {
  m_title = title;
  Notices().SetCaption(FrameCaption(m_title));
}

bool DocumentBase::OnNewDocument() {
  DeleteContents();
  m_pathName.clear();
  SetModifiedFlag(false);
  return true;
}

bool DocumentBase::OnOpenDocument(const std::string&) { return false; }

bool DocumentBase::OnSaveDocument(const std::string&) { return false; }

bool DocumentBase::DoSave(const std::string& path, bool replace) {
  std::string name = path;
  // With no name the user is asked, starting from the current path or, for a new document, from
  // the title; a cancelled or empty choice saves nothing.
  if (name.empty()) {
    if (m_fileDialogs == nullptr) return false;
    FileDialogRequest request;
    request.open = false;
    request.fileName = m_pathName.empty() ? m_title : m_pathName;
    request.overwritePrompt = true;
    auto chosen = m_fileDialogs->Run(request);
    if (!chosen || chosen->empty()) return false;
    name = *chosen;
  }
  if (!OnSaveDocument(name)) return false;
  // With replace false, as for the copy FrameworkSendMail makes, the path, title and recent files
  // are left untouched.
  if (replace) SetPathName(name);
  return true;
}

bool DocumentBase::DoFileSave() {
  std::error_code ec;
  // A path that is empty, not a regular file or not writable sends the save through the dialog
  // instead.
  const bool writable =
      !m_pathName.empty() && fs::is_regular_file(m_pathName, ec) && ::access(m_pathName.c_str(), W_OK) == 0;
  return DoSave(writable ? m_pathName : std::string(), true);
}

bool DocumentBase::SaveModified() {
  if (!IsModified()) return true;
  const std::string name = m_title.empty() ? std::string("Untitled") : m_title;
  MessageBox box;
  box.text = "Save changes to " + name + "?";
  box.buttons = Buttons::YesNoCancel;
  box.icon = Icon::Exclamation;
  // No goes on without saving; Yes returns whether the save went through, so a cancelled or failed
  // save keeps the document open.
  switch (Notifier().Show(box)) {
    case Answer::Cancel: return false;
    case Answer::Yes: return DoFileSave();
    case Answer::No:
    case Answer::Ok: break;
  }
  return true;
}

bool DocumentBase::FrameworkSendMail() {
  if (m_shell == nullptr) return false;
  std::string attachment = m_pathName;
  std::error_code ec;
  // A modified or never-saved document is mailed as a fresh copy in the private temporary folder,
  // since no file on disk matches it.
  if (IsModified() || attachment.empty() || !fs::is_regular_file(attachment, ec)) {
    const std::string folder = m_folders ? m_folders->PrivateTempFolder() : std::string();
    if (folder.empty()) {
      Notifier().Message("Failed to send mail: no place for the temporary copy.");
      return false;
    }
    // Only the file name part of the title: a title never names another folder.
    std::string name = fs::path(m_title).filename().string();
    if (name.empty() || name == "." || name == "..") name = "Untitled";
    attachment = folder + name;
    // OnSaveDocument may clear the modified flag, but the copy is not the document's own file, so
    // the flag is put back as it was.
    const bool modified = IsModified();
    const bool saved = DoSave(attachment, false);
    SetModifiedFlag(modified);
    if (!saved) return false;
  }
  const ShellOutcome mailed = m_shell->ComposeMail(attachment);
  if (!mailed.ok) {
    Notifier().Message("Failed to send mail.\n\n" + mailed.error);
    return false;
  }
  return true;
}

// Disabled when there is no shell service or the shell says mail is not available.
void DocumentBase::OnUpdateFileSendMail(CmdUI& ui) { ui.Enable(m_shell != nullptr && m_shell->MailAvailable()); }

}  // namespace platform
