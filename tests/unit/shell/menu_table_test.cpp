/*
 * Checks the shell's menu, accelerator and toolbar tables against the command list in
 * platform::cmd. The first test runs menu shortcuts and accelerators through one case-folded map,
 * so a key counts as used twice even when it comes from different tables. The toolbar test needs
 * each counted button to be a menu item with a tooltip and status text. The prompt test sorts
 * every menu command into worded, empty or own-wording lists, then checks in reverse that no list
 * holds a command that has left the menus.
 */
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

// Linear search of kAllCommands; true as soon as any entry has this id.
bool KnownCommand(int id) {
  return std::any_of(cmd::kAllCommands.begin(), cmd::kAllCommands.end(),
                     [id](const cmd::CommandInfo& c) { return c.id == id; });
}

std::string Upper(std::string s) {
  // The cast to unsigned char keeps toupper defined for bytes above 127; only letters change, so
  // "Ctrl+z" and "CTRL+Z" fold to the same key.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(MenuTable, IdsAndKeysAreUniqueAndKnown) {
  std::set<int> menuIds;
  // Uppercased key text mapped to its command id; menu labels fill it first, then accelerators add
  // to the same map.
  std::map<std::string, int> keys;
  for (const shell::MenuItem& item : shell::MenuItems()) {
    if (item.kind == shell::ItemKind::Separator) continue;
    EXPECT_TRUE(KnownCommand(item.id)) << item.label;
    EXPECT_TRUE(menuIds.insert(item.id).second) << "twice in the menus: " << item.label;
    const std::string label(item.label);
    // The shortcut is whatever follows the tab in the label, so a label "Undo\tCtrl+Z" contributes
    // the key "CTRL+Z".
    if (const auto tab = label.find('\t'); tab != std::string::npos) {
      EXPECT_TRUE(keys.emplace(Upper(label.substr(tab + 1)), item.id).second) << label;
    }
  }
  for (const shell::Accelerator& a : shell::Accelerators()) {
    EXPECT_TRUE(KnownCommand(a.id)) << a.key;
    // emplace returns false when the folded key is already present, whether it came from a menu
    // label or an earlier accelerator.
    EXPECT_TRUE(keys.emplace(Upper(std::string(a.key)), a.id).second) << "key used twice: " << a.key;
  }
  // Ctrl+Z is Undo's alone: Zoom All must not show it, or GTK would give it the key.
  EXPECT_EQ(keys.at("CTRL+Z"), cmd::kEditUndo);
}

TEST(MenuTable, EveryToolbarButtonIsAMenuCommandWithATooltip) {
  std::set<int> menuIds;
  // Separators are inserted too; that does no harm, because only button ids are looked up here.
  for (const shell::MenuItem& item : shell::MenuItems()) menuIds.insert(item.id);
  int buttons = 0;
  for (const shell::ToolbarButton& b : shell::ToolbarButtons()) {
    // Entries with id 0 are neither checked nor counted.
    if (b.id == 0) continue;
    ++buttons;
    EXPECT_TRUE(menuIds.count(b.id)) << b.image;
    EXPECT_FALSE(shell::TooltipOf(b.id).empty()) << b.image;
    EXPECT_FALSE(shell::StatusTextOf(b.id).empty()) << b.image;
  }
  // Fifteen counts only the buttons with a nonzero id.
  EXPECT_EQ(buttons, 15);
  EXPECT_EQ(shell::TooltipOf(cmd::kScan), "Scan");
  EXPECT_EQ(shell::StatusTextOf(cmd::kScan), "Retrieve a pattern from your scanner");
  // A prompt without a tooltip half.
  EXPECT_EQ(shell::TooltipOf(cmd::kSelectScanner), "");
  EXPECT_EQ(shell::StatusTextOf(cmd::kSelectScanner), "Choose which device to scan from");
}

// Every menu command's status-bar prompt: the worded ones word for word, the ones that have
// none without one, and the rest (the program's own wording) present. A command added to the
// menus must be put in one of the lists.
TEST(MenuTable, EveryMenuCommandHasItsWordedPromptOrNone) {
  // A prompt is the status-bar text, optionally followed by "\n" and the tooltip half; the kScan
  // lines above show TooltipOf returning the part after the newline and StatusTextOf the part
  // before it.
  const std::map<int, std::string_view> worded = {
      {cmd::kScan, "Retrieve a pattern from your scanner\nScan"},
      {cmd::kSelectScanner, "Choose which device to scan from"},
      {cmd::kFilePrint, "Print the active document\nPrint"},
      {cmd::kFilePrintPreview, "Display full pages\nPrint Preview"},
      {cmd::kOrientationAutomatic, "When printing, choose the page orientation that uses the fewest pages"},
      {cmd::kPrintPageNumbers, "Check this to include page numbers in printouts"},
      {cmd::kFileDelete, "Delete the open pattern"},
      {cmd::kEditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
      {cmd::kEditPaste, "Insert Clipboard contents\nPaste"},
      {cmd::kPrintLinesRed,
       "When you print your pattern (without the colors of pieces showing), lines will be red instead of black"},
      {cmd::kZoomIn, "Zoom in\nZoom In"},
      {cmd::kZoomOut, "Zoom out\nZoom Out"},
      {cmd::kZoomAll, "Zoom all\nZoom All"},
      {cmd::kShowColors, "Show your pattern with its pieces colored in\nShow Colors"},
      {cmd::kShowPieceNumbers, "Shows the number of each pattern piece\nShow Piece Numbers"},
      {cmd::kDesignPatterns, "Software to help you design your own patterns"},
      {cmd::kContact, "Contact tech-support"},
      {cmd::kCheckForNewerVersion, "See if there's a newer version of this software"},
  };
  // Commands whose menu items must carry an empty prompt.
  const std::set<int> none = {cmd::kOrientationPortrait, cmd::kOrientationLandscape, cmd::kAlignLeft,
                              cmd::kAlignCenterHorz,     cmd::kAlignRight,           cmd::kAlignTop,
                              cmd::kAlignCenterVert,     cmd::kAlignBottom,          cmd::kScanAutomatically,
                              cmd::kScanMethodTwain,     cmd::kScanMethodWia};
  // Open from Web's prompt ends with the pattern site's host, a setting: its menu item gets it
  // when the web commands are registered (the window tests read it there).
  const std::set<int> atRegistration = {cmd::kOpenFromWeb};
  const std::set<int> ownWording = {cmd::kFileOpen,
                                    cmd::kFileSave,
                                    cmd::kFileSaveAs,
                                    cmd::kFilePrintSetup,
                                    cmd::kFileExport,
                                    cmd::kFileSendMail,
                                    cmd::kSendToPrintShop,
                                    cmd::kPatternDetails,
                                    cmd::kUseAsPaletteTexture,
                                    cmd::kFileMru1,
                                    cmd::kAppExit,
                                    cmd::kEditUndo,
                                    cmd::kEditRedo,
                                    cmd::kFillPaletteFromPattern,
                                    cmd::kScanLargePatterns,
                                    cmd::kFindFreePatterns,
                                    cmd::kVideos,
                                    cmd::kHelpFinder,
                                    cmd::kAppAbout};
  std::set<int> seen;
  for (const shell::MenuItem& item : shell::MenuItems()) {
    if (item.kind == shell::ItemKind::Separator) continue;
    seen.insert(item.id);
    const std::string_view prompt = shell::PromptOf(item.id);
    // The worded map is checked first, so an id also placed in none or ownWording would be judged
    // by its worded text alone.
    if (const auto it = worded.find(item.id); it != worded.end()) {
      EXPECT_EQ(prompt, it->second) << item.label;
    } else if (none.count(item.id) || atRegistration.count(item.id)) {
      EXPECT_EQ(prompt, "") << item.label;
    } else {
      // Any command in none of the lists fails here, which makes whoever adds a menu command
      // decide which list it belongs to.
      EXPECT_TRUE(ownWording.count(item.id)) << "a new menu command: " << item.label;
      EXPECT_FALSE(prompt.empty()) << item.label;
    }
  }
  // Every listed command is still on the menus.
  for (const auto& [id, text] : worded) EXPECT_TRUE(seen.count(id)) << text;
  // The reverse check keeps the three sets from holding ids that no menu item uses any more.
  for (const std::set<int>* list : {&none, &atRegistration, &ownWording})
    for (int id : *list) EXPECT_TRUE(seen.count(id)) << id;
}

TEST(MenuTable, CommandsWithoutAMenuItemStayOffTheMenus) {
  // Tip of the Day and the web links that have no menu item are reached otherwise.
  for (int id : {cmd::kTipOfTheDay, cmd::kHomeSite, cmd::kBrochureService, cmd::kForum, cmd::kPatternsOnline,
                 cmd::kPatternBooks, cmd::kFaq}) {
    // Each excluded id is compared with every item, separators included.
    for (const shell::MenuItem& item : shell::MenuItems()) EXPECT_NE(item.id, id) << item.label;
  }
}

}  // namespace
