// Every command the menus, keys and toolbar can send reaches a handler in the running
// program: a command group left out of the list, or an id mistyped in a table, would leave
// a menu item that is greyed for good.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "shell/AppContext.h"
#include "shell/MenuTable.h"
#include "shell_test_app.h"

namespace {

using Slot = platform::CommandRouter::Slot;

bool Handled(const platform::CommandRouter& router, int id) {
  for (Slot slot : {Slot::View, Slot::Document, Slot::Frame, Slot::App})
    if (const platform::CommandTarget* target = router.GetTarget(slot); target && target->FindCommand(id)) return true;
  return false;
}

std::string NameOf(int id) {
  for (const platform::cmd::CommandInfo& c : platform::cmd::kAllCommands)
    if (c.id == id) return std::string(c.name);
  return "an unknown command";
}

}  // namespace

TEST(CommandGroups, EveryIdInTheMenuKeyAndToolbarTablesHasAHandler) {
  const platform::CommandRouter& router = ShellTestApp::Get().Context().router;
  std::set<int> ids;
  for (const shell::MenuItem& item : shell::MenuItems())
    if (item.id != 0) ids.insert(item.id);
  for (const shell::Accelerator& key : shell::Accelerators()) ids.insert(key.id);
  for (const shell::ToolbarButton& button : shell::ToolbarButtons())
    if (button.id != 0) ids.insert(button.id);
  ASSERT_GT(ids.size(), 50u);
  for (int id : ids) EXPECT_TRUE(Handled(router, id)) << NameOf(id) << " (" << id << ")";
}
