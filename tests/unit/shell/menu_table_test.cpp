#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "platform/CommandIds.h"
#include "shell/MenuTable.h"

namespace {

namespace cmd = platform::cmd;

bool KnownCommand(int id) {
  return std::any_of(cmd::kAllCommands.begin(), cmd::kAllCommands.end(),
                     [id](const cmd::CommandInfo& c) { return c.id == id; });
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(MenuTable, IdsAndKeysAreUniqueAndKnown) {
  std::set<int> menuIds;
  std::map<std::string, int> keys;
  for (const shell::MenuItem& item : shell::MenuItems()) {
    if (item.kind == shell::ItemKind::Separator) continue;
    EXPECT_TRUE(KnownCommand(item.id)) << item.label;
    EXPECT_TRUE(menuIds.insert(item.id).second) << "twice in the menus: " << item.label;
    const std::string label(item.label);
    if (const auto tab = label.find('\t'); tab != std::string::npos) {
      EXPECT_TRUE(keys.emplace(Upper(label.substr(tab + 1)), item.id).second) << label;
    }
  }
  for (const shell::Accelerator& a : shell::Accelerators()) {
    EXPECT_TRUE(KnownCommand(a.id)) << a.key;
    EXPECT_TRUE(keys.emplace(Upper(std::string(a.key)), a.id).second) << "key used twice: " << a.key;
  }
  // Ctrl+Z is Undo's alone: Zoom All must not show it, or GTK would give it the key.
  EXPECT_EQ(keys.at("CTRL+Z"), cmd::kEditUndo);
}

TEST(MenuTable, EveryToolbarButtonIsAMenuCommandWithATooltip) {
  std::set<int> menuIds;
  for (const shell::MenuItem& item : shell::MenuItems()) menuIds.insert(item.id);
  int buttons = 0;
  for (const shell::ToolbarButton& b : shell::ToolbarButtons()) {
    if (b.id == 0) continue;
    ++buttons;
    EXPECT_TRUE(menuIds.count(b.id)) << b.image;
    EXPECT_FALSE(shell::TooltipOf(b.id).empty()) << b.image;
    EXPECT_FALSE(shell::StatusTextOf(b.id).empty()) << b.image;
  }
  EXPECT_EQ(buttons, 15);
  EXPECT_EQ(shell::TooltipOf(cmd::kScan), "Scan");
  EXPECT_EQ(shell::StatusTextOf(cmd::kScan), "Retrieve a pattern from your scanner");
  // A prompt without a tooltip half.
  EXPECT_EQ(shell::TooltipOf(cmd::kSelectScanner), "");
  EXPECT_EQ(shell::StatusTextOf(cmd::kSelectScanner), "Choose which device to scan from");
}

TEST(MenuTable, CommandsWithoutAMenuItemStayOffTheMenus) {
  // Tip of the Day and the web links that have no menu item are reached otherwise.
  for (int id : {cmd::kTipOfTheDay, cmd::kHomeSite, cmd::kBrochureService, cmd::kForum, cmd::kPatternsOnline,
                 cmd::kPatternBooks, cmd::kFaq}) {
    for (const shell::MenuItem& item : shell::MenuItems()) EXPECT_NE(item.id, id) << item.label;
  }
}

}  // namespace
