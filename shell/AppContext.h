// The application's parts, made once at start-up and owned by the application: the one
// document, the command router and the application's command table, the document's notices,
// the platform services and the profile, folders, recent files and main-window settings.
// It holds no window types. The application hands each window and command group the few of
// them it uses (their own Services); only the application and the list where the command
// groups join the program see the whole.
#pragma once

class CKorvalisDoc;

namespace platform {
class AppFolders;
class CommandRouter;
class CommandTarget;
class IProfile;
class WindowNotices;
}  // namespace platform

namespace shell {

struct AppServices;
class RecentFiles;
class FrameSettings;

struct AppContext {
  CKorvalisDoc& doc;
  platform::CommandRouter& router;
  platform::CommandTarget& appCommands;  // the application's slot of the router
  platform::WindowNotices& notices;      // the document's notices, which the windows join
  const AppServices& services;
  platform::IProfile& profile;
  const platform::AppFolders& folders;
  RecentFiles& recentFiles;
  FrameSettings& settings;  // the main window's four settings
};

}  // namespace shell
