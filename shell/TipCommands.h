// Tip of the Day (command 105) on the application's command table. Nothing in the menus,
// keys or toolbar sends it; the dialog itself is the window side's (ITipActions).
#pragma once

namespace platform {
class CommandTarget;
}

namespace shell {

struct AppContext;

// What Tip of the Day needs from the windows.
class ITipActions {
public:
  virtual ~ITipActions() = default;
  // The Tip of the Day dialog with no parent, shown modally.
  virtual void ShowTipOfTheDay() = 0;
};

class TipCommands {
public:
  TipCommands(AppContext& context, ITipActions& actions) : m_ctx(context), m_actions(actions) {}

  // Registers the handler on the application's command table.
  void Register(platform::CommandTarget& app);

  // Shows the dialog; nothing while the profile or the notifier is missing (the dialog
  // reads and stores its place through them).
  void OnTipOfTheDay();

private:
  AppContext& m_ctx;
  ITipActions& m_actions;
};

}  // namespace shell
