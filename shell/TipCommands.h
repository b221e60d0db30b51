// Tip of the Day (command 105) on the application's command table. Nothing in the menus,
// keys or toolbar sends it; the dialog itself is the window side's (ITipActions).
#pragma once

namespace platform {
class CommandTarget;
}

namespace shell {

// What Tip of the Day needs from the windows.
class ITipActions {
public:
  virtual ~ITipActions() = default;
  // The Tip of the Day dialog with no parent, shown modally.
  virtual void ShowTipOfTheDay() = 0;
};

class TipCommands {
public:
  explicit TipCommands(ITipActions& actions) : m_actions(actions) {}

  // Registers the handler on the application's command table.
  void Register(platform::CommandTarget& app);

  void OnTipOfTheDay();

private:
  ITipActions& m_actions;
};

}  // namespace shell
