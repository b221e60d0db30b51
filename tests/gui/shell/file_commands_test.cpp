// Open, Paste and the recent files through the real main window: a picture comes in at
// step 1, a pattern opens at step 4, and every bad file leaves the open pattern as it was.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_resample.h"
#include "platform/CommandIds.h"
#include "shell/AppCommands.h"
#include "shell/RecentFiles.h"
#include "shell/Texts.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "shell_test_app.h"
#include "support/picture_files.h"
#include "view/wx/KorvalisView.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

namespace {

ShellTestApp& App() { return ShellTestApp::Get(); }

// Pictures of a line drawing, written into this test's own folder under names no other test
// writes (the window tests share one folder and run in any order): a colour JPEG of
// 128 x 128 and a PNG of 32 x 32.
std::string Jpeg() {
  static const std::string path = testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/opened-drawing.jpg",
                                                             testpics::PictureKind::ColourJpeg, 128, 128);
  return path;
}
std::string Png() {
  static const std::string path = testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/opened-drawing.png",
                                                             testpics::PictureKind::RgbPng, 32, 32);
  return path;
}

// No box said the picture could not be read or taken in (a small picture gets the
// low-detail notice, which is no failure).
bool NoFailureShown() {
  for (const std::string& t : ShellTestApp::Get().notifier->Texts())
    if (t == shell::texts::kCouldNotOpenFile || t == shell::texts::kErrorImporting ||
        t == shell::texts::kCouldNotCopyClipboard)
      return false;
  return true;
}

std::string LastBox() {
  const auto texts = App().notifier->Texts();
  return texts.empty() ? std::string() : texts.back();
}

// Puts data on the clipboard as another program would, and waits until the program sees it
// there: it remembers what the clipboard can give for half a second.
void PutOnClipboard(wxDataObject* data) {
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(data);
  wxTheClipboard->Close();
  PumpUntil([] { return MenuEnabled(cmd::kEditPaste); });
}

// Takes a picture in through File Open, answering the dialog with the path.
void OpenThroughDialog(const std::string& path) {
  App().dialogs->answers.push_back(path);
  SendMenuCommand(cmd::kFileOpen);
}

}  // namespace

TEST(FileOpen, FirstDialogsStartInPatternsUntilOneIsConfirmed) {
  ASSERT_TRUE(g_firstSave);
  SendMenuCommand(cmd::kFileOpen);  // cancelled: no answer scripted
  ASSERT_EQ(App().dialogs->requests.size(), 1u);
  const platform::FileDialogRequest& first = App().dialogs->requests[0];
  EXPECT_TRUE(first.open);
  EXPECT_TRUE(first.fileMustExist);
  EXPECT_TRUE(first.preview);
  EXPECT_EQ(first.initialFolder, ShellTestApp::Patterns() + "/");
  EXPECT_EQ(first.filter, shell::texts::kOpenFilter);
  EXPECT_TRUE(g_firstSave);

  SendMenuCommand(cmd::kFileOpen);
  EXPECT_EQ(App().dialogs->requests.back().initialFolder, ShellTestApp::Patterns() + "/");
  OpenThroughDialog(Jpeg());
  EXPECT_FALSE(g_firstSave);
  SendMenuCommand(cmd::kFileOpen);
  EXPECT_EQ(App().dialogs->requests.back().initialFolder, ShellTestApp::Root() + "/pictures/");
}

TEST(FileOpen, LaterDialogsStartWhereTheLastChosenFileIs) {
  const fs::path pictures = fs::path(ShellTestApp::Home()) / "Pictures";
  const fs::path elsewhere = fs::path(ShellTestApp::Home()) / "Elsewhere";
  fs::create_directories(pictures);
  fs::create_directories(elsewhere);
  wxImage image(200, 100);
  image.SetRGB(wxRect(0, 0, 200, 100), 255, 255, 255);
  image.SetRGB(wxRect(10, 10, 30, 20), 0, 0, 0);
  ASSERT_TRUE(image.SaveFile((pictures / "drawing.png").string(), wxBITMAP_TYPE_PNG));
  OpenThroughDialog((pictures / "drawing.png").string());
  ASSERT_TRUE(NoFailureShown()) << LastBox();
  ASSERT_FALSE(g_firstSave);

  // Save As of the picture just taken in, once it is a pattern: the name proposed as ever
  // ("New" in the current folder), the folder the picture came from.
  for (int step = 1; step < 4; ++step) {
    wxWindow* next = Frame().GetStepWnd()->GetPanel()->FindControl(panel_id::kNext);
    ASSERT_NE(next, nullptr) << step;
    wxCommandEvent press(wxEVT_BUTTON, panel_id::kNext);
    press.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(press);
    PumpUntil([step] { return Doc().m_step == step + 1; });
  }
  ASSERT_EQ(Doc().m_step, 4);
  ASSERT_TRUE(MenuEnabled(cmd::kFileSaveAs));
  SendMenuCommand(cmd::kFileSaveAs);  // cancelled
  const platform::FileDialogRequest& saveAs = App().dialogs->requests.back();
  EXPECT_FALSE(saveAs.open);
  EXPECT_EQ(saveAs.fileName, (fs::current_path() / "New").string());
  EXPECT_EQ(saveAs.initialFolder, pictures.string() + "/");

  // A pattern opened from another folder moves the next dialogs there.
  const std::string pattern = (elsewhere / "rose.kvp").string();
  WritePatternFile(pattern);
  Doc().SetModifiedFlag(false);
  OpenThroughDialog(pattern);
  ASSERT_EQ(Doc().GetPathName(), pattern);
  SendMenuCommand(cmd::kFileOpen);  // cancelled
  EXPECT_EQ(App().dialogs->requests.back().initialFolder, elsewhere.string() + "/");
  Doc().SetModifiedFlag(false);
  SendMenuCommand(cmd::kFileNew);
}

TEST(FileOpen, APictureComesInAtStepOneAndShows) {
  OpenThroughDialog(Jpeg());
  EXPECT_TRUE(NoFailureShown()) << LastBox();
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, 128u);
  EXPECT_EQ(Doc().m_work.m_height, 128u);
  CKorvalisView* view = Frame().GetPatternView();
  view->Update();
  EXPECT_EQ(view->GetDisplayImage().m_width, 128u);
}

TEST(FileOpen, BadFilesSayWhyAndLeaveThePatternAlone) {
  OpenThroughDialog(Jpeg());
  ASSERT_EQ(Doc().m_step, kStepStraighten);
  Doc().SetModifiedFlag(false);

  const std::string dir = ShellTestApp::Root() + "/bad";
  fs::create_directories(dir);
  std::ofstream(dir + "/notes.txt") << "just text";
  std::ofstream(dir + "/cut short.png") << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
  const std::string quoted = dir + "/\"Rosé\" 'window'.jpg";
  std::ofstream(quoted) << "not a jpeg at all";
  for (const std::string& path : {dir + "/notes.txt", dir + "/cut short.png", quoted, dir + "/missing.bmp"}) {
    App().notifier->Script({});
    const size_t before = App().notifier->Boxes().size();
    OpenThroughDialog(path);
    ASSERT_EQ(App().notifier->Boxes().size(), before + 1) << path;
    EXPECT_EQ(LastBox(), shell::texts::kCouldNotOpenFile) << path;
    EXPECT_EQ(Doc().m_step, kStepStraighten) << path;
    EXPECT_EQ(Doc().m_work.m_width, 128u) << path;
  }
}

// A picture over the pixel cap is shrunk as it is decoded, on worker threads. Memory that runs
// out at any point of its reading (the workers' buffers among them) says so, and the pattern
// open before stays as it was; with every buffer granted the picture comes in.
TEST(FileOpen, OutOfMemoryWhileALargePictureIsShrunkSaysSoAndKeepsThePattern) {
  const std::string large = testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/large.jpg",
                                                       testpics::PictureKind::ColourJpeg, 3400, 3000);
  // Four workers whatever the machine's cores, so their start is walked everywhere.
  kit::AreaShrinkRows::ScopedWorkers workers(4);
  long cleanFailures = 0;
  for (long granted = 0;; ++granted) {
    ASSERT_LT(granted, 200) << "the Open asks for ever more";
    OpenThroughDialog(Jpeg());
    ASSERT_EQ(Doc().m_step, kStepStraighten);
    Doc().SetModifiedFlag(false);
    const std::vector<std::uint8_t> before(Doc().m_work.GetBits(), Doc().m_work.GetBits() + Doc().m_work.ImageBytes());
    App().notifier->Script({});
    const size_t boxes = App().notifier->Boxes().size();
    long refused = 0;
    {
      kit::ScopedKitAllocationFailure gate(granted);
      OpenThroughDialog(large);
      refused = gate.Refused();
    }
    if (refused == 0) {
      EXPECT_TRUE(NoFailureShown()) << LastBox();
      // Brought under the cap: 3400 x 3000 is 10.2 million pixels.
      const IntakeCap cap = IntakeCapFor(3400, 3000);
      ASSERT_TRUE(cap.reduces);
      EXPECT_EQ(Doc().m_step, kStepStraighten);
      EXPECT_EQ(Doc().m_work.m_width, static_cast<unsigned>(cap.size.cx));
      EXPECT_EQ(Doc().m_work.m_height, static_cast<unsigned>(cap.size.cy));
      std::cout << "File Open of 3400 x 3000 with 4 workers: " << cleanFailures
                << " out-of-memory messages, the picture from " << granted << " kit buffers granted\n";
      break;
    }
    ++cleanFailures;
    ASSERT_EQ(App().notifier->Boxes().size(), boxes + 1) << granted << " granted";
    EXPECT_EQ(LastBox(), kNoMemoryText) << granted << " granted";
    EXPECT_EQ(Doc().m_step, kStepStraighten) << granted << " granted";
    EXPECT_FALSE(Doc().IsModified()) << granted << " granted";
    ASSERT_EQ(Doc().m_work.m_width, 128u) << granted << " granted";
    ASSERT_EQ(Doc().m_work.m_height, 128u) << granted << " granted";
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Doc().m_work.GetBits())) << granted << " granted";
  }
  EXPECT_GT(cleanFailures, 8);  // past the picture's own buffers, into the workers'
}

TEST(FileOpen, AModifiedPatternAsksFirstAndCancelKeepsIt) {
  OpenThroughDialog(Jpeg());
  Doc().SetModifiedFlag(true);
  App().notifier->Script({platform::Answer::Cancel});
  OpenThroughDialog(Png());
  EXPECT_EQ(Doc().m_work.m_width, 128u);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_NE(LastBox().find("Save changes"), std::string::npos) << LastBox();
}

TEST(FileOpen, APdfGivesTheWorkaroundAndOpensOnlyOnOk) {
  const std::string pdf = ShellTestApp::Root() + "/scan.PDF";
  std::ofstream(pdf) << "%PDF-1.4\n";
  App().notifier->Script({platform::Answer::Cancel});
  OpenThroughDialog(pdf);
  EXPECT_EQ(LastBox().rfind("I can't directly import PDF files yet", 0), 0u);
  EXPECT_TRUE(ShellTestApp::XdgOpenCalls().empty());
  App().notifier->Script({platform::Answer::Ok});
  OpenThroughDialog(pdf);
  ASSERT_EQ(ShellTestApp::XdgOpenCalls().size(), 1u);
  EXPECT_EQ(ShellTestApp::XdgOpenCalls()[0], pdf);
  EXPECT_EQ(Doc().m_step, kStepWelcome);  // nothing taken in
}

// When no program takes the PDF, the message names the file and where to get a reader.
TEST(FileOpen, APdfNoProgramOpensSaysWhereToGetAReader) {
  const std::string pdf = ShellTestApp::Root() + "/no reader.pdf";
  std::ofstream(pdf) << "%PDF-1.4\n";
  // xdg-open's own answer when nothing is set up for the file's type.
  const std::string launcher = ShellTestApp::Root() + "/bin/xdg-open";
  const std::string original = ShellTestApp::Root() + "/bin/xdg-open.recording";
  fs::rename(launcher, original);
  std::ofstream(launcher) << "#!/bin/sh\nexit 3\n";
  fs::permissions(launcher, fs::perms::owner_all);
  const int step = Doc().m_step;
  App().notifier->Script({platform::Answer::Ok});
  OpenThroughDialog(pdf);
  fs::rename(original, launcher);
  EXPECT_EQ(LastBox(), "Your computer couldn't open " + pdf +
                           ". You might need the standard Adobe PDF Reader from https://pdfreaders.org/");
  EXPECT_EQ(Doc().m_step, step);  // nothing taken in
}

TEST(OpenPattern, OpensAtStepFourUnmodifiedAndJoinsTheRecentFiles) {
  const std::string rose = ShellTestApp::Patterns() + "/Rose & Vine.kvp";
  WritePatternFile(rose);
  OpenThroughDialog(Jpeg());
  Doc().SetModifiedFlag(true);
  App().notifier->Script({platform::Answer::No});  // don't save the picture's pattern
  OpenThroughDialog(rose);
  EXPECT_EQ(Doc().m_step, kStepSizeColor);
  EXPECT_FALSE(Doc().IsModified());
  EXPECT_EQ(Frame().GetTitle(), "Korvalis - Rose & Vine.kvp");
  const auto& recent = App().Context().recentFiles.Entries();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent[0], rose);
  // The File menu shows it where "Recent File" stood, and it opens again from there.
  PumpUntil(
      [] { return Frame().GetMenuBar()->FindItem(cmd::ToWxId(cmd::kFileMru1))->GetItemLabel() != "Recent File"; });
  const wxString shown = Frame().GetMenuBar()->FindItem(cmd::ToWxId(cmd::kFileMru1))->GetItemLabelText();
  EXPECT_TRUE(shown.StartsWith("1 /tmp/")) << shown;
  EXPECT_TRUE(shown.EndsWith("/Rose & Vine.kvp")) << shown;
  SendMenuCommand(cmd::kFileNew);
  ASSERT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_TRUE(MenuEnabled(cmd::kFileMru1));
  SendMenuCommand(cmd::kFileMru1);
  EXPECT_EQ(Doc().m_step, kStepSizeColor);
}

TEST(OpenPattern, ADamagedPatternKeepsTheOpenOneAndItsFlag) {
  // Patterns opened by earlier tests are off the list, and an unsaved change of theirs asks
  // nothing: the list must stay empty because of the damaged file alone.
  shell::RecentFiles& recentFiles = App().Context().recentFiles;
  while (!recentFiles.Empty()) recentFiles.Remove(0);
  Doc().SetModifiedFlag(false);
  OpenThroughDialog(Jpeg());
  Doc().SetModifiedFlag(true);
  const std::string bad = ShellTestApp::Root() + "/damaged.kvp";
  std::ofstream(bad) << "KVP but not really a pattern file";
  App().notifier->Script({platform::Answer::No});
  OpenThroughDialog(bad);
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, 128u);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_TRUE(recentFiles.Empty());
}

// A finished pattern of 20 pieces (a grid of 5 x 4 boxes, each coloured) written through a
// separate document, cut right after its first three entries: the map whole, the other
// seventeen entries and the working image gone. Gives the ids of the three kept.
namespace {
std::vector<int> WriteCutTwentyPiecePattern(const std::string& path) {
  const int savedNextId = g_nextPieceId;
  CKorvalisDoc doc;
  constexpr int kCols = 5, kRows = 4, kCell = 9, w = kCols * kCell + 1, h = kRows * kCell + 1;
  EXPECT_EQ(doc.m_work.Create(w, h, 24), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = doc.m_work.GetBits() + static_cast<std::size_t>(y) * doc.m_work.GetRowBytes() + 3 * x;
      p[0] = p[1] = p[2] = (x % kCell == 0 || y % kCell == 0) ? 0 : 255;
    }
  }
  EXPECT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
  doc.BuildPieceMap();
  doc.m_step = kStepSizeColor;
  doc.m_width = 5.0f;
  doc.m_height = 4.0f;
  for (int i = 0; i < kCols * kRows; ++i) {
    CGlass glass;
    glass.m_color = i % 2 ? 0x00C800 : 0x0000C8;
    EXPECT_TRUE(doc.FillPiece({(i % kCols) * kCell + 4, (i / kCols) * kCell + 4}, glass, 32));
  }
  EXPECT_EQ(doc.m_pieces.size(), 20u);
  EXPECT_TRUE(doc.OnSaveDocument(path));
  g_nextPieceId = savedNextId;

  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::size_t>(bytes[at]) << 24 | static_cast<std::size_t>(bytes[at + 1]) << 16 |
           static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::size_t>(bytes[at]) | static_cast<std::size_t>(bytes[at + 1]) << 8 |
           static_cast<std::size_t>(bytes[at + 2]) << 16 | static_cast<std::size_t>(bytes[at + 3]) << 24;
  };
  // The head, then the map's PNG chunk by chunk to the end of IEND, then the count.
  std::size_t at = 16 + 8;
  for (;;) {
    const bool end = std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0;
    at += 12 + be32(at);
    if (end) break;
  }
  EXPECT_EQ(le32(at), 20u);
  at += 4;
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(static_cast<int>(le32(at)));
    at += 8 + le32(at + 4);
  }
  bytes.resize(at);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ids;
}
}  // namespace

TEST(OpenPattern, AFileCutAfterThreeOfItsTwentyEntriesOpensAtStepFourWithThem) {
  const std::string cut = ShellTestApp::Patterns() + "/cut after three.kvp";
  const std::vector<int> ids = WriteCutTwentyPiecePattern(cut);
  ASSERT_EQ(ids.size(), 3u);
  Doc().SetModifiedFlag(false);
  const std::size_t boxes = App().notifier->Boxes().size();
  OpenThroughDialog(cut);
  EXPECT_EQ(App().notifier->Boxes().size(), boxes) << LastBox();
  EXPECT_EQ(Doc().GetPathName(), cut);
  EXPECT_EQ(Doc().m_step, kStepSizeColor);
  EXPECT_EQ(Frame().GetTitle(), "Korvalis - cut after three.kvp");
  ASSERT_EQ(Doc().m_pieces.size(), 3u);
  for (int id : ids) EXPECT_EQ(Doc().m_pieces.count(id), 1u) << id;
  // The map's grey stands in for the working image: the grid is there, its first three boxes
  // coloured and the fourth white.
  ASSERT_EQ(Doc().m_work.m_width, 46u);
  EXPECT_EQ(Doc().m_work.GetPixel24(0, 0), 0x000000u);
  const std::uint32_t first = Doc().m_colored.GetPixel24(4, 4), second = Doc().m_colored.GetPixel24(13, 4);
  EXPECT_NE(first, 0xFFFFFFu);
  EXPECT_NE(second, 0xFFFFFFu);
  EXPECT_NE(first, second);
  EXPECT_EQ(Doc().m_colored.GetPixel24(22, 4), first);  // the third box has the first's glass
  EXPECT_EQ(Doc().m_colored.GetPixel24(31, 4), 0xFFFFFFu);
  SendMenuCommand(cmd::kFileNew);
}

// A recent file that is there but cannot be opened (spoilt since it was listed) goes off the
// list after its message, as a missing one does; cancelling the save question keeps it.
TEST(OpenPattern, ARecentFileThatCannotBeOpenedLeavesTheList) {
  const std::string kept = ShellTestApp::Patterns() + "/kept.kvp";
  const std::string spoilt = ShellTestApp::Patterns() + "/spoilt.kvp";
  WritePatternFile(kept);
  WritePatternFile(spoilt);
  Doc().SetModifiedFlag(false);  // whatever an earlier test changed asks nothing here
  OpenThroughDialog(kept);
  OpenThroughDialog(spoilt);
  const auto& recent = App().Context().recentFiles.Entries();
  ASSERT_GE(recent.size(), 2u);
  ASSERT_EQ(recent[0], spoilt);
  ASSERT_EQ(recent[1], kept);
  std::ofstream(spoilt, std::ios::trunc) << "KVP but not really a pattern file";

  Doc().SetModifiedFlag(true);
  App().notifier->Script({platform::Answer::Cancel});
  SendMenuCommand(cmd::kFileMru1);
  EXPECT_EQ(recent[0], spoilt);  // the user kept the open pattern; the file was never tried
  EXPECT_TRUE(Doc().IsModified());

  App().notifier->Script({platform::Answer::No});
  SendMenuCommand(cmd::kFileMru1);
  EXPECT_EQ(LastBox(), "This doesn't seem to be a Korvalis pattern file.");
  EXPECT_EQ(std::count(recent.begin(), recent.end(), spoilt), 0);
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent[0], kept);
  EXPECT_EQ(Doc().GetPathName(), spoilt);  // the open pattern stays
  // The menu follows: its first entry is now the good file, and it opens.
  PumpUntil([] {
    return Frame().GetMenuBar()->FindItem(cmd::ToWxId(cmd::kFileMru1))->GetItemLabelText().EndsWith("/kept.kvp");
  });
  EXPECT_TRUE(Frame().GetMenuBar()->FindItem(cmd::ToWxId(cmd::kFileMru1))->GetItemLabelText().EndsWith("/kept.kvp"));
  App().notifier->Script({platform::Answer::No});
  SendMenuCommand(cmd::kFileMru1);
  EXPECT_EQ(Doc().GetPathName(), kept);
}

TEST(OpenPattern, TheCommandLineOpensAPatternOrSaysWhyItCannot) {
  const std::string rose = ShellTestApp::Patterns() + "/rose.kvp";
  WritePatternFile(rose);
  EXPECT_TRUE(App().Commands().OpenFromCommandLine(rose));
  EXPECT_EQ(Doc().m_step, kStepSizeColor);
  EXPECT_EQ(Doc().GetPathName(), rose);
  // A foreign file (a picture, not a pattern) or no file at all: the document's message and a
  // failure, on which start-up ends the program (the real program's test); no new pattern is
  // put in its place.
  const std::pair<std::string, std::string> cases[] = {
      {Jpeg(), "I can't open this kind of file. You might want to try Import Picture from the File menu."},
      {ShellTestApp::Patterns() + "/no such pattern.kvp", "This doesn't seem to be a Korvalis pattern file."}};
  for (const auto& [bad, message] : cases) {
    SCOPED_TRACE(bad);
    const std::size_t shown = App().notifier->Texts().size();
    EXPECT_FALSE(App().Commands().OpenFromCommandLine(bad));
    ASSERT_EQ(App().notifier->Texts().size(), shown + 1);
    EXPECT_EQ(LastBox(), message);
    EXPECT_EQ(Doc().m_step, kStepSizeColor);
    EXPECT_EQ(Doc().GetPathName(), rose);
  }
  SendMenuCommand(cmd::kFileNew);
}

TEST(Paste, APictureOnTheClipboardComesInAtStepOne) {
  wxImage image(200, 100);
  image.SetRGB(wxRect(0, 0, 200, 100), 255, 255, 255);
  image.SetRGB(wxRect(10, 10, 30, 20), 0, 0, 0);
  PutOnClipboard(new wxBitmapDataObject(wxBitmap(image)));
  SendMenuCommand(cmd::kEditPaste);
  EXPECT_TRUE(NoFailureShown()) << LastBox();
  ASSERT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, 200u);
  EXPECT_EQ(Doc().m_work.m_height, 100u);
}

TEST(Paste, AFileListOpensItsFirstFileAndTextIsRefused) {
  const std::string rose = ShellTestApp::Patterns() + "/pasted.kvp";
  WritePatternFile(rose);
  auto* files = new wxFileDataObject;
  files->AddFile(rose);
  PutOnClipboard(files);
  SendMenuCommand(cmd::kEditPaste);
  EXPECT_EQ(Doc().m_step, kStepSizeColor);

  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("some words"));
  wxTheClipboard->Close();
  App().Commands().OnEditPaste();  // as the bring-in panel's button does, whatever the state
  EXPECT_EQ(LastBox(), shell::texts::kNothingOnClipboard);
  EXPECT_EQ(Doc().m_step, kStepSizeColor);
}

TEST(AppCommandsWindow, AboutAndExit) {
  SendMenuCommand(cmd::kAppAbout);
  ASSERT_FALSE(App().notifier->Boxes().empty());
  EXPECT_EQ(App().notifier->Boxes().back().caption, "About Korvalis");
  EXPECT_EQ(LastBox().rfind("Korvalis 3.5", 0), 0u);

  // Exit with unsaved work, cancelled: the window stays.
  Doc().SetModifiedFlag(true);
  App().notifier->Script({platform::Answer::Cancel});
  SendMenuCommand(cmd::kAppExit);
  wxYield();
  EXPECT_NE(wxWindow::FindWindowByName("KorvalisMainFrame"), nullptr);
  EXPECT_TRUE(Doc().IsModified());
}

TEST(AppCommandsWindow, AFailingCommandIsShownAndTheProgramGoesOn) {
  OpenThroughDialog(Jpeg());
  App().Context().appCommands.OnCommand(cmd::kImportPicture, [] { throw std::bad_alloc(); });
  SendMenuCommand(cmd::kImportPicture);
  EXPECT_EQ(LastBox(), shell::texts::kOutOfMemory);
  App().Context().appCommands.OnCommand(cmd::kImportPicture, [] { throw std::runtime_error("disk on fire"); });
  SendMenuCommand(cmd::kImportPicture);
  EXPECT_NE(LastBox().find("disk on fire"), std::string::npos);
  EXPECT_EQ(Doc().m_step, kStepStraighten);
  EXPECT_EQ(Doc().m_work.m_width, 128u);
}

// Run only by the test below, in a program of its own: the window it closes is the one every
// other test of this program works in.
TEST(AppCommandsWindowOwnRun, DISABLED_ClosingTheWindowEndsTheProgramWithoutAsking) {
  ASSERT_FALSE(Doc().IsModified());
  EXPECT_TRUE(Frame().Close(false));
  PumpUntil([] { return wxWindow::FindWindowByName("KorvalisMainFrame") == nullptr; });
  EXPECT_EQ(wxWindow::FindWindowByName("KorvalisMainFrame"), nullptr);
  EXPECT_TRUE(App().notifier->Texts().empty());
}

TEST(AppCommandsWindow, ClosingTheWindowEndsTheProgramWithoutAsking) {
  ExpectPassesInOwnRun("AppCommandsWindowOwnRun.DISABLED_ClosingTheWindowEndsTheProgramWithoutAsking");
}

TEST(AppCommandsWindow, EditKeysInATextFieldAreTheFields) {
  OpenThroughDialog(Jpeg());
  ASSERT_EQ(Doc().m_step, kStepStraighten);
  auto* field = new wxTextCtrl(Frame().GetStepWnd(), wxID_ANY, "12");
  field->SetFocus();
  PumpUntil([field] { return wxWindow::FindFocus() == field; }, 1000);
  ASSERT_EQ(wxWindow::FindFocus(), field);
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->SetData(new wxTextDataObject("3.5"));
  wxTheClipboard->Close();
  field->SetInsertionPointEnd();
  SendMenuCommand(cmd::kEditPaste);  // as Ctrl+V's accelerator sends it
  EXPECT_EQ(field->GetValue(), "123.5");
  EXPECT_EQ(Doc().m_work.m_width, 128u);  // no picture was pasted
  EXPECT_TRUE(NoFailureShown());
  field->SelectAll();
  SendMenuCommand(cmd::kEditCopy);
  wxTextDataObject copied;
  ASSERT_TRUE(wxTheClipboard->Open());
  EXPECT_TRUE(wxTheClipboard->GetData(copied));
  wxTheClipboard->Close();
  EXPECT_EQ(copied.GetText(), "123.5");
  field->Destroy();
}

TEST(AppCommandsWindow, InstructionsOpenTheHelpPagesFromMenuToolbarAndKeys) {
  for (int id : {cmd::kHelpFinder, cmd::kContextHelp}) SendMenuCommand(id);
  const auto calls = ShellTestApp::XdgOpenCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const std::string& call : calls) EXPECT_EQ(call, g_programFolder + "help/index.html");
  EXPECT_TRUE(App().notifier->Texts().empty());
}
