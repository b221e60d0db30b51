#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "document/PatternFile.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"

namespace fs = std::filesystem;

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}
void PutInt(std::vector<std::uint8_t>& v, std::int32_t x) {
  const auto u = static_cast<std::uint32_t>(x);
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
void PutFloat(std::vector<std::uint8_t>& v, float f) {
  std::int32_t bits;
  std::memcpy(&bits, &f, 4);
  PutInt(v, bits);
}
std::vector<std::uint8_t> PngBytes(CRasterImage& img) {
  kit::DestinationHandle d = kit::OpenMemoryDestination();
  EXPECT_EQ(img.WriteByType(d, kFileTypePng), 0);
  std::vector<std::uint8_t> bytes = kit::GetMemoryDestinationBytes(d);
  kit::CloseDestination(d);
  return bytes;
}

CGlass Solid(kit::ColorRef c) {
  CGlass g;
  g.m_color = c;
  return g;
}

class PatternFileTest : public testing::Test {
protected:
  // The embedded PNG stamps its tIME chunk with the clock; tests that compare saved bytes
  // must not depend on two saves falling in the same second.
  static std::time_t FixedClock() { return 1700000000; }

  void SetUp() override {
    kit::SetKitClockForTesting(FixedClock);
    char tmpl[] = "/tmp/kvp-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    g_nextPieceId = 0;
  }
  void TearDown() override {
    kit::SetKitClockForTesting(nullptr);
    fs::remove_all(dir);
    g_nextPieceId = 0;
  }

  // A finished pattern: two boxes side by side on white, at the colouring step.
  void MakeFinishedPattern(DocEnv& env, int w = 40, int h = 20) {
    CKorvalisDoc& doc = env.doc;
    MakePicture(doc.m_work, static_cast<unsigned>(w), static_cast<unsigned>(h), kWhite);
    for (int x = 0; x < w; ++x) doc.m_work.SetPixel(kBlack, x, 0), doc.m_work.SetPixel(kBlack, x, h - 1);
    for (int y = 0; y < h; ++y) {
      doc.m_work.SetPixel(kBlack, 0, y);
      doc.m_work.SetPixel(kBlack, w / 2, y);
      doc.m_work.SetPixel(kBlack, w - 1, y);
    }
    ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
    doc.BuildPieceMap();
    doc.m_step = kStepSizeColor;
    doc.m_width = 7.5f;
    doc.m_height = 3.25f;
    doc.m_units = kUnitsCentimetres;
  }

  fs::path dir;
};

TEST_F(PatternFileTest, RoundTripGivesTheSameDocument) {
  DocEnv a;
  MakeFinishedPattern(a);
  CGlass red = Solid(kit::MakeColorRef(200, 0, 0));
  CGlass named;
  named.m_type = 3;  // a plain texture whose name holds a comma and a space
  named.m_file = "Blue, light.png";
  ASSERT_TRUE(a.doc.FillPiece({5, 5}, red, 32));
  ASSERT_TRUE(a.doc.FillPiece({30, 5}, named, 32));
  a.doc.NumberPieces();
  const fs::path file = dir / "two.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(file.string()));

  DocEnv b;
  ASSERT_TRUE(b.doc.OnOpenDocument(file.string()));
  EXPECT_EQ(b.doc.m_step, kStepSizeColor);
  EXPECT_EQ(b.doc.m_units, kUnitsCentimetres);
  EXPECT_EQ(std::memcmp(&b.doc.m_width, &a.doc.m_width, 4), 0);
  EXPECT_EQ(std::memcmp(&b.doc.m_height, &a.doc.m_height, 4), 0);
  EXPECT_EQ(Bytes(b.doc.m_work), Bytes(a.doc.m_work));
  EXPECT_EQ(Bytes(b.doc.m_pieceMap), Bytes(a.doc.m_pieceMap));
  ASSERT_EQ(b.doc.m_pieces.size(), a.doc.m_pieces.size());
  for (const auto& [id, rec] : a.doc.m_pieces) EXPECT_EQ(b.doc.m_pieces.at(id).Format(), rec.Format());
  EXPECT_EQ(b.doc.m_pieces.rbegin()->second.glass.m_file, "Blue, light.png");
  EXPECT_EQ(g_nextPieceId, a.doc.m_pieces.rbegin()->first + 1);
  // The coloured image is rebuilt from the map and the glasses.
  EXPECT_EQ(Bytes(b.doc.m_colored), Bytes(a.doc.m_colored));
  EXPECT_TRUE(b.doc.m_history.empty());
  EXPECT_TRUE(b.doc.m_colorUndo.empty());

  // Written again, the file is the same byte for byte.
  const fs::path again = dir / "again.kvp";
  ASSERT_TRUE(b.doc.OnSaveDocument(again.string()));
  EXPECT_EQ(ReadAll(again), ReadAll(file));
}

TEST_F(PatternFileTest, PatternWithoutPiecesReadsBackItsWorkingImage) {
  DocEnv a;
  MakeFinishedPattern(a);
  const fs::path file = dir / "empty.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(file.string()));
  const auto bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(std::memcmp(bytes.data(), "KVP1", 4), 0);

  DocEnv b;
  g_nextPieceId = 99;
  ASSERT_TRUE(b.doc.OnOpenDocument(file.string()));
  EXPECT_TRUE(b.doc.m_pieces.empty());
  EXPECT_EQ(g_nextPieceId, 0);
  EXPECT_EQ(Bytes(b.doc.m_colored), Bytes(b.doc.m_work));
}

// A file put together from the layout table, read back field by field.
TEST_F(PatternFileTest, HandAssembledFileReadsFieldByField) {
  CRasterImage work, map;
  MakePicture(work, 6, 4, kWhite);
  MakePicture(map, 6, 4, kWhite);
  map.SetPixel(kit::MakeColorRef(255, 57, 0), 2, 2);  // piece 57 at (2, 2)
  std::vector<std::uint8_t> f = {'K', 'V', 'P', '1'};
  PutInt(f, 1);
  PutFloat(f, 2.5f);
  PutFloat(f, 1.0f);
  const auto mapPng = PngBytes(map);
  f.insert(f.end(), mapPng.begin(), mapPng.end());
  const std::string recs[] = {std::string("4 0,0,1,1 0,0 1 0,0000FF,FFFFFF,"),
                              std::string("9 9,9,9,9 9,9 9 0,00FF00,FFFFFF,"),  // id 0: skipped whole
                              std::string("1 2,2,2,2 2,2 2 3,000000,FFFFFF,a b,c.png\0trailing", 47)};
  const int ids[] = {3, 0, 57};
  PutInt(f, 3);
  for (int i = 0; i < 3; ++i) {
    PutInt(f, ids[i]);
    PutInt(f, static_cast<std::int32_t>(recs[i].size()));
    f.insert(f.end(), recs[i].begin(), recs[i].end());
  }
  const auto workPng = PngBytes(work);
  f.insert(f.end(), workPng.begin(), workPng.end());
  const fs::path file = dir / "PATTERN.KVP";  // the extension is compared without case
  WriteAll(file, f);

  DocEnv env;
  ASSERT_TRUE(env.doc.OnOpenDocument(file.string()));
  EXPECT_EQ(env.doc.m_units, 1);
  EXPECT_FLOAT_EQ(env.doc.m_width, 2.5f);
  ASSERT_EQ(env.doc.m_pieces.size(), 2u);
  EXPECT_EQ(env.doc.m_pieces.count(0), 0u);
  const PieceRecord& r = env.doc.m_pieces.at(57);
  EXPECT_EQ(r.pixelCount, 1);
  EXPECT_EQ(r.number, 2);
  EXPECT_EQ(r.glass.m_type, 3);
  EXPECT_EQ(r.glass.m_file, "a b,c.png");                                         // cut at the NUL
  EXPECT_EQ(env.doc.m_pieces.at(3).glass.m_color, kit::MakeColorRef(255, 0, 0));  // the digits run blue, green, red
  EXPECT_EQ(g_nextPieceId, 58);
}

TEST_F(PatternFileTest, RefusalsLeaveTheOpenPatternAsItWas) {
  DocEnv env;
  MakeFinishedPattern(env);
  const auto before = Bytes(env.doc.m_work);

  std::vector<std::uint8_t> jpegish = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5};
  WriteAll(dir / "photo.kvp", jpegish);
  WriteAll(dir / "empty.kvp", {});
  WriteAll(dir / "head-only.kvp", {'K', 'V', 'P', '1'});
  WriteAll(dir / "pattern.kvp.bak", {'K', 'V', 'P', '1'});
  WriteAll(dir / "design.QDP", {'K', 'V', 'P', '1'});

  struct Case {
    const char* name;
    const char* messageStart;
  };
  const Case cases[] = {
      {"photo.kvp", "This doesn't seem to be a Korvalis pattern file."},
      {"empty.kvp", "This doesn't seem to be a Korvalis pattern file."},
      {"head-only.kvp", "This doesn't seem to be a Korvalis pattern file."},
      {"missing.kvp", "This doesn't seem to be a Korvalis pattern file."},
      {"pattern.kvp.bak", "I can't open this kind of file."},
      {"design.QDP", "You can easily resize all or part of a Glyphara pattern"},
  };
  for (const auto& c : cases) {
    const std::size_t shown = env.notifier.Boxes().size();
    EXPECT_FALSE(env.doc.OnOpenDocument((dir / c.name).string())) << c.name;
    ASSERT_EQ(env.notifier.Boxes().size(), shown + 1) << c.name;
    EXPECT_EQ(env.notifier.Boxes().back().text.rfind(c.messageStart, 0), 0u) << c.name;
    EXPECT_EQ(env.doc.m_step, kStepSizeColor);
    EXPECT_EQ(Bytes(env.doc.m_work), before);
  }
}

TEST_F(PatternFileTest, ImpossibleValuesAreNotAPattern) {
  DocEnv a;
  MakeFinishedPattern(a);
  const fs::path good = dir / "good.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(good.string()));
  const auto bytes = ReadAll(good);

  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, -1e-30f};
  for (float v : bad) {
    for (std::size_t at : {8u, 12u}) {
      auto f = bytes;
      std::memcpy(f.data() + at, &v, 4);
      WriteAll(dir / "bad.kvp", f);
      DocEnv b;
      EXPECT_FALSE(b.doc.OnOpenDocument((dir / "bad.kvp").string())) << v << " at " << at;
    }
  }
  // A unit other than inches or centimetres opens in inches.
  auto f = bytes;
  f[4] = 7;
  WriteAll(dir / "unit.kvp", f);
  DocEnv b;
  ASSERT_TRUE(b.doc.OnOpenDocument((dir / "unit.kvp").string()));
  EXPECT_EQ(b.doc.m_units, kUnitsInches);
}

// A printed size of 0 (an empty measured length) or a large one is the program's own: a
// pattern saved with it opens again with it.
TEST_F(PatternFileTest, EverySizeTheProgramCanStoreOpensAgain) {
  const float sizes[] = {0.0f, 0.001f, 10000.0f, 1e9f, std::numeric_limits<float>::max()};
  for (float v : sizes) {
    DocEnv a;
    MakeFinishedPattern(a);
    a.doc.m_width = v;
    a.doc.m_height = 0.0f;
    const fs::path path = dir / "sized.kvp";
    ASSERT_TRUE(a.doc.OnSaveDocument(path.string())) << v;
    DocEnv b;
    ASSERT_TRUE(b.doc.OnOpenDocument(path.string())) << v;
    EXPECT_EQ(b.doc.m_width, v);
    EXPECT_EQ(b.doc.m_height, 0.0f);
  }
}

TEST_F(PatternFileTest, MapOfAnotherSizeIsBuiltAgainFromTheWorkingImage) {
  CRasterImage work, map;
  MakePicture(work, 8, 8, kWhite);
  MakePicture(map, 3, 3, kWhite);
  std::vector<std::uint8_t> f = {'K', 'V', 'P', '1'};
  PutInt(f, 1);
  PutFloat(f, 1.0f);
  PutFloat(f, 1.0f);
  const auto mapPng = PngBytes(map);
  f.insert(f.end(), mapPng.begin(), mapPng.end());
  PutInt(f, 0);
  const auto workPng = PngBytes(work);
  f.insert(f.end(), workPng.begin(), workPng.end());
  WriteAll(dir / "odd.kvp", f);
  DocEnv env;
  ASSERT_TRUE(env.doc.OnOpenDocument((dir / "odd.kvp").string()));
  EXPECT_EQ(env.doc.m_pieceMap.m_width, 8u);
  EXPECT_EQ(env.doc.m_pieceMap.m_height, 8u);
  CGlass g = Solid(0xFF);
  EXPECT_TRUE(env.doc.FillPiece({4, 4}, g, 32));  // the pattern can be coloured again
}

TEST_F(PatternFileTest, SaveBeforeTheLastStepIsRefusedAndWritesNothing) {
  DocEnv env;
  MakeFinishedPattern(env);
  env.doc.m_step = kStepBlackWhite;
  const fs::path file = dir / "early.kvp";
  EXPECT_FALSE(env.doc.OnSaveDocument(file.string()));
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(env.notifier.Boxes().size(), 1u);
  EXPECT_EQ(env.notifier.Boxes()[0].text.rfind("I can't save your pattern until you finish preparing it.", 0), 0u);
}

TEST_F(PatternFileTest, SavingRemovesTheCaptionMarkerAndClearsModified) {
  DocEnv env;
  MakeFinishedPattern(env);
  env.notices.SetCaption("Korvalis - rose.kvp");
  env.doc.SetModifiedFlag(true);
  EXPECT_EQ(env.notices.GetCaption(), "Korvalis - rose.kvp *");
  ASSERT_TRUE(env.doc.OnSaveDocument((dir / "rose.kvp").string()));
  EXPECT_EQ(env.notices.GetCaption(), "Korvalis - rose.kvp");
  EXPECT_FALSE(env.doc.IsModified());
  ASSERT_TRUE(env.doc.OnSaveDocument((dir / "rose.kvp").string()));
  EXPECT_EQ(env.notices.GetCaption(), "Korvalis - rose.kvp");
}

// A save that cannot complete (here: the file size limit, which holds even for root) keeps the
// old file whole, says so, and leaves the pattern marked as changed.
TEST_F(PatternFileTest, FailedSaveKeepsTheOldFile) {
  DocEnv env;
  MakeFinishedPattern(env, 300, 200);
  const fs::path file = dir / "keep.kvp";
  ASSERT_TRUE(env.doc.OnSaveDocument(file.string()));
  const auto old = ReadAll(file);
  env.doc.m_work.SetPixel(0x123456, 10, 10);  // the new content differs
  env.doc.SetModifiedFlag(true);

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const bool saved_ok = env.doc.OnSaveDocument(file.string());
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_TRUE(env.doc.IsModified());
  ASSERT_FALSE(env.notifier.Boxes().empty());
  EXPECT_NE(env.notifier.Boxes().back().text.find("couldn't save"), std::string::npos);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

// A pattern opened through a symbolic link is saved through it: the file the link names gets
// the new pattern and the link stays a link.
TEST_F(PatternFileTest, SavingThroughALinkReplacesTheFileItNames) {
  DocEnv env;
  MakeFinishedPattern(env);
  fs::create_directory(dir / "patterns");
  const fs::path real = dir / "patterns" / "rose.kvp", link = dir / "rose.kvp";
  WriteAll(real, {1, 2, 3});
  fs::create_symlink("patterns/rose.kvp", link);
  ASSERT_TRUE(env.doc.OnSaveDocument(link.string()));
  EXPECT_TRUE(fs::is_symlink(link));
  DocEnv back;
  ASSERT_TRUE(back.doc.OnOpenDocument(real.string()));
  EXPECT_EQ(Bytes(back.doc.m_work), Bytes(env.doc.m_work));
}

// Damaged copies of a real pattern: cut at every section boundary and a few bytes inside
// them, counts and lengths flipped. Each open ends cleanly: either a pattern with pictures
// or a refusal that leaves the open pattern alone.
TEST_F(PatternFileTest, DamagedFilesOpenOrRefuseCleanly) {
  DocEnv a;
  MakeFinishedPattern(a);
  CGlass red = Solid(0xFF);
  ASSERT_TRUE(a.doc.FillPiece({5, 5}, red, 32));
  ASSERT_TRUE(a.doc.FillPiece({30, 5}, red, 32));
  const fs::path good = dir / "good.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(good.string()));
  const auto bytes = ReadAll(good);
  const std::size_t mapEnd = 16 + PngBytes(a.doc.m_pieceMap).size();

  std::vector<std::vector<std::uint8_t>> variants;
  for (std::size_t cut : {std::size_t{3}, std::size_t{4}, std::size_t{15}, std::size_t{16}, std::size_t{40}, mapEnd - 1,
                          mapEnd, mapEnd + 3, mapEnd + 4, mapEnd + 12, bytes.size() - 1}) {
    if (cut < bytes.size()) variants.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (std::int32_t v : {-1, 0, 2, 3, 1000, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)}) {
    auto count = bytes;
    std::memcpy(count.data() + mapEnd, &v, 4);
    variants.push_back(count);
    auto length = bytes;
    std::memcpy(length.data() + mapEnd + 8, &v, 4);
    variants.push_back(length);
    auto id = bytes;
    std::memcpy(id.data() + mapEnd + 4, &v, 4);
    variants.push_back(id);
  }
  for (std::size_t at = 20; at < bytes.size(); at += 37) {
    auto flipped = bytes;
    flipped[at] ^= 0x5A;
    variants.push_back(flipped);
  }

  DocEnv env;
  MakeFinishedPattern(env);
  for (std::size_t i = 0; i < variants.size(); ++i) {
    WriteAll(dir / "damaged.kvp", variants[i]);
    const auto before = Bytes(env.doc.m_work);
    if (env.doc.OnOpenDocument((dir / "damaged.kvp").string())) {
      EXPECT_TRUE(env.doc.m_work.IsValid()) << i;
      EXPECT_TRUE(env.doc.m_colored.IsValid()) << i;
      EXPECT_TRUE(env.doc.m_pieceMap.IsValid()) << i;
      EXPECT_EQ(env.doc.m_pieceMap.m_width, env.doc.m_work.m_width) << i;
    } else {
      EXPECT_EQ(Bytes(env.doc.m_work), before) << i;
    }
  }
}

// A file cut short opens with what was written before the cut, as long as the piece map is
// whole: an unreadable count reads as 0, an entry not whole before the cut is dropped, and the
// map's grey stands in for the working image, so the pattern comes back at the colouring step
// with its line drawing. A count larger than the entries left is no damage: the file's end
// ends the entries.
TEST_F(PatternFileTest, TruncatedFilesOpenWithWhatCameBeforeTheCut) {
  DocEnv a;
  MakeFinishedPattern(a);
  CGlass red = Solid(0xFF), green = Solid(0xFF00);
  ASSERT_TRUE(a.doc.FillPiece({5, 5}, red, 32));
  ASSERT_TRUE(a.doc.FillPiece({30, 5}, green, 32));
  ASSERT_EQ(a.doc.m_pieces.size(), 2u);
  const int firstId = a.doc.m_pieces.begin()->first;
  const fs::path good = dir / "good.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(good.string()));
  const auto bytes = ReadAll(good);
  // The layout: head, map, count, two entries, working image.
  const std::size_t mapEnd = 16 + PngBytes(a.doc.m_pieceMap).size();
  std::vector<std::size_t> entryEnd;
  std::size_t at = mapEnd + 4;
  for (const auto& [id, record] : a.doc.m_pieces) entryEnd.push_back(at += 8 + record.Format().size());
  const std::size_t workStart = entryEnd.back();
  ASSERT_EQ(bytes.size(), workStart + PngBytes(a.doc.m_work).size());
  ASSERT_GT(entryEnd[0], mapEnd + 4 + 16);

  constexpr int kRefused = -1;
  struct Cut {
    std::size_t length;
    int pieces;  // pieces read back, or kRefused
    const char* where;
  } cuts[] = {
      {0, kRefused, "empty"},
      {3, kRefused, "inside the magic"},
      {10, kRefused, "inside the head"},
      {16, kRefused, "before the map"},
      {40, kRefused, "inside the map"},
      {mapEnd - 1, kRefused, "map's last byte missing"},
      {mapEnd, 0, "after the map"},
      {mapEnd + 3, 0, "inside the count"},
      {mapEnd + 4, 0, "after the count, no entry"},
      {mapEnd + 4 + 15, 0, "inside the first entry's text, 15 bytes of entries"},
      {mapEnd + 4 + 16, 0, "inside the first entry's text"},
      {mapEnd + 4 + 4, 0, "inside the first entry's length"},
      {entryEnd[0] - 1, 0, "first entry's last byte missing"},
      {entryEnd[0], 1, "after the first entry"},
      {entryEnd[0] + 2, 1, "inside the second entry's id"},
      {entryEnd[0] + 6, 1, "inside the second entry's length"},
      {workStart - 1, 1, "second entry's last byte missing"},
      {workStart, 2, "before the working image"},
      {workStart + 60, 2, "inside the working image"},
      {bytes.size() - 1, 2, "working image's last byte missing"},
      {bytes.size(), 2, "whole"},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(std::string(cut.where) + " (" + std::to_string(cut.length) + " bytes)");
    WriteAll(dir / "cut.kvp",
             std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut.length)));
    DocEnv b;
    MakeFinishedPattern(b, 24, 12);
    const auto before = Bytes(b.doc.m_work);
    const bool opened = b.doc.OnOpenDocument((dir / "cut.kvp").string());
    if (cut.pieces == kRefused) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(Bytes(b.doc.m_work), before);
      EXPECT_EQ(b.notifier.Texts(), std::vector<std::string>{"This doesn't seem to be a Korvalis pattern file."});
      continue;
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(b.notifier.Texts().empty());
    EXPECT_EQ(b.doc.m_step, kStepSizeColor);
    EXPECT_EQ(b.doc.m_units, kUnitsCentimetres);
    // The line drawing is the pattern's, whether read or taken from the map's grey.
    EXPECT_EQ(Bytes(b.doc.m_work), Bytes(a.doc.m_work));
    EXPECT_EQ(Bytes(b.doc.m_pieceMap), Bytes(a.doc.m_pieceMap));
    ASSERT_EQ(b.doc.m_pieces.size(), static_cast<std::size_t>(cut.pieces));
    // The pieces read are the file's, in the file's order; the colouring follows them.
    int i = 0;
    for (const auto& [id, record] : a.doc.m_pieces) {
      if (i++ == cut.pieces) break;
      ASSERT_EQ(b.doc.m_pieces.count(id), 1u);
      EXPECT_EQ(b.doc.m_pieces.at(id).Format(), record.Format());
    }
    EXPECT_EQ(g_nextPieceId, cut.pieces == 0 ? 0 : (cut.pieces == 1 ? firstId : a.doc.m_pieces.rbegin()->first) + 1);
    EXPECT_EQ(b.doc.m_colored.GetPixel24(5, 5), cut.pieces >= 1 ? a.doc.m_colored.GetPixel24(5, 5) : 0xFFFFFFu);
    EXPECT_EQ(b.doc.m_colored.GetPixel24(30, 5), cut.pieces == 2 ? a.doc.m_colored.GetPixel24(30, 5) : 0xFFFFFFu);
  }
}

// A pattern of 20 pieces (a grid of 5 x 4 boxes, each coloured), saved: its bytes and where
// its sections end.
struct GridPattern {
  std::vector<std::uint8_t> bytes;
  std::size_t mapEnd = 0;             // the count follows
  std::vector<std::size_t> entryEnd;  // one past each entry, in the file's (ascending id) order
  std::vector<int> ids;
  std::vector<kit::KitPoint> inside;  // a point inside each piece, in the same order
  std::size_t workStart = 0;
};

void MakeGridPattern(DocEnv& env, const fs::path& file, GridPattern& g) {
  constexpr int kCols = 5, kRows = 4, kCell = 9;
  CKorvalisDoc& doc = env.doc;
  const int w = kCols * kCell + 1, h = kRows * kCell + 1;
  MakePicture(doc.m_work, w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x % kCell == 0 || y % kCell == 0) doc.m_work.SetPixel(kBlack, x, y);
  ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
  doc.BuildPieceMap();
  doc.m_step = kStepSizeColor;
  doc.m_width = 5.0f;
  doc.m_height = 4.0f;
  doc.m_units = kUnitsCentimetres;
  // Four glasses in turn: neighbours differ, and few textures are built per open.
  const kit::ColorRef colours[] = {0x0000C8, 0x00C800, 0xC80000, 0x00C8C8};
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      CGlass glass = Solid(colours[(r * kCols + c) % 4]);
      const kit::KitPoint p{c * kCell + 4, r * kCell + 4};
      ASSERT_TRUE(doc.FillPiece(p, glass, 32));
      g.inside.push_back(p);
    }
  }
  ASSERT_EQ(doc.m_pieces.size(), 20u);
  // Fills hand out ascending ids, so the file's order is the fill order.
  for (const auto& [id, record] : doc.m_pieces) g.ids.push_back(id);
  ASSERT_TRUE(std::is_sorted(g.ids.begin(), g.ids.end()));
  ASSERT_TRUE(doc.OnSaveDocument(file.string()));
  g.bytes = ReadAll(file);
  g.mapEnd = 16 + PngBytes(doc.m_pieceMap).size();
  std::size_t at = g.mapEnd + 4;
  for (const auto& [id, record] : doc.m_pieces) g.entryEnd.push_back(at += 8 + record.Format().size());
  g.workStart = g.entryEnd.back();
  ASSERT_EQ(g.bytes.size(), g.workStart + PngBytes(doc.m_work).size());
}

// Checks that `b` opened the first `pieces` entries of `a`'s file and nothing else.
void ExpectFirstPieces(const DocEnv& a, const GridPattern& g, const DocEnv& b, std::size_t pieces) {
  EXPECT_TRUE(b.notifier.Texts().empty());
  EXPECT_EQ(b.doc.m_step, kStepSizeColor);
  EXPECT_EQ(b.doc.m_units, kUnitsCentimetres);
  EXPECT_EQ(Bytes(b.doc.m_work), Bytes(a.doc.m_work));  // read, or the map's grey
  EXPECT_EQ(Bytes(b.doc.m_pieceMap), Bytes(a.doc.m_pieceMap));
  ASSERT_EQ(b.doc.m_pieces.size(), pieces);
  for (std::size_t i = 0; i < g.ids.size(); ++i) {
    const kit::KitPoint p = g.inside[i];
    const auto x = static_cast<unsigned>(p.x), y = static_cast<unsigned>(p.y);
    if (i < pieces) {
      ASSERT_EQ(b.doc.m_pieces.count(g.ids[i]), 1u) << i;
      EXPECT_EQ(b.doc.m_pieces.at(g.ids[i]).Format(), a.doc.m_pieces.at(g.ids[i]).Format()) << i;
      EXPECT_EQ(b.doc.m_colored.GetPixel24(x, y), a.doc.m_colored.GetPixel24(x, y)) << i;
    } else {
      EXPECT_EQ(b.doc.m_colored.GetPixel24(x, y), kWhite) << i;
    }
  }
  EXPECT_EQ(g_nextPieceId, pieces == 0 ? 0 : g.ids[pieces - 1] + 1);
}

// A 20-piece file cut anywhere in its entries, its piece map whole, opens at the colouring
// step with the entries whole before the cut; an entry cut in its id, length or text is
// dropped, and the map's grey stands in for the missing working image.
TEST_F(PatternFileTest, ACutInsideTheEntriesOpensWithTheWholeOnes) {
  DocEnv a;
  GridPattern g;
  ASSERT_NO_FATAL_FAILURE(MakeGridPattern(a, dir / "grid.kvp", g));
  const std::vector<std::size_t>& e = g.entryEnd;

  const struct {
    std::size_t length;
    std::size_t pieces;
    const char* where;
  } table[] = {
      {g.mapEnd + 2, 0, "inside the count"},
      {g.mapEnd + 4, 0, "after the count of 20, no entry"},
      {g.mapEnd + 4 + 3, 0, "inside the first id"},
      {g.mapEnd + 4 + 6, 0, "inside the first length"},
      {e[0] - 1, 0, "first entry's last byte missing"},
      {e[0], 1, "after one entry"},
      {e[2] - 1, 2, "third entry's last byte missing"},
      {e[2], 3, "after three entries"},
      {e[2] + 4, 3, "after the fourth id"},
      {e[2] + 8, 3, "after the fourth length, before its text"},
      {e[18], 19, "after nineteen entries"},
      {g.workStart - 1, 19, "the last entry's last byte missing"},
      {g.workStart, 20, "every entry, no working image"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.where) + " (" + std::to_string(row.length) + " bytes)");
    WriteAll(dir / "cut.kvp",
             std::vector<std::uint8_t>(g.bytes.begin(), g.bytes.begin() + static_cast<std::ptrdiff_t>(row.length)));
    DocEnv b;
    MakeFinishedPattern(b, 24, 12);
    ASSERT_TRUE(b.doc.OnOpenDocument((dir / "cut.kvp").string()));
    ExpectFirstPieces(a, g, b, row.pieces);
  }

  // Every byte of the count and the entries: the whole entries before the cut, no more.
  DocEnv b;
  for (std::size_t cut = g.mapEnd; cut <= g.workStart; ++cut) {
    SCOPED_TRACE(cut);
    WriteAll(dir / "cut.kvp",
             std::vector<std::uint8_t>(g.bytes.begin(), g.bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    ASSERT_TRUE(b.doc.OnOpenDocument((dir / "cut.kvp").string()));
    EXPECT_TRUE(b.notifier.Texts().empty());
    const auto whole = static_cast<std::size_t>(std::upper_bound(e.begin(), e.end(), cut) - e.begin());
    ASSERT_EQ(b.doc.m_pieces.size(), whole);
    if (!b.doc.m_pieces.empty()) {
      EXPECT_EQ(b.doc.m_pieces.rbegin()->first, g.ids[whole - 1]);
    }
  }
}

// A count of 2147483647 over a few bytes reads as the count's loop reads past the end: every
// missing entry is dropped. The file's end ends the loop, so it opens at once.
TEST_F(PatternFileTest, AHostileCountOverAFewBytesOpensPromptly) {
  DocEnv a;
  GridPattern g;
  ASSERT_NO_FATAL_FAILURE(MakeGridPattern(a, dir / "grid.kvp", g));
  const struct {
    std::size_t entriesUpTo;  // the file ends here
    std::size_t pieces;
  } cases[] = {
      {g.mapEnd + 4, 0},   // nothing after the count
      {g.mapEnd + 7, 0},   // three bytes
      {g.entryEnd[2], 3},  // three whole entries
      {g.entryEnd[2] + 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entriesUpTo);
    std::vector<std::uint8_t> f(g.bytes.begin(), g.bytes.begin() + static_cast<std::ptrdiff_t>(c.entriesUpTo));
    const std::int32_t hostile = std::numeric_limits<std::int32_t>::max();
    std::memcpy(f.data() + g.mapEnd, &hostile, 4);
    WriteAll(dir / "hostile.kvp", f);
    DocEnv b;
    MakeFinishedPattern(b, 24, 12);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(b.doc.OnOpenDocument((dir / "hostile.kvp").string()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ExpectFirstPieces(a, g, b, c.pieces);
    // Two billion turns of the loop would take many seconds even at nothing each.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
  }
}

// Whichever buffer runs short while a pattern is opened, the open either completes, with the
// pattern whole, or is refused with the pattern that was open left exactly as it was.
TEST_F(PatternFileTest, OpeningWithoutMemoryCompletesOrChangesNothing) {
  DocEnv a;
  MakeFinishedPattern(a);
  CGlass red = Solid(kit::MakeColorRef(200, 0, 0));
  CGlass green = Solid(kit::MakeColorRef(0, 200, 0));
  ASSERT_TRUE(a.doc.FillPiece({5, 5}, red, 32));
  ASSERT_TRUE(a.doc.FillPiece({30, 5}, green, 32));
  const fs::path file = dir / "two.kvp";
  ASSERT_TRUE(a.doc.OnSaveDocument(file.string()));

  bool opened = false;
  long refusedAfterReading = 0;
  for (long granted = 0; granted < 64 && !opened; ++granted) {
    SCOPED_TRACE(granted);
    DocEnv b;
    MakeFinishedPattern(b, 24, 12);
    const auto work = Bytes(b.doc.m_work), colored = Bytes(b.doc.m_colored), map = Bytes(b.doc.m_pieceMap);
    {
      kit::ScopedKitAllocationFailure gate(granted);
      opened = b.doc.OnOpenDocument(file.string());
    }
    if (opened) {
      EXPECT_EQ(Bytes(b.doc.m_work), Bytes(a.doc.m_work));
      EXPECT_EQ(Bytes(b.doc.m_colored), Bytes(a.doc.m_colored));
      EXPECT_EQ(Bytes(b.doc.m_pieceMap), Bytes(a.doc.m_pieceMap));
      EXPECT_EQ(b.doc.m_pieces.size(), a.doc.m_pieces.size());
    } else {
      EXPECT_EQ(Bytes(b.doc.m_work), work);
      EXPECT_EQ(Bytes(b.doc.m_colored), colored);
      EXPECT_EQ(Bytes(b.doc.m_pieceMap), map);
      EXPECT_EQ(b.doc.m_step, kStepSizeColor);
      ASSERT_EQ(b.notifier.Texts().size(), 1u);
      if (b.notifier.Texts()[0] == kNoMemoryText) ++refusedAfterReading;
    }
  }
  EXPECT_TRUE(opened);
  // The file itself was read in those cases; what ran short came after.
  EXPECT_GE(refusedAfterReading, 1);
}

TEST(PieceRecordText, FormatMatchesTheStoredForm) {
  PieceRecord r;
  r.pixelCount = 1234;
  r.left = 10;
  r.top = 20;
  r.right = 110;
  r.bottom = 80;
  r.labelX = 60;
  r.labelY = 50;
  r.number = 3;
  r.glass.m_color = kit::MakeColorRef(255, 0, 0);
  EXPECT_EQ(r.Format(), "1234 10,20,110,80 60,50 3 0,0000FF,FFFFFF,");

  PieceRecord back;
  ParsePieceRecord(r.Format(), back);
  EXPECT_EQ(back.Format(), r.Format());

  // Numbers too long for an int do not scan; the fields keep their values.
  PieceRecord kept;
  kept.pixelCount = 5;
  ParsePieceRecord("99999999999999999999 1,2,3,4 5,6 7 0,000000,FFFFFF,", kept);
  EXPECT_EQ(kept.pixelCount, 5);
}

}  // namespace
