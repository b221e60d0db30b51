// Where every command group joins the program: the one list, JoinCommandGroups.
//
// A command group is a class <Topic>Commands whose handlers are its own members; what it needs
// from the windows comes through an I<Topic>Actions interface (a Wx<Topic>Actions on wx).
// Register(table) puts its handlers on one command table, capturing only the group itself.
//
// Ownership: a group lives as long as the table it registers on. The application's groups are
// held by AppCommandGroups, which the application keeps; the main window's groups are held, with
// their windows and sessions, by a part the main window keeps (CMainFrame::KeepPart). The
// document, the view and the main window register their own handlers on their own tables
// when they are made; they are not groups.
#pragma once

#include <memory>

#include "shell/AppCommands.h"
#include "shell/TipCommands.h"
#include "shell/wx/TipDlg.h"

class CMainFrame;

namespace shell {

struct AppContext;

// The groups on the application's table. Each group is handed the few parts of the
// application it uses.
class AppCommandGroups {
public:
  explicit AppCommandGroups(const AppContext& context);
  ~AppCommandGroups();
  AppCommandGroups(const AppCommandGroups&) = delete;
  AppCommandGroups& operator=(const AppCommandGroups&) = delete;

  AppCommands& App() { return m_app; }

private:
  friend void JoinCommandGroups(AppCommandGroups& appGroups, CMainFrame& frame, const AppContext& context);

  AppCommands m_app;
  WxTipActions m_tipActions;
  TipCommands m_tips;
};

// Registers every group: the application's on its table, then those of the main window on
// the window's table (their window-side parts made and kept by the window). Called once the
// main window and its panes exist.
void JoinCommandGroups(AppCommandGroups& appGroups, CMainFrame& frame, const AppContext& context);

}  // namespace shell
