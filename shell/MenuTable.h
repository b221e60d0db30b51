// The main window's menus, keys, toolbar and status-bar prompts as data. Every menu item,
// accelerator and toolbar button is built from these tables, so an id, its text and its
// key are written once; a unit test checks the tables agree with each other.
#pragma once

#include <span>
#include <string_view>

namespace shell {

enum class ItemKind { Normal, Check, Radio, Separator };

// One menu item. `menu` is the path of the menu holding it, its levels joined by ">"
// ("&File", "&File>Print Ali&gnment>&Horizontal"); submenus appear where their first item
// does. A label's text after "\t" is the key shown beside it.
struct MenuItem {
  std::string_view menu;
  int id;  // 0 for a separator
  std::string_view label;
  ItemKind kind = ItemKind::Normal;
};

// A key that runs a command beyond the ones the menu labels show. `key` is written as
// "Ctrl+Insert", "Shift+F1", "Alt+Back" (wx's accelerator syntax).
struct Accelerator {
  std::string_view key;
  int id;
};

// One toolbar slot: a command and the picture resources/toolbar/<image>.png, or a separator
// (id 0).
struct ToolbarButton {
  int id;
  std::string_view image;
  ItemKind kind = ItemKind::Normal;
};

// A command's status-bar prompt and, after "\n", its tooltip.
struct CommandPrompt {
  int id;
  std::string_view text;
};

std::span<const MenuItem> MenuItems();
std::span<const Accelerator> Accelerators();
std::span<const ToolbarButton> ToolbarButtons();
std::span<const CommandPrompt> CommandPrompts();

// The prompt of a command ("" when it has none); its status-bar and tooltip halves.
std::string_view PromptOf(int id);
std::string_view StatusTextOf(int id);
std::string_view TooltipOf(int id);

// How many entries the recent-file list keeps (the ids from kFileMru1 up, one an entry).
inline constexpr int kRecentFileCount = 4;

}  // namespace shell
