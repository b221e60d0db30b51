// The application's own commands, those tied to no window: New, Open, Paste, the recent
// files, About, Exit, Help and the empty Import Picture. Open and Paste are two of the
// ways a picture comes in; both also open a pattern file as the document.
#pragma once

#include <string>

class CKorvalisDoc;

namespace platform {
class AppFolders;
class CommandTarget;
class IClipboard;
class IFileDialogs;
class INotifier;
class IProfile;
class IShell;
}  // namespace platform

namespace shell {

class IMainWindow;
class RecentFiles;

class AppCommands {
public:
  // What the application's commands work with.
  struct Services {
    CKorvalisDoc& doc;
    platform::INotifier& notifier;
    platform::IFileDialogs& fileDialogs;
    platform::IShell& shell;
    platform::IProfile& profile;
    platform::IClipboard& clipboard;
    const platform::AppFolders& folders;  // Open starts in the patterns folder while firstSave is set
    RecentFiles& recentFiles;
  };

  explicit AppCommands(const Services& services) : m_services(services) {}

  // The main window while it exists (Exit closes it); null before and after.
  void SetMainWindow(IMainWindow* window) { m_mainWindow = window; }

  // Registers the handlers on the application's command table.
  void Register(platform::CommandTarget& app);

  void OnFileNew();
  void OnFileOpen();
  // Also what the bring-in panel's Paste button does (through the main window), which does
  // not look at whether the clipboard holds anything first.
  void OnEditPaste();
  void OnOpenRecentFile(int index);
  void OnAppAbout();
  void OnAppExit();
  // Opens the instructions (the help pages in the program folder).
  void WinHelp();

  // Opens a pattern file as the document, as the framework does for a single document:
  // asks to save a modified pattern first; on failure the old pattern and its modified flag
  // stay. The same path already open is read again from the file.
  bool OpenDocumentFile(const std::string& path);
  // Takes a picture file in as a new pattern at step 1, after the save question. Shows the
  // message itself on failure.
  bool TakeInPictureFile(const std::string& path);
  // The command line's file, opened as a pattern. False when it could not be opened (the
  // document has shown why): start-up then ends the program.
  bool OpenFromCommandLine(const std::string& path);

private:
  // The two above once the user has been asked about saving the open pattern.
  bool ReadDocumentFile(const std::string& path);
  bool ReadPictureFile(const std::string& path);

  Services m_services;
  IMainWindow* m_mainWindow = nullptr;
};

// True when the last four characters of the path, with trailing blanks ignored, equal the
// extension (with its dot) in any letter case.
bool HasExtension(const std::string& path, const char* extension);

}  // namespace shell
