/*
 * Implements CommandTarget's lookups and the router's walk over its four slots in View, Document,
 * Frame, App order. QueryState runs at most one update handler and then fills in the default
 * enabling. Execute calls QueryState first, so the same rule gates every way a command is started.
 */
#include "platform/CommandRouter.h"

namespace platform {

// An entry made by OnUpdate alone holds an empty Handler, which counts as no command handler here.
const CommandTarget::Handler* CommandTarget::FindCommand(int id) const {
  auto it = m_entries.find(id);
  return (it != m_entries.end() && it->second.command) ? &it->second.command : nullptr;
}

const CommandTarget::UpdateHandler* CommandTarget::FindUpdate(int id) const {
  auto it = m_entries.find(id);
  return (it != m_entries.end() && it->second.update) ? &it->second.update : nullptr;
}

bool CommandRouter::Knows(int id) const {
  for (const CommandTarget* t : m_targets) {
    if (t != nullptr && t->Knows(id)) return true;
  }
  return false;
}

CommandState CommandRouter::QueryState(int id) const {
  CmdUI ui(id);
  for (const CommandTarget* t : m_targets) {
    if (t == nullptr) continue;
    // Only the first target with an update handler is asked; update handlers on later targets
    // never run for this id.
    if (const auto* update = t->FindUpdate(id)) {
      (*update)(ui);
      break;
    }
  }
  CommandState state;
  if (ui.GetEnabled().has_value()) {
    state.enabled = *ui.GetEnabled();
  } else {
    for (const CommandTarget* t : m_targets) {
      if (t != nullptr && t->FindCommand(id) != nullptr) {
        state.enabled = true;
        break;
      }
    }
  }
  state.mark = ui.GetMark();
  state.check = ui.GetCheck();
  state.text = ui.GetText();
  return state;
}

bool CommandRouter::Execute(int id) const {
  if (!QueryState(id).enabled) return false;
  for (const CommandTarget* t : m_targets) {
    if (t == nullptr) continue;
    if (const auto* command = t->FindCommand(id)) {
      // Copy: a handler may rebuild the table it sits in (a document reset, a new view).
      CommandTarget::Handler run = *command;
      run();
      return true;
    }
  }
  return false;
}

}  // namespace platform
