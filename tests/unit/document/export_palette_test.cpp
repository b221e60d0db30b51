// Export, Use as Palette Texture, Fill Palette from Pattern and the pictures' file names.
#include <gtest/gtest.h>

#include <utility>

#include "document/ExportFiles.h"
#include "save_send_support.h"

using namespace savesend;

namespace {

// Notice text expected after any picture write that fails; the Export and palette-texture failure
// tests compare the newest notice against it.
constexpr const char* kPictureNotSaved = "Error saving exported image.";

}  // namespace

// ---- Export ----

TEST_F(SaveSendTest, ExportProposesTheTitleStemOnTheDesktop) {
  MakeFinishedPattern();
  env->doc.OnFileExport();  // cancelled
  // With no dialog answer queued, exactly one request is made, and only its fields are checked:
  // nothing is written and nothing is posted.
  ASSERT_EQ(env->dialogs.requests.size(), 1u);
  const platform::FileDialogRequest& r = env->dialogs.requests[0];
  EXPECT_FALSE(r.open);
  EXPECT_EQ(r.title, "Export Picture");
  EXPECT_EQ(r.defaultExtension, ".jpg");
  // The proposal joins the desktop folder to the title's stem plus the default extension, so the
  // finished pattern's title gives Rose.jpg.
  EXPECT_EQ(r.fileName, (desktop / "Rose.jpg").string());
  EXPECT_EQ(r.filter, "JPG Picture Files|*.JPG||");
  EXPECT_TRUE(r.overwritePrompt);
  // A cancelled dialog leaves the desktop empty and posts no notice.
  EXPECT_TRUE(Names(desktop).empty());
  EXPECT_TRUE(Texts().empty());

  // Without a desktop the dialog gets the bare name.
  fs::remove_all(desktop);
  // With the desktop folder gone, the second request falls back to the file name alone, still
  // without a notice.
  env->doc.OnFileExport();
  EXPECT_EQ(env->dialogs.requests.back().fileName, "Rose.jpg");
  EXPECT_TRUE(Texts().empty());
}

TEST_F(SaveSendTest, ExportWritesTheLinesOrTheColoursAsShown) {
  MakeFinishedPattern();
  const fs::path target = desktop / "Rose.jpg";
  // With m_showColors off, the export writes the line picture, so the sample point stays white.
  env->notices.m_showColors = false;
  env->dialogs.answers.push_back(target.string());
  env->doc.OnFileExport();
  Decoded lines = Decode(target);
  ASSERT_TRUE(lines.ok);
  EXPECT_EQ(lines.width, static_cast<unsigned>(kWidth));
  // Near with a margin of 40 allows for lossy JPEG encoding; the exact pixel value is not expected
  // back.
  EXPECT_TRUE(Near(lines.image->GetPixel24(8, 10), kWhite, 40));

  // Exported again to the same name (the dialog has asked about replacing it).
  env->notices.m_showColors = true;
  env->dialogs.answers.push_back(target.string());
  env->doc.OnFileExport();
  // Every export request asks the dialog to confirm replacing a file, so writing over an existing
  // name depends on that prompt.
  EXPECT_TRUE(env->dialogs.requests.back().overwritePrompt);
  Decoded colours = Decode(target);
  ASSERT_TRUE(colours.ok);
  EXPECT_TRUE(Near(colours.image->GetPixel24(8, 10), kRed, 40));
  // The second export replaced the first in place: one file remains, and no side files are left on
  // the desktop.
  EXPECT_EQ(Names(desktop), std::vector<std::string>{"Rose.jpg"});
  EXPECT_TRUE(Texts().empty());
  // Exporting a picture does not mark the document as modified.
  EXPECT_FALSE(env->doc.IsModified());
}

TEST_F(SaveSendTest, ExportWithShowColorsButNothingColouredWritesTheLines) {
  MakeFinishedPattern();
  // Freeing m_colored leaves nothing coloured, so the export falls back to the lines and point (8,
  // 10) comes out white, not red.
  env->doc.m_colored.Free();
  const fs::path target = root / "plain.jpg";
  env->dialogs.answers.push_back(target.string());
  env->doc.OnFileExport();
  const Decoded d = Decode(target);
  ASSERT_TRUE(d.ok);
  EXPECT_TRUE(Near(d.image->GetPixel24(8, 10), kWhite, 40));
}

TEST_F(SaveSendTest, AFailedExportSaysSoAndLeavesTheOldFile) {
  MakeFinishedPattern();
  const fs::path target = desktop / "Rose.jpg";
  // Known contents are placed first so the test can show that a failed write leaves the old file
  // untouched.
  WriteText(target, "the old picture");
  env->dialogs.answers.push_back(target.string());
  // WithFullDisk makes writes fail while the export runs.
  WithFullDisk([&] { env->doc.OnFileExport(); });
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
  EXPECT_EQ(ReadText(target), "the old picture");
  EXPECT_EQ(Names(desktop), std::vector<std::string>{"Rose.jpg"});  // no temporary file left

  // A second failure comes from a path under /proc, where new files cannot be created.
  env->dialogs.answers.push_back("/proc/Rose.jpg");
  env->doc.OnFileExport();
  // Each failed export posts one notice, giving two in all.
  EXPECT_EQ(env->notifier.Texts().size(), 2u);
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
}

// ---- Use as Palette Texture ----

TEST_F(SaveSendTest, PaletteTextureIsAPngProposedInThePatternsFolder) {
  MakeFinishedPattern();
  // A title with two dots still gives the stem Rose, as in StemsAndNames, so the proposal is
  // Rose.png in the patterns folder.
  env->doc.SetTitle("Rose.v2.kvp");
  const fs::path target = patterns / "Rose.png";
  env->dialogs.answers.push_back(target.string());
  env->doc.OnUseAsPaletteTexture();
  ASSERT_EQ(env->dialogs.requests.size(), 1u);
  const platform::FileDialogRequest& r = env->dialogs.requests[0];
  EXPECT_FALSE(r.open);
  EXPECT_EQ(r.title, "Add to Palette Library");
  EXPECT_EQ(r.defaultExtension, ".png");
  EXPECT_EQ(r.fileName, (patterns / "Rose.png").string());
  EXPECT_EQ(r.filter, "PNG Picture Files|*.PNG||");
  EXPECT_TRUE(r.overwritePrompt);
  const Decoded d = Decode(target);
  ASSERT_TRUE(d.ok);
  // PNG is lossless, so exact pixel values are expected here, unlike the JPEG checks that use
  // Near.
  EXPECT_EQ(d.image->GetPixel24(8, 10), kRed);
  EXPECT_EQ(d.image->GetPixel24(kWidth / 2, 10), kBlack);

  // A file inside a folder that does not exist cannot be written, which must post the same notice.
  env->dialogs.answers.push_back((root / "no-such-folder" / "x.png").string());
  env->doc.OnUseAsPaletteTexture();
  EXPECT_EQ(Texts().back(), kPictureNotSaved);
}

// ---- Fill Palette from Pattern ----

namespace {

// A default CGlass of type 0 with the given colour. The streak defaults to white, the default
// glass's own streak, and type-0 equality ignores it.
CGlass Solid(kit::ColorRef c, kit::ColorRef streak = 0xFFFFFF) {
  CGlass g;
  g.m_color = c;
  g.m_streak = streak;
  return g;
}

// Records 1..n with the glasses given, in id order.
void SetPieces(CKorvalisDoc& doc, const std::vector<CGlass>& glasses) {
  // Clearing first makes each call replace the records entirely; ids run from 1 in the vector's
  // order.
  doc.m_pieces.clear();
  int id = 0;
  for (const CGlass& g : glasses) {
    PieceRecord r;
    r.glass = g;
    doc.m_pieces.insert_or_assign(++id, r);
  }
}

// Records every onSetPaletteEntry call as (slot, formatted glass) in call order, then clears the
// hook so it does not keep a reference to the local vector.
std::vector<std::pair<int, std::string>> Fill(DocEnv& e) {
  std::vector<std::pair<int, std::string>> set;
  e.notices.onSetPaletteEntry = [&](int i, const CGlass& g) { set.emplace_back(i, g.Format()); };
  e.doc.OnFillPaletteFromPattern();
  e.notices.onSetPaletteEntry = nullptr;
  return set;
}

}  // namespace

TEST(FillPaletteFromPattern, MostUsedGlassesFirst) {
  DocEnv e;
  const CGlass a = Solid(0x0000AA), b = Solid(0x00BB00), c = Solid(0xCC0000);
  // First pieces: A at 1, B at 2, C at 4; counts A 5, B 2, C 7, interleaved.
  SetPieces(e.doc, {a, b, a, c, c, b, a, c, c, a, c, c, a, c});
  const auto set = Fill(e);
  ASSERT_EQ(set.size(), 3u);
  // C has 7 pieces, A 5 and B 2, so slots 0, 1 and 2 get C, A and B.
  EXPECT_EQ(set[0], std::make_pair(0, c.Format()));
  EXPECT_EQ(set[1], std::make_pair(1, a.Format()));
  EXPECT_EQ(set[2], std::make_pair(2, b.Format()));
  // Filling the palette does not mark the document as modified.
  EXPECT_FALSE(e.doc.IsModified());
}

TEST(FillPaletteFromPattern, TiesKeepTheOrderOfTheirFirstPiece) {
  DocEnv e;
  const CGlass a = Solid(0x000001), b = Solid(0x000002), c = Solid(0x000003);
  SetPieces(e.doc, {b, c, a, a, c, b});  // two each; first pieces B 1, C 2, A 3
  const auto set = Fill(e);
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[0].second, b.Format());
  EXPECT_EQ(set[1].second, c.Format());
  EXPECT_EQ(set[2].second, a.Format());
}

TEST(FillPaletteFromPattern, OnlyTheTenMostUsedOfMore) {
  DocEnv e;
  std::vector<CGlass> glasses;
  // Glass k (1..12) on k pieces: 11 and 12 lead, 1 and 2 are left out.
  for (int k = 1; k <= 12; ++k) {
    // Glass k goes on k pieces, with k itself as the colour value.
    for (int n = 0; n < k; ++n) glasses.push_back(Solid(static_cast<kit::ColorRef>(k)));
  }
  SetPieces(e.doc, glasses);
  const auto set = Fill(e);
  ASSERT_EQ(set.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(set[i].first, i);
    // Slot i holds glass 12 - i: glass 12 in slot 0 down to glass 3 in slot 9.
    EXPECT_EQ(set[i].second, Solid(static_cast<kit::ColorRef>(12 - i)).Format());
  }
}

TEST(FillPaletteFromPattern, GlassesAreTheSameAsTheirKindComparesThem) {
  DocEnv e;
  CGlass opal1 = Solid(0x111111, 0xAAAAAA), opal2 = Solid(0x111111, 0xBBBBBB);
  // Type 1 glasses compare their streak too, so these two differ.
  opal1.m_type = opal2.m_type = 1;
  // Solid glasses differing only in their unused streak are one glass; opals are not.
  SetPieces(e.doc, {Solid(0x222222, 0x1), Solid(0x222222, 0x2), opal1, opal2, opal2, Solid(0x222222, 0x3)});
  const auto set = Fill(e);
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set[0].second, Solid(0x222222, 0x1).Format());  // 3 pieces, the first one's glass
  // opal2 has two pieces and opal1 has one, so opal2 comes first.
  EXPECT_EQ(set[1].second, opal2.Format());
  EXPECT_EQ(set[2].second, opal1.Format());
}

TEST(FillPaletteFromPattern, NoPiecesChangeNothing) {
  DocEnv e;
  EXPECT_TRUE(Fill(e).empty());
  // With no pieces, no palette entry is set and no notice call of any kind is made.
  EXPECT_TRUE(e.notices.Calls().empty());
}

TEST(FillPaletteFromPattern, AllPossiblePiecesInOnePass) {
  DocEnv e;
  std::vector<CGlass> glasses;
  glasses.reserve(kMaxPieceId);
  // Ids 1 to kMaxPieceId take colour id % 700, so 700 distinct glasses each cover many pieces.
  for (int id = 1; id <= kMaxPieceId; ++id) glasses.push_back(Solid(static_cast<kit::ColorRef>(id % 700)));
  SetPieces(e.doc, glasses);
  const auto set = Fill(e);
  ASSERT_EQ(set.size(), 10u);
  // 65535 = 93 * 700 + 435: colours 1..435 (first at ids 1..435) have 94 pieces; 0 comes
  // first at id 700 with 93, so it is not among them.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(set[i].second, Solid(static_cast<kit::ColorRef>(i + 1)).Format());
}

// ---- file names ----

TEST(ExportFileNames, StemsAndNames) {
  // Each row gives a title with its expected stem and file name.
  struct Case {
    std::string title, stem, name;
  };
  // The UTF-8 encoding of a two-byte character, used to test cutting at a byte limit.
  const std::string e_acute = "\xC3\xA9";
  std::string manyAccents;
  for (int i = 0; i < 150; ++i) manyAccents += e_acute;  // 300 bytes
  std::string cutAccents;
  for (int i = 0; i < 100; ++i) cutAccents += e_acute;  // 200 bytes, whole characters
  std::string oddCut = "x";
  for (int i = 0; i < 150; ++i) oddCut += e_acute;  // byte 200 falls inside a character
  std::string oddExpected = "x";
  // Expected: "x" plus 99 whole characters, 199 bytes. The 100th character would straddle byte
  // 200, so it is dropped whole.
  for (int i = 0; i < 99; ++i) oddExpected += e_acute;
  // Rows: slashes and control characters become underscores; "..", "" and ".kvp" all give the stem
  // Untitled; ".kvp" keeps its name, while ".." and "" get Untitled; quotes pass through
  // unchanged.
  for (const Case& c : {
           Case{"Rose.kvp", "Rose", "Rose.kvp"},
           Case{"Rose", "Rose", "Rose"},
           Case{"Rose.v2.kvp", "Rose", "Rose.v2.kvp"},
           Case{"a/b.kvp", "a_b", "a_b.kvp"},
           Case{"..", "Untitled", "Untitled"},
           Case{".kvp", "Untitled", ".kvp"},
           Case{"", "Untitled", "Untitled"},
           Case{"tab\there\n.kvp", "tab_here_", "tab_here_.kvp"},
           Case{"\"quoted\" 'name'.kvp", "\"quoted\" 'name'", "\"quoted\" 'name'.kvp"},
           Case{manyAccents, cutAccents, cutAccents},
           Case{oddCut, oddExpected, oddExpected},
       }) {
    // Streaming the title into the failure message identifies the row that failed.
    EXPECT_EQ(ExportFileStem(c.title), c.stem) << c.title;
    EXPECT_EQ(ExportFileName(c.title), c.name) << c.title;
  }
}

TEST_F(SaveSendTest, APictureWithoutPixelsClaimsNoName) {
  CRasterImage empty;
  std::string written;
  // An image with no pixels makes WritePictureAsNewFile fail before it creates anything, so no
  // name is reported and the folder stays empty.
  EXPECT_FALSE(WritePictureAsNewFile(empty, desktop.string() + "/", "Rose", ".png", kFileTypePng, written));
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(Names(desktop).empty());
}
