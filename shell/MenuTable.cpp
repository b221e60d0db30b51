/*
 * Holds the main window's menu items, extra keys, toolbar slots and status-bar prompts as
 * compile-time arrays, which the four span getters hand out as they stand. Menu items are listed
 * with their menu given as a path of levels joined by ">", and separators and toolbar gaps carry
 * id 0. Prompt lookups search the local prompt table first and fall back to the view's own command
 * texts. The status-bar and tooltip halves of a prompt are the parts before and after its first
 * newline. The View menu's captions are taken from that same view table while the arrays are
 * built.
 */
#include "shell/MenuTable.h"

#include <array>

#include "platform/CommandIds.h"
#include "view/ViewCommandTexts.h"

namespace shell {
namespace {

namespace cmd = platform::cmd;

// Each menu path is written once here and shared by its items, so items meant for the same menu or
// submenu carry exactly the same string.
constexpr std::string_view kFile = "&File";
constexpr std::string_view kScanMethod = "&File>Scan Method";
constexpr std::string_view kOrientation = "&File>Print Or&ientation";
// Both alignment groups sit under one Print Alignment submenu, so their paths share the
// "&File>Print Ali&gnment" prefix letter for letter.
constexpr std::string_view kHorizontal = "&File>Print Ali&gnment>&Horizontal";
constexpr std::string_view kVertical = "&File>Print Ali&gnment>&Vertical";
constexpr std::string_view kEdit = "&Edit";
constexpr std::string_view kView = "&View";
constexpr std::string_view kPatterns = "&Patterns";
constexpr std::string_view kHelp = "&Help";

// Builds a separator for menu with id 0 and an empty label, as the table's id-0 rule asks; being
// constexpr, it can stand inside kMenuItems.
constexpr MenuItem Sep(std::string_view menu) { return {menu, 0, "", ItemKind::Separator}; }

// The View menu's captions and prompts come from the view's own texts, so both stay in step.
constexpr view::CommandText ViewText(int id) {
  // A plain linear search, allowed in a constexpr function, so the View captions in kMenuItems are
  // looked up while the array is built rather than at run time.
  for (const auto& t : view::kViewCommandTexts)
    if (t.id == id) return t;
  // An id the view does not list gives both texts empty, so an unknown View command would get a
  // blank caption rather than stop the table from building.
  return {id, "", ""};
}
constexpr std::string_view ViewCaption(int id) { return ViewText(id).caption; }

// Items of each menu are written in the order they are shown, and a submenu stands where its first
// item does, as Scan Method does between Scan and Select Scanner. The recent-file list is the one
// placeholder item with id kFileMru1. Text after "\t" in a label is the key shown beside it.
constexpr std::array kMenuItems = {
    MenuItem{kFile, cmd::kFileOpen, "&Open\tCtrl+O"},
    MenuItem{kFile, cmd::kOpenFromWeb, "Open from &Web"},
    MenuItem{kFile, cmd::kFileSave, "&Save\tCtrl+S"},
    MenuItem{kFile, cmd::kFileSaveAs, "Save &As..."},
    Sep(kFile),
    MenuItem{kFile, cmd::kScan, "Sca&n...\tCtrl+N"},
    MenuItem{kScanMethod, cmd::kScanMethodTwain, "&TWAIN", ItemKind::Radio},
    MenuItem{kScanMethod, cmd::kScanMethodWia, "&WIA", ItemKind::Radio},
    MenuItem{kFile, cmd::kSelectScanner, "Select Scanner..."},
    MenuItem{kFile, cmd::kScanAutomatically, "Scan Automatically", ItemKind::Check},
    Sep(kFile),
    MenuItem{kFile, cmd::kFilePrint, "&Print...\tCtrl+P"},
    MenuItem{kFile, cmd::kFilePrintPreview, "Print Pre&view"},
    MenuItem{kFile, cmd::kFilePrintSetup, "P&rint Setup..."},
    MenuItem{kOrientation, cmd::kOrientationAutomatic, "&Automatic", ItemKind::Radio},
    MenuItem{kOrientation, cmd::kOrientationPortrait, "&Portrait", ItemKind::Radio},
    MenuItem{kOrientation, cmd::kOrientationLandscape, "&Landscape", ItemKind::Radio},
    MenuItem{kHorizontal, cmd::kAlignLeft, "&Left", ItemKind::Radio},
    MenuItem{kHorizontal, cmd::kAlignCenterHorz, "&Center", ItemKind::Radio},
    MenuItem{kHorizontal, cmd::kAlignRight, "&Right", ItemKind::Radio},
    MenuItem{kVertical, cmd::kAlignTop, "&Top", ItemKind::Radio},
    MenuItem{kVertical, cmd::kAlignCenterVert, "&Center", ItemKind::Radio},
    MenuItem{kVertical, cmd::kAlignBottom, "&Bottom", ItemKind::Radio},
    MenuItem{kFile, cmd::kPrintPageNumbers, "Print Page &Numbers", ItemKind::Check},
    Sep(kFile),
    MenuItem{kFile, cmd::kFileExport, "&Export..."},
    MenuItem{kFile, cmd::kFileSendMail, "S&end..."},
    MenuItem{kFile, cmd::kSendToPrintShop, "Send to Print S&hop..."},
    Sep(kFile),
    MenuItem{kFile, cmd::kPatternDetails, "Pa&ttern Details..."},
    MenuItem{kFile, cmd::kUseAsPaletteTexture, "&Use as Palette Texture..."},
    MenuItem{kFile, cmd::kFileDelete, "&Delete..."},
    Sep(kFile),
    MenuItem{kFile, cmd::kFileMru1, "Recent File"},
    Sep(kFile),
    MenuItem{kFile, cmd::kAppExit, "E&xit"},

    MenuItem{kEdit, cmd::kEditUndo, "&Undo\tCtrl+Z"},
    MenuItem{kEdit, cmd::kEditRedo, "&Redo\tCtrl+Y"},
    Sep(kEdit),
    MenuItem{kEdit, cmd::kEditCopy, "&Copy\tCtrl+C"},
    MenuItem{kEdit, cmd::kEditPaste, "&Paste\tCtrl+V"},
    Sep(kEdit),
    MenuItem{kEdit, cmd::kFillPaletteFromPattern, "&Fill Palette from Pattern"},
    MenuItem{kEdit, cmd::kPrintLinesRed, "Print Lines &Red", ItemKind::Check},

    MenuItem{kView, cmd::kZoomIn, ViewCaption(cmd::kZoomIn)},
    MenuItem{kView, cmd::kZoomOut, ViewCaption(cmd::kZoomOut)},
    MenuItem{kView, cmd::kZoomAll, ViewCaption(cmd::kZoomAll)},
    Sep(kView),
    MenuItem{kView, cmd::kShowColors, ViewCaption(cmd::kShowColors), ItemKind::Check},
    MenuItem{kView, cmd::kShowPieceNumbers, ViewCaption(cmd::kShowPieceNumbers), ItemKind::Check},

    MenuItem{kPatterns, cmd::kDesignPatterns, "Easily &Design Patterns"},
    MenuItem{kPatterns, cmd::kScanLargePatterns, "&Scan Large Patterns"},
    Sep(kPatterns),
    MenuItem{kPatterns, cmd::kFindFreePatterns, "Find Free &Patterns\tCtrl+F"},

    MenuItem{kHelp, cmd::kVideos, "&Videos"},
    // The F1 shown here is a live key on GTK (a menu label's key is an accelerator there),
    // so F1 opens the instructions as well.
    MenuItem{kHelp, cmd::kHelpFinder, "&Instructions\tF1"},
    MenuItem{kHelp, cmd::kContact, "&E-mail"},
    Sep(kHelp),
    MenuItem{kHelp, cmd::kCheckForNewerVersion, "&Check for Newer Version"},
    Sep(kHelp),
    MenuItem{kHelp, cmd::kAppAbout, "&About Korvalis..."},
};

// The keys the menu labels do not already give.
constexpr std::array kAccelerators = {
    Accelerator{"Ctrl+Insert", cmd::kEditCopy}, Accelerator{"Shift+Insert", cmd::kEditPaste},
    Accelerator{"Alt+Back", cmd::kEditUndo},    Accelerator{"Ctrl+I", cmd::kImportPicture},
    Accelerator{"Shift+F1", cmd::kContextHelp}, Accelerator{"F6", cmd::kNextPane},
    Accelerator{"Shift+F6", cmd::kPrevPane},
};

// Toolbar slots from left to right; a slot with id 0 and no image is a gap between groups. The two
// Check slots match the View menu's Check items for the same ids, and image names the slot's
// picture file.
constexpr std::array kToolbar = {
    ToolbarButton{cmd::kScan, "Scan"},
    ToolbarButton{cmd::kFileOpen, "Open"},
    ToolbarButton{cmd::kFileSave, "Save"},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kEditCopy, "Copy"},
    ToolbarButton{cmd::kEditPaste, "Paste"},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kEditUndo, "Undo"},
    ToolbarButton{cmd::kEditRedo, "Redo"},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kZoomIn, "ZoomIn"},
    ToolbarButton{cmd::kZoomOut, "ZoomOut"},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kShowColors, "ShowColors", ItemKind::Check},
    ToolbarButton{cmd::kShowPieceNumbers, "ShowPieceNumbers", ItemKind::Check},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kPatternDetails, "PatternDetails"},
    ToolbarButton{cmd::kFilePrintPreview, "PrintPreview"},
    ToolbarButton{cmd::kFilePrint, "Print"},
    ToolbarButton{0, ""},
    ToolbarButton{cmd::kHelpFinder, "Instructions"},
};

// Open from Web has no entry: its prompt ends with the pattern site's host, a setting, and
// is given to its menu item when the web commands are registered.
constexpr std::array kPrompts = {
    CommandPrompt{cmd::kFileOpen, "Open a picture of a pattern, or a saved pattern\nOpen"},
    CommandPrompt{cmd::kFileSave, "Save the pattern\nSave"},
    CommandPrompt{cmd::kFileSaveAs, "Save the pattern under a new name\nSave As"},
    CommandPrompt{cmd::kScan, "Retrieve a pattern from your scanner\nScan"},
    CommandPrompt{cmd::kSelectScanner, "Choose which device to scan from"},
    CommandPrompt{cmd::kFilePrint, "Print the active document\nPrint"},
    CommandPrompt{cmd::kFilePrintPreview, "Display full pages\nPrint Preview"},
    CommandPrompt{cmd::kFilePrintSetup, "Choose the printer and the paper"},
    CommandPrompt{cmd::kOrientationAutomatic, "When printing, choose the page orientation that uses the fewest pages"},
    CommandPrompt{cmd::kPrintPageNumbers, "Check this to include page numbers in printouts"},
    CommandPrompt{cmd::kFileExport, "Save the pattern as a JPG picture"},
    CommandPrompt{cmd::kFileSendMail, "Send the pattern by e-mail"},
    CommandPrompt{cmd::kSendToPrintShop, "Make a picture of the pattern for a print shop"},
    CommandPrompt{cmd::kPatternDetails, "Show the pieces, their glass and their areas\nPattern Details"},
    CommandPrompt{cmd::kUseAsPaletteTexture, "Save the pattern as a texture for the glass palette"},
    CommandPrompt{cmd::kFileDelete, "Delete the open pattern"},
    CommandPrompt{cmd::kFileMru1, "Open this pattern"},
    CommandPrompt{cmd::kFileMru1 + 1, "Open this pattern"},
    CommandPrompt{cmd::kFileMru1 + 2, "Open this pattern"},
    CommandPrompt{cmd::kFileMru4, "Open this pattern"},
    CommandPrompt{cmd::kAppExit, "Quit Korvalis"},
    CommandPrompt{cmd::kEditUndo, "Undo the last change\nUndo"},
    CommandPrompt{cmd::kEditRedo, "Redo what was undone\nRedo"},
    CommandPrompt{cmd::kEditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
    CommandPrompt{cmd::kEditPaste, "Insert Clipboard contents\nPaste"},
    CommandPrompt{cmd::kFillPaletteFromPattern, "Put the glasses this pattern uses most into the palette"},
    CommandPrompt{cmd::kPrintLinesRed,
                  "When you print your pattern (without the colors of pieces showing), lines will be red "
                  "instead of black"},
    CommandPrompt{cmd::kDesignPatterns, "Software to help you design your own patterns"},
    CommandPrompt{cmd::kScanLargePatterns, "Learn how to scan patterns larger than your scanner"},
    CommandPrompt{cmd::kFindFreePatterns, "Find free patterns on the web"},
    CommandPrompt{cmd::kVideos, "Watch videos about using Korvalis"},
    CommandPrompt{cmd::kHelpFinder, "Read the instructions\nInstructions"},
    CommandPrompt{cmd::kContact, "Contact tech-support"},
    CommandPrompt{cmd::kCheckForNewerVersion, "See if there's a newer version of this software"},
    CommandPrompt{cmd::kAppAbout, "Show the program's version"},
};

}  // namespace

// Each span views a constexpr array with static storage, so the span and the string views inside
// it stay valid for the whole run.
std::span<const MenuItem> MenuItems() { return kMenuItems; }
std::span<const Accelerator> Accelerators() { return kAccelerators; }
std::span<const ToolbarButton> ToolbarButtons() { return kToolbar; }
std::span<const CommandPrompt> CommandPrompts() { return kPrompts; }

// Looks in the local prompts first, so an id listed there wins over the view's text; an id found
// in neither, such as Open from Web, yields the empty string through ViewText's fallback.
std::string_view PromptOf(int id) {
  for (const CommandPrompt& p : kPrompts)
    if (p.id == id) return p.text;
  return ViewText(id).prompt;
}

std::string_view StatusTextOf(int id) {
  const std::string_view p = PromptOf(id);
  // With no newline, find gives npos and substr keeps the whole prompt, so "Choose which device to
  // scan from" is its own status text, while "Save the pattern\nSave" gives "Save the pattern".
  return p.substr(0, p.find('\n'));
}

std::string_view TooltipOf(int id) {
  const std::string_view p = PromptOf(id);
  const std::size_t nl = p.find('\n');
  // Only the part after the first newline, or empty when there is none: "Save the pattern\nSave"
  // gives "Save", and "Choose which device to scan from" gives no tooltip.
  return nl == std::string_view::npos ? std::string_view() : p.substr(nl + 1);
}

}  // namespace shell
