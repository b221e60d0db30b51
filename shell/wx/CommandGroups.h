// Where each group of commands joins the program: one call per group, made once the main
// window and its panes exist. A group registers its handlers on the application's or the
// main window's command table (AppContext::appCommands, frameCommands); the menus, keys and
// toolbar reach them through the router, so a command with no handler stays greyed.
#pragma once

class CMainFrame;

namespace shell {
struct AppContext;
}

void RegisterCommandGroups(CMainFrame& frame, shell::AppContext& context);
