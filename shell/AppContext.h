// Everything the application's parts reach each other through: the one document, the
// command router and the two command tables of the application and the main window, the
// platform services, and a few hooks into the windows. It holds no window types, so the
// display-free command groups take it as they are.
//
// The application object fills it at start-up (tests fill it with fakes); nothing here is
// owned by the context.
#pragma once

#include <functional>
#include <string>

class CKorvalisDoc;

namespace platform {
class AppFolders;
class CommandRouter;
class CommandTarget;
class IClipboard;
class IFileDialogs;
class IHttpClient;
class INotifier;
class IProcessRunner;
class IProfile;
class IShell;
class WindowNotices;
}  // namespace platform

namespace shell {

class RecentFiles;
class FrameSettings;
class PaletteTextures;
class IColorPicker;
class IMainWindow;

struct AppContext {
  CKorvalisDoc* doc = nullptr;
  platform::CommandRouter* router = nullptr;
  platform::CommandTarget* appCommands = nullptr;    // the application's slot of the router
  platform::CommandTarget* frameCommands = nullptr;  // the main window's slot
  // The document's notices, which the windows join as they are made.
  platform::WindowNotices* notices = nullptr;

  platform::INotifier* notifier = nullptr;
  platform::IProfile* profile = nullptr;
  platform::IFileDialogs* fileDialogs = nullptr;
  platform::IClipboard* clipboard = nullptr;
  platform::IShell* shell = nullptr;
  platform::IProcessRunner* runner = nullptr;
  platform::IHttpClient* http = nullptr;
  const platform::AppFolders* folders = nullptr;
  IColorPicker* colorPicker = nullptr;  // the Color Chooser's colour dialog; null: the system's

  // The palette's textures being built since start-up; the palette takes them when it is made.
  // Null: the palette builds its own.
  PaletteTextures* paletteTextures = nullptr;

  RecentFiles* recentFiles = nullptr;
  FrameSettings* settings = nullptr;  // the main window's four settings

  // The documents folder + "Patterns/"; the Open, Save As and palette-texture dialogs
  // start there while firstSave is set.
  std::string patternsFolder;

  // The main window while it exists; null before and after.
  IMainWindow* mainWindow = nullptr;
  // Paste as the bring-in panel's button does it: the clipboard's picture taken in without
  // asking the command's enabled state first.
  std::function<void()> pasteDirect;
};

}  // namespace shell
