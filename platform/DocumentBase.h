// The document side of the framework: path name and title, the modified flag, the hooks
// called on new, open, save and close, and the save question on closing. One document
// object serves the whole run; each new pattern resets it (DeleteContents) instead of
// replacing it, so settings the document keeps across patterns survive.
//
// Everything the document says to the user or the windows goes through the services it
// is given; a service left unset is replaced by one that shows nothing and answers with
// the choice that changes nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/CommandRouter.h"
#include "platform/DocNotices.h"
#include "platform/FileDialogs.h"
#include "platform/Notifier.h"
#include "platform/Printer.h"
#include "platform/Profile.h"
#include "platform/Shell.h"

namespace platform {

class AppFolders;

struct DocServices {
  INotifier* notifier = nullptr;
  IDocNotices* notices = nullptr;
  IProfile* profile = nullptr;
  IFileDialogs* fileDialogs = nullptr;
  IShell* shell = nullptr;
  IPrintService* printer = nullptr;
  const AppFolders* folders = nullptr;
  // Called with the full path whenever a path is adopted with a recent-file entry.
  std::function<void(const std::string&)> addToRecentFiles;
};

class DocumentBase {
public:
  DocumentBase();
  virtual ~DocumentBase();
  DocumentBase(const DocumentBase&) = delete;
  DocumentBase& operator=(const DocumentBase&) = delete;

  void SetServices(const DocServices& services);
  INotifier& Notifier() const { return m_notifier ? *m_notifier : m_nullNotifier; }
  IDocNotices& Notices() const { return m_notices ? *m_notices : m_nullNotices; }
  IProfile& Profile() const { return m_profile ? *m_profile : m_nullProfile; }
  IFileDialogs* FileDialogs() const { return m_fileDialogs; }
  IShell* Shell() const { return m_shell; }
  IPrintService* Printer() const { return m_printer; }
  const AppFolders* Folders() const { return m_folders; }

  // ---- path, title, modified flag ----
  const std::string& GetPathName() const { return m_pathName; }
  // Makes the path absolute (relative to the current folder), takes its file name as the
  // title and, when asked, adds it to the recent-file list.
  virtual void SetPathName(const std::string& path, bool addToRecentFiles = true);
  const std::string& GetTitle() const { return m_title; }
  // Sets the title and the main window's caption "Korvalis - <title>".
  virtual void SetTitle(const std::string& title);
  bool IsModified() const { return m_modified; }
  virtual void SetModifiedFlag(bool modified = true) {
    m_modified = modified;
    if (modified) ++m_changeCount;
  }
  // Goes up each time the document is marked modified, so a caller can tell whether the
  // pattern changed while it waited (a scan arriving later, for one).
  unsigned ChangeCount() const { return m_changeCount; }

  // ---- hooks the framework calls ----
  virtual void DeleteContents() {}
  // Resets the document (DeleteContents), clears the path and the modified flag.
  virtual bool OnNewDocument();
  // Reading and writing the document's file; the base reads and writes nothing.
  virtual bool OnOpenDocument(const std::string& path);
  virtual bool OnSaveDocument(const std::string& path);
  // Saves under the path, or asks for one when it is empty (Save As). With replace, the
  // document adopts the path it was saved under.
  virtual bool DoSave(const std::string& path, bool replace = true);
  // Save: asks for a name when the document's file does not exist or cannot be written.
  bool DoFileSave();
  // When modified, asks "Save changes to <title>?" (Yes, No, Cancel); Yes saves.
  // False when the user cancelled or the save failed: the close or open stops.
  virtual bool SaveModified();
  virtual bool CanCloseFrame() { return SaveModified(); }

  // ---- standard commands the document answers ----
  void OnFileSave() { DoFileSave(); }
  void OnFileSaveAs() { DoSave(std::string(), true); }
  // Mails the document's file. A modified or never-saved document is first saved (without
  // adopting the path, and keeping its modified flag) to a file named by its title in the
  // private temporary folder, which stays there for the mail program to read. False when
  // nothing was handed to the mail program; a failure to start it is shown.
  bool FrameworkSendMail();
  // Send is enabled while a mail program is available.
  void OnUpdateFileSendMail(CmdUI& ui);

  // The document's command table, consulted by the router in the document's slot.
  CommandTarget& Commands() { return m_commands; }

protected:
  CommandTarget m_commands;

private:
  std::string m_pathName;
  std::string m_title;
  bool m_modified = false;
  unsigned m_changeCount = 0;

  INotifier* m_notifier = nullptr;
  IDocNotices* m_notices = nullptr;
  IProfile* m_profile = nullptr;
  IFileDialogs* m_fileDialogs = nullptr;
  IShell* m_shell = nullptr;
  IPrintService* m_printer = nullptr;
  const AppFolders* m_folders = nullptr;
  std::function<void(const std::string&)> m_addToRecentFiles;

  mutable NullNotifier m_nullNotifier;
  mutable NullDocNotices m_nullNotices;
  mutable MemoryProfile m_nullProfile;
};

// The caption the main window shows for a document title.
std::string FrameCaption(const std::string& title);

}  // namespace platform
