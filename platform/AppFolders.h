// The folders the program works with: its own folder (help, tips, textures, helpers), the
// user's documents, Patterns and desktop folders, the settings folder, and a private
// temporary folder that no other user can reach.
//
// Folder names returned here end in "/". Nothing is created except the private temporary
// folder, and only when it is first asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the folders come from; Detect fills it from the process environment, tests fill it
// by hand.
struct FolderEnvironment {
  std::string executablePath;   // the running program
  std::string home;             // $HOME
  std::string xdgConfigHome;    // $XDG_CONFIG_HOME (empty: ~/.config)
  std::string xdgRuntimeDir;    // $XDG_RUNTIME_DIR (empty: none)
  std::string tempDir;          // $TMPDIR (empty: /tmp)
  std::string programOverride;  // $KORVALIS_PROGRAM_FOLDER: build trees and tests
  std::string userDirsText;     // contents of <config>/user-dirs.dirs, if any
  static FolderEnvironment FromProcess();
};

// The value of one entry of a user-dirs.dirs file (XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR...):
// a quoted "$HOME/..." or absolute path. Nothing for a missing, malformed or relative entry.
std::optional<std::string> ParseUserDir(std::string_view fileText, std::string_view key, std::string_view home);

// Adds a trailing "/" unless there is one.
std::string WithSlash(std::string folder);

class AppFolders {
public:
  explicit AppFolders(FolderEnvironment env);
  ~AppFolders();
  AppFolders(const AppFolders&) = delete;
  AppFolders& operator=(const AppFolders&) = delete;

  // The override when set; else the executable's folder when it holds the program's data
  // ("tips.txt"), else <prefix>/share/korvalis/ beside an installed program, else the
  // executable's folder.
  const std::string& ProgramFolder() const { return m_program; }
  const std::string& DocumentsFolder() const { return m_documents; }
  // The documents folder followed by "Patterns/".
  std::string PatternsFolder() const { return m_documents + "Patterns/"; }
  // From user-dirs.dirs when it names a folder that exists, else ~/Desktop (which may not
  // exist either: its users check).
  const std::string& DesktopFolder() const { return m_desktop; }
  // The user's settings folder ($XDG_CONFIG_HOME or ~/.config).
  const std::string& ConfigFolder() const { return m_config; }
  // A folder of mode 0700 made for this run under the runtime or temporary folder; empty
  // when it cannot be made. Made on first use and removed with its contents by
  // RemovePrivateTempFolder (or the destructor).
  const std::string& PrivateTempFolder() const;
  void RemovePrivateTempFolder();

private:
  FolderEnvironment m_env;
  std::string m_program;
  std::string m_documents;
  std::string m_desktop;
  std::string m_config;
  mutable std::string m_privateTemp;
};

}  // namespace platform
