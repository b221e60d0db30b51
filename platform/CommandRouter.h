// Command routing without a window system: each target (pattern view, document, main
// frame, application) keeps a table of command and update handlers, and the router walks
// them in that order, as the classic document/view framework does.
//
// The update rule: the first update handler along the targets decides; when none ran, or
// the one that ran did not call Enable, the command is enabled exactly when some target
// has a command handler for it. Execute refuses a command whose state is disabled, so a
// disabled command cannot run from a menu, a toolbar button or an accelerator alike.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/CmdUI.h"

namespace platform {

class CommandTarget {
public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CmdUI&)>;

  void OnCommand(int id, Handler handler) { m_entries[id].command = std::move(handler); }
  void OnUpdate(int id, UpdateHandler handler) { m_entries[id].update = std::move(handler); }
  // Both at once, for the common pair of a command and its enabling handler.
  void On(int id, Handler handler, UpdateHandler update) {
    OnCommand(id, std::move(handler));
    OnUpdate(id, std::move(update));
  }

  const Handler* FindCommand(int id) const;
  const UpdateHandler* FindUpdate(int id) const;
  bool Knows(int id) const { return m_entries.count(id) != 0; }

private:
  struct Entry {
    Handler command;
    UpdateHandler update;
  };
  std::map<int, Entry> m_entries;
};

class CommandRouter {
public:
  enum class Slot { View = 0, Document = 1, Frame = 2, App = 3 };

  // A null target is skipped; targets are not owned and must outlive their registration.
  void SetTarget(Slot slot, CommandTarget* target) { m_targets[static_cast<int>(slot)] = target; }
  CommandTarget* GetTarget(Slot slot) const { return m_targets[static_cast<int>(slot)]; }

  // True when some target has a command or update handler for the id.
  bool Knows(int id) const;
  CommandState QueryState(int id) const;
  // Runs the first command handler along the targets when the command is enabled.
  // False when it was refused (disabled) or nobody handles it.
  bool Execute(int id) const;

private:
  std::array<CommandTarget*, 4> m_targets{};
};

}  // namespace platform
