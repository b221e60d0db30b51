// The program's command ids, one table for menus, toolbar, accelerators and the router.
// They keep the classic framework numbering (32771 and up for the program's own commands,
// 57600 and up for the standard ones); only the wx binding maps them into wx's id range.
#pragma once

#include <array>
#include <string_view>

namespace platform::cmd {

// Application, frame and view commands of our own.
constexpr int kTipOfTheDay = 105;
// Every id defined here also needs its entry in kAllCommands, or IsKnownCommand reports it as
// unknown. In the wx binding this one becomes 2771.
constexpr int kScan = 32771;
constexpr int kSelectScanner = 32772;
constexpr int kContact = 32774;
constexpr int kHomeSite = 32775;
constexpr int kFindFreePatterns = 32779;
constexpr int kOpenFromWeb = 32780;
constexpr int kBrochureService = 32781;
constexpr int kForum = 32782;
constexpr int kFileDelete = 32786;
constexpr int kTintRed = 32788;
constexpr int kPatternDetails = 32789;
constexpr int kPatternsOnline = 32790;
constexpr int kPatternBooks = 32791;
constexpr int kShowColors = 32799;
constexpr int kShowPieceNumbers = 32800;
constexpr int kImportPicture = 32803;
constexpr int kCheckForNewerVersion = 32804;
constexpr int kFaq = 32805;
constexpr int kFileExport = 32811;
constexpr int kPrintLinesRed = 32812;
constexpr int kZoomIn = 32813;
constexpr int kZoomOut = 32814;
constexpr int kUseAsPaletteTexture = 32815;
constexpr int kFillPaletteFromPattern = 32817;
constexpr int kZoomAll = 32819;
constexpr int kDesignPatterns = 32820;
constexpr int kSendToPrintShop = 32822;
// The three orientation ids are consecutive, 32824 to 32826; in wx they become 2824 to 2826.
constexpr int kOrientationAutomatic = 32824;
constexpr int kOrientationPortrait = 32825;
constexpr int kOrientationLandscape = 32826;
constexpr int kScanLargePatterns = 32827;
// The six align ids run consecutively from 32828 to 32833.
constexpr int kAlignLeft = 32828;
constexpr int kAlignCenterHorz = 32829;
constexpr int kAlignRight = 32830;
constexpr int kAlignTop = 32831;
constexpr int kAlignCenterVert = 32832;
constexpr int kAlignBottom = 32833;
constexpr int kPrintPageNumbers = 32834;
constexpr int kScanAutomatically = 32835;
constexpr int kScanMethodTwain = 32836;
constexpr int kScanMethodWia = 32837;
// The highest of the program's own ids; in wx the program's ids therefore land at 2771 to 2838,
// below wx's reserved 4999 to 5999.
constexpr int kVideos = 32838;

// Standard framework commands.
constexpr int kFileNew = 57600;
// From here on the ids are the standard ones; in wx they land at 27600 to 27681, above the
// reserved band.
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFilePrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kFilePrintDirect = 57608;
constexpr int kFilePrintPreview = 57609;
constexpr int kFileSendMail = 57612;
// The four recent-file ids must stay consecutive: kAllCommands writes the middle two as kFileMru1
// + 1 and kFileMru1 + 2, so moving kFileMru1 without kFileMru4 would break the run.
constexpr int kFileMru1 = 57616;  // "Recent File" placeholder; 57617..57619 follow
constexpr int kFileMru4 = 57619;
constexpr int kEditCopy = 57634;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;
constexpr int kEditRedo = 57644;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kHelpFinder = 57667;
constexpr int kContextHelp = 57669;
constexpr int kHelp = 57670;
constexpr int kDefaultHelp = 57671;
constexpr int kNextPane = 57680;
// The highest id in the table; 57681 becomes 27681 in wx, well under the 32767 limit.
constexpr int kPrevPane = 57681;

// Pairs an id with its name; the name views a string literal, so it lasts for the whole run.
struct CommandInfo {
  int id;
  std::string_view name;
};

// Every command id the program knows, ascending.
inline constexpr std::array kAllCommands = {
    CommandInfo{kTipOfTheDay, "TipOfTheDay"},
    CommandInfo{kScan, "Scan"},
    CommandInfo{kSelectScanner, "SelectScanner"},
    CommandInfo{kContact, "Contact"},
    CommandInfo{kHomeSite, "HomeSite"},
    CommandInfo{kFindFreePatterns, "FindFreePatterns"},
    CommandInfo{kOpenFromWeb, "OpenFromWeb"},
    CommandInfo{kBrochureService, "BrochureService"},
    CommandInfo{kForum, "Forum"},
    CommandInfo{kFileDelete, "FileDelete"},
    CommandInfo{kTintRed, "TintRed"},
    CommandInfo{kPatternDetails, "PatternDetails"},
    CommandInfo{kPatternsOnline, "PatternsOnline"},
    CommandInfo{kPatternBooks, "PatternBooks"},
    CommandInfo{kShowColors, "ShowColors"},
    CommandInfo{kShowPieceNumbers, "ShowPieceNumbers"},
    CommandInfo{kImportPicture, "ImportPicture"},
    CommandInfo{kCheckForNewerVersion, "CheckForNewerVersion"},
    CommandInfo{kFaq, "Faq"},
    CommandInfo{kFileExport, "FileExport"},
    CommandInfo{kPrintLinesRed, "PrintLinesRed"},
    CommandInfo{kZoomIn, "ZoomIn"},
    CommandInfo{kZoomOut, "ZoomOut"},
    CommandInfo{kUseAsPaletteTexture, "UseAsPaletteTexture"},
    CommandInfo{kFillPaletteFromPattern, "FillPaletteFromPattern"},
    CommandInfo{kZoomAll, "ZoomAll"},
    CommandInfo{kDesignPatterns, "DesignPatterns"},
    CommandInfo{kSendToPrintShop, "SendToPrintShop"},
    CommandInfo{kOrientationAutomatic, "OrientationAutomatic"},
    CommandInfo{kOrientationPortrait, "OrientationPortrait"},
    CommandInfo{kOrientationLandscape, "OrientationLandscape"},
    CommandInfo{kScanLargePatterns, "ScanLargePatterns"},
    CommandInfo{kAlignLeft, "AlignLeft"},
    CommandInfo{kAlignCenterHorz, "AlignCenterHorz"},
    CommandInfo{kAlignRight, "AlignRight"},
    CommandInfo{kAlignTop, "AlignTop"},
    CommandInfo{kAlignCenterVert, "AlignCenterVert"},
    CommandInfo{kAlignBottom, "AlignBottom"},
    CommandInfo{kPrintPageNumbers, "PrintPageNumbers"},
    CommandInfo{kScanAutomatically, "ScanAutomatically"},
    CommandInfo{kScanMethodTwain, "ScanMethodTwain"},
    CommandInfo{kScanMethodWia, "ScanMethodWia"},
    CommandInfo{kVideos, "Videos"},
    CommandInfo{kFileNew, "FileNew"},
    CommandInfo{kFileOpen, "FileOpen"},
    CommandInfo{kFileSave, "FileSave"},
    CommandInfo{kFileSaveAs, "FileSaveAs"},
    CommandInfo{kFilePrintSetup, "FilePrintSetup"},
    CommandInfo{kFilePrint, "FilePrint"},
    CommandInfo{kFilePrintDirect, "FilePrintDirect"},
    CommandInfo{kFilePrintPreview, "FilePrintPreview"},
    CommandInfo{kFileSendMail, "FileSendMail"},
    CommandInfo{kFileMru1, "FileMru1"},
    CommandInfo{kFileMru1 + 1, "FileMru2"},
    CommandInfo{kFileMru1 + 2, "FileMru3"},
    CommandInfo{kFileMru4, "FileMru4"},
    CommandInfo{kEditCopy, "EditCopy"},
    CommandInfo{kEditPaste, "EditPaste"},
    CommandInfo{kEditUndo, "EditUndo"},
    CommandInfo{kEditRedo, "EditRedo"},
    CommandInfo{kAppAbout, "AppAbout"},
    CommandInfo{kAppExit, "AppExit"},
    CommandInfo{kHelpFinder, "HelpFinder"},
    CommandInfo{kContextHelp, "ContextHelp"},
    CommandInfo{kHelp, "Help"},
    CommandInfo{kDefaultHelp, "DefaultHelp"},
    CommandInfo{kNextPane, "NextPane"},
    CommandInfo{kPrevPane, "PrevPane"},
};

// A linear scan of kAllCommands, usable at compile time. It answers false for any id missing from
// the table, including an id still in its wx form such as 2771.
constexpr bool IsKnownCommand(int id) {
  for (const CommandInfo& c : kAllCommands) {
    if (c.id == id) return true;
  }
  return false;
}

// wx menu and tool ids must stay below 32767, so ids from 32768 up move down by 30000
// (32771 -> 2771, 57601 -> 27601), clear of wx's reserved 4999..5999 and of control ids.
constexpr int kWxIdShift = 30000;
// Only kTipOfTheDay (105) is below 32768 and keeps its value; 32771 becomes 2771 and 57681 becomes
// 27681.
constexpr int ToWxId(int id) { return id >= 32768 ? id - kWxIdShift : id; }
// Treats any wx id from 2768 up to 35535 as shifted and adds 30000, so 27681 gives back 57681 and
// 105 stays 105. For every id in the table, FromWxId(ToWxId(id)) returns the id itself. An
// unshifted wx id inside that band would come back moved up, so other wx ids must stay out of it.
constexpr int FromWxId(int wxId) {
  return (wxId >= 32768 - kWxIdShift && wxId < 65536 - kWxIdShift) ? wxId + kWxIdShift : wxId;
}

}  // namespace platform::cmd
