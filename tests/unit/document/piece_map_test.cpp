/*
 * Tests the piece map of CKorvalisDoc. BuildPieceMap turns the coloured picture into a 24-bit map
 * that holds grey values and no ids. FillPiece floods the clicked region, stores a new id in the
 * bits above the low byte, paints the glass into m_colored and writes a PieceRecord. NumberPieces
 * then numbers the records. Each fixture test draws black outlines on white, builds the map and
 * fills it. g_nextPieceId is the id counter every fill shares, so the fixture zeroes it before and
 * after each test. Separate tests check PieceRecord defaults and copies, and FloatRect::Extend.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "document/KorvalisDoc.h"
#include "document/PieceMap.h"

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;

// Builds a glass that differs from a default CGlass only in its colour.
CGlass Solid(kit::ColorRef c) {
  CGlass g;
  g.m_color = c;
  return g;
}

// A document holding a drawn pattern at the colouring step, with a fresh id counter.
class PieceDocTest : public testing::Test {
protected:
  // The counter is global, so an id left over from an earlier test would shift every expected id
  // here.
  void SetUp() override { g_nextPieceId = 0; }
  void TearDown() override { g_nextPieceId = 0; }

  // Creates a 24-bit picture and whitens every pixel, so later outlines are the only black in it.
  void Draw(int w, int h) {
    ASSERT_EQ(doc.m_colored.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(x, y, kWhite);
  }
  void Put(int x, int y, kit::ColorRef c) {
    doc.m_colored.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  // Draws the outline only, with both corners inclusive; the region inside is (l+1..r-1) by
  // (t+1..b-1).
  void Rect(int l, int t, int r, int b) {
    for (int x = l; x <= r; ++x) Put(x, t, kBlack), Put(x, b, kBlack);
    for (int y = t; y <= b; ++y) Put(l, y, kBlack), Put(r, y, kBlack);
  }
  // Shifting out the low byte leaves the piece id, so a pixel carrying only grey reads as id 0.
  int IdAt(int x, int y) const {
    return static_cast<int>(doc.m_pieceMap.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) >> 8);
  }
  // Copies the whole pixel buffer, so a test can compare map or picture byte for byte before and
  // after a refused fill.
  std::vector<std::uint8_t> Bytes(const CRasterImage& img) const {
    return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
  }

  CKorvalisDoc doc;
};

TEST_F(PieceDocTest, BuildPieceMapHoldsGreyAndNoIds) {
  Draw(4, 3);
  // Pixels away from the outline keep their grey in the map.
  Put(1, 1, kit::MakeColorRef(30, 60, 91));  // grey 60
  // Plants a stale record and a non-zero counter to show that BuildPieceMap touches neither.
  doc.m_pieces[5].pixelCount = 99;
  g_nextPieceId = 5;
  doc.BuildPieceMap();
  ASSERT_TRUE(doc.m_pieceMap.IsValid());
  EXPECT_EQ(doc.m_pieceMap.m_width, 4u);
  EXPECT_EQ(doc.m_pieceMap.m_height, 3u);
  EXPECT_EQ(doc.m_pieceMap.GetPixel24(1, 1), 60u);
  // White maps to 255.
  EXPECT_EQ(doc.m_pieceMap.GetPixel24(3, 2), 255u);
  // Records and the counter are left alone.
  EXPECT_EQ(doc.m_pieces.size(), 1u);
  EXPECT_EQ(g_nextPieceId, 5);
}

TEST_F(PieceDocTest, BuildPieceMapWithoutAPictureLeavesNoMap) {
  Draw(2, 2);
  doc.BuildPieceMap();
  ASSERT_TRUE(doc.m_pieceMap.IsValid());
  // With the coloured picture freed, rebuilding must drop the old map rather than keep it; a fill
  // then has nothing to work on.
  doc.m_colored.Free();
  doc.BuildPieceMap();
  EXPECT_FALSE(doc.m_pieceMap.IsValid());
  CGlass g = Solid(0x0000FF);
  EXPECT_FALSE(doc.FillPiece({0, 0}, g, 32));
  EXPECT_EQ(g_nextPieceId, 0);
}

TEST_F(PieceDocTest, FillMakesARecordWithBoundsLabelAndNumber) {
  Draw(20, 12);
  // The interior runs over x 3..16 and y 2..9, which gives 14 by 8 = 112 pixels.
  Rect(2, 1, 17, 10);
  doc.BuildPieceMap();
  CGlass glass = Solid(kit::MakeColorRef(200, 10, 10));
  ASSERT_TRUE(doc.FillPiece({5, 5}, glass, 32));
  // FillPiece takes the glass by reference and loads its texture into the caller's object.
  EXPECT_TRUE(glass.m_texture.IsValid());  // the caller's glass gained its texture
  EXPECT_EQ(g_nextPieceId, 1);
  ASSERT_EQ(doc.m_pieces.count(1), 1u);
  const PieceRecord& r = doc.m_pieces[1];
  EXPECT_EQ(r.pixelCount, 14 * 8);
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 16);
  EXPECT_EQ(r.bottom, 9);
  // With no thin sides to peel, the label sits at the box centre: (3+16)/2 = 9 and (2+9)/2 = 5 in
  // integer division.
  EXPECT_EQ(r.labelX, 9);
  EXPECT_EQ(r.labelY, 5);
  EXPECT_EQ(r.number, 1);
  // Equality holds although only the caller's glass has a texture, so the comparison does not
  // depend on it.
  EXPECT_TRUE(r.glass == glass);
  // The stored copy has no texture; copying a glass leaves its texture behind, as
  // DefaultsAndCopies also checks.
  EXPECT_FALSE(r.glass.m_texture.IsValid());
  EXPECT_EQ(doc.m_colored.GetPixel24(5, 5), kit::MakeColorRef(200, 10, 10));
  EXPECT_EQ(doc.m_colored.GetPixel24(0, 0), kWhite);
  // (16, 9) is the bottom-right inner corner; (17, 9) is on the outline and keeps id 0.
  EXPECT_EQ(IdAt(16, 9), 1);
  EXPECT_EQ(IdAt(17, 9), 0);
}

TEST_F(PieceDocTest, ClickOnALineOrOutsideChangesNothing) {
  Draw(10, 10);
  Rect(0, 0, 9, 9);
  // A dark grey counts as line, so clicking it must fail just as clicking black does.
  Put(4, 4, kit::MakeColorRef(31, 31, 31));  // grey 31: a line in the map
  doc.BuildPieceMap();
  g_nextPieceId = 7;
  const auto map = Bytes(doc.m_pieceMap);
  const auto colored = Bytes(doc.m_colored);
  CGlass g = Solid(0xFF);
  // Covers a black pixel, the grey line pixel, and points off each side of the 10×10 picture,
  // including ones exactly at width and height.
  for (kit::KitPoint p : {kit::KitPoint{0, 0}, kit::KitPoint{4, 4}, kit::KitPoint{-1, 5}, kit::KitPoint{5, 10},
                          kit::KitPoint{10, 5}, kit::KitPoint{5, -3}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_FALSE(doc.FillPiece(p, g, 32));
  }
  EXPECT_EQ(g_nextPieceId, 7);
  EXPECT_TRUE(doc.m_pieces.empty());
  EXPECT_EQ(Bytes(doc.m_pieceMap), map);
  EXPECT_EQ(Bytes(doc.m_colored), colored);
}

TEST_F(PieceDocTest, MapOfAnotherSizeIsRefused) {
  Draw(10, 10);
  doc.BuildPieceMap();
  // Recreating the picture at 12 wide leaves the 10-wide map mismatched, and the fill must refuse
  // rather than index past it.
  ASSERT_EQ(doc.m_colored.Create(12, 10, 24), 0);
  CGlass g = Solid(0xFF);
  EXPECT_FALSE(doc.FillPiece({1, 1}, g, 32));
  EXPECT_EQ(g_nextPieceId, 0);
}

// Regions of 10 pixels are specks: they join the lines and their id is handed out again.
TEST_F(PieceDocTest, TenPixelsAreASpeckElevenAPiece) {
  Draw(20, 6);
  // Row y=1 between x=1 and x=10 is enclosed: a 10-pixel region.
  Rect(0, 0, 11, 2);   // inner row x 1..10: 10 pixels
  Rect(12, 0, 19, 3);  // inner 6 x 2 = 12 pixels... made 11 below
  // Blackens one of the 6×2 inner pixels, which leaves 11.
  Put(18, 2, kBlack);
  doc.BuildPieceMap();
  g_nextPieceId = 41;
  CGlass g = Solid(kit::MakeColorRef(0, 200, 0));
  // The speck is refused and the counter falls back to 41; the id it briefly took is reused for
  // the next real piece.
  EXPECT_FALSE(doc.FillPiece({5, 1}, g, 32));
  EXPECT_EQ(g_nextPieceId, 41);
  EXPECT_TRUE(doc.m_pieces.empty());
  for (int x = 1; x <= 10; ++x) {
    // The speck's pixels become line in both images: grey 0 in the map and black in the picture.
    EXPECT_EQ(doc.m_pieceMap.GetPixel24(static_cast<unsigned>(x), 1), 0u);
    EXPECT_EQ(doc.m_colored.GetPixel24(static_cast<unsigned>(x), 1), kBlack);
  }
  // Now a line: clicking the speck again does nothing.
  EXPECT_FALSE(doc.FillPiece({5, 1}, g, 32));
  // Gets id 42, the same id the speck gave back.
  EXPECT_TRUE(doc.FillPiece({13, 1}, g, 32));
  EXPECT_EQ(doc.m_pieces.at(42).pixelCount, 11);
  EXPECT_EQ(g_nextPieceId, 42);
}

TEST_F(PieceDocTest, RefillGivesTheWholePieceANewIdAndRecord) {
  Draw(12, 12);
  // The second outline splits the square at x=6: the left interior is x 1..5 and the right is x
  // 7..10, both over y 1..10.
  Rect(0, 0, 11, 11);
  Rect(0, 0, 6, 11);
  doc.BuildPieceMap();
  CGlass red = Solid(0x0000FF), blue = Solid(0xFF0000);
  ASSERT_TRUE(doc.FillPiece({2, 2}, red, 32));
  ASSERT_TRUE(doc.FillPiece({8, 2}, red, 32));
  ASSERT_EQ(doc.m_pieces.size(), 2u);
  // The click is on the already filled left piece; refilling gives the whole piece id 3 and
  // removes record 1, so the record count stays at 2.
  ASSERT_TRUE(doc.FillPiece({3, 9}, blue, 32));
  EXPECT_EQ(doc.m_pieces.size(), 2u);
  EXPECT_EQ(doc.m_pieces.count(1), 0u);
  ASSERT_EQ(doc.m_pieces.count(3), 1u);
  // The whole left piece is 5 columns by 10 rows.
  EXPECT_EQ(doc.m_pieces[3].pixelCount, 5 * 10);
  EXPECT_TRUE(doc.m_pieces[3].glass == blue);
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 5; ++x) {
      ASSERT_EQ(IdAt(x, y), 3);
      // Every pixel of the piece is repainted, not only those near the click.
      ASSERT_EQ(doc.m_colored.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)), 0xFF0000u);
    }
}

TEST_F(PieceDocTest, PieceAtThePictureBorder) {
  Draw(9, 7);
  // No outline is drawn, so the picture edge closes both pieces; the pieces lie at x 0..3 and x
  // 5..8.
  for (int y = 0; y < 7; ++y) Put(4, y, kBlack);
  doc.BuildPieceMap();
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({0, 0}, g, 32));
  const PieceRecord& r = doc.m_pieces[1];
  // The flood reaches column 0 and row 6 without stepping outside the picture.
  EXPECT_EQ(r.pixelCount, 4 * 7);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 6);
  ASSERT_TRUE(doc.FillPiece({8, 6}, g, 32));
  EXPECT_EQ(doc.m_pieces[2].left, 5);
  EXPECT_EQ(doc.m_pieces[2].right, 8);
}

TEST_F(PieceDocTest, ThinPieceGetsTheCentreOfItsBox) {
  Draw(30, 5);
  // Lines at rows 0, 2 and 4 enclose two one-pixel-high strips. The extra black at x 0 and x 29 on
  // row 3 shortens the lower strip to x 1..28.
  for (int x = 0; x < 30; ++x) Put(x, 0, kBlack), Put(x, 2, kBlack), Put(x, 4, kBlack);
  Put(0, 3, kBlack);
  Put(29, 3, kBlack);
  doc.BuildPieceMap();
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({10, 1}, g, 32));  // one pixel high, 30 wide
  // Both strips centre at x 14: (0+29)/2 and (1+28)/2 both give 14 in integer division.
  EXPECT_EQ(doc.m_pieces[1].labelX, 14);
  EXPECT_EQ(doc.m_pieces[1].labelY, 1);
  ASSERT_TRUE(doc.FillPiece({10, 3}, g, 32));  // 28 wide
  EXPECT_EQ(doc.m_pieces[2].labelX, 14);
  EXPECT_EQ(doc.m_pieces[2].labelY, 3);
}

// An L-shaped piece: the label moves into the solid foot, away from the thin arm.
TEST_F(PieceDocTest, LabelPointPeelsTheThinSides) {
  // The vertical line at x=5 and the horizontal line at y=29 split the inside. An arm at x 1..4
  // runs down into a foot at rows 30..38, and a separate block sits at the upper right.
  Draw(40, 40);
  Rect(0, 0, 39, 39);
  // A thin vertical arm (x 1..4) down to a wide foot (rows 30..38).
  for (int y = 1; y < 30; ++y) Put(5, y, kBlack);
  for (int x = 5; x < 39; ++x) Put(x, 29, kBlack);
  doc.BuildPieceMap();
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({2, 2}, g, 32));
  const PieceRecord& r = doc.m_pieces[1];
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 38);
  EXPECT_EQ(r.bottom, 38);
  // The box centre, (19, 19), lies in the other region. The label must instead land in the foot
  // and on a pixel of this piece.
  EXPECT_GE(r.labelY, 30);
  EXPECT_EQ(IdAt(r.labelX, r.labelY), 1);
  // The same peeling by hand: the result is the point the record holds.
  EXPECT_EQ(doc.ComputeLabelPoint(1, r.left, r.top, r.right, r.bottom), (kit::KitPoint{r.labelX, r.labelY}));
  // Boxes of one or two pixels across: the centre at once.
  EXPECT_EQ(doc.ComputeLabelPoint(1, 10, 3, 11, 30), (kit::KitPoint{10, 16}));
  // A box one pixel high gives (4+30)/2 = 17 on row 7.
  EXPECT_EQ(doc.ComputeLabelPoint(1, 4, 7, 30, 7), (kit::KitPoint{17, 7}));
}

TEST_F(PieceDocTest, IdsBeyondTheMapsRangeAreRefused) {
  Draw(10, 10);
  Rect(0, 0, 9, 9);
  doc.BuildPieceMap();
  // With the counter one short of the top, this fill gets the largest id the map can hold.
  g_nextPieceId = kMaxPieceId - 1;
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({3, 3}, g, 32));
  EXPECT_EQ(g_nextPieceId, kMaxPieceId);
  EXPECT_EQ(IdAt(3, 3), kMaxPieceId);
  const auto map = Bytes(doc.m_pieceMap);
  const auto colored = Bytes(doc.m_colored);
  CGlass other = Solid(0xFF0000);
  // A refill would need an id past kMaxPieceId, so it is refused. The record, the map and the
  // picture all stay exactly as they were.
  EXPECT_FALSE(doc.FillPiece({3, 3}, other, 32));
  EXPECT_EQ(g_nextPieceId, kMaxPieceId);
  ASSERT_EQ(doc.m_pieces.count(kMaxPieceId), 1u);
  EXPECT_TRUE(doc.m_pieces[kMaxPieceId].glass == g);
  EXPECT_EQ(Bytes(doc.m_pieceMap), map);
  EXPECT_EQ(Bytes(doc.m_colored), colored);
}

// A map from a file may carry ids past the counter: refilling such a region must end, with an
// id the map has not used.
TEST_F(PieceDocTest, RegionWithAnIdPastTheCounterIsRefilledWithAFreshId) {
  Draw(10, 10);
  Rect(0, 0, 9, 9);
  doc.BuildPieceMap();
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 8; ++x) SetPieceIdAt(doc.m_pieceMap.GetBits() + y * doc.m_pieceMap.GetRowBytes() + 3 * x, 1);
  g_nextPieceId = 0;
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({4, 4}, g, 32));
  // Id 1 is the region's own id and cannot mark the refill, so the fill moves on to 2.
  EXPECT_EQ(g_nextPieceId, 2);
  EXPECT_EQ(IdAt(4, 4), 2);
  EXPECT_EQ(doc.m_pieces.at(2).pixelCount, 64);
  // An id at the top of the range cannot be followed: refused, nothing changes.
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 8; ++x)
      SetPieceIdAt(doc.m_pieceMap.GetBits() + y * doc.m_pieceMap.GetRowBytes() + 3 * x, kMaxPieceId);
  // Every id above kMaxPieceId is out of range, so no fresh id can be found.
  EXPECT_FALSE(doc.FillPiece({4, 4}, g, 32));
  EXPECT_EQ(g_nextPieceId, 2);
  EXPECT_EQ(IdAt(4, 4), kMaxPieceId);
}

TEST_F(PieceDocTest, FirstFillAfterResetIsIdOne) {
  Draw(10, 10);
  doc.BuildPieceMap();
  g_nextPieceId = 0;
  CGlass g = Solid(0x00FF00);
  ASSERT_TRUE(doc.FillPiece({3, 3}, g, 32));
  // m_pieces is keyed by id, so begin() holds the lowest; the counter is incremented before use.
  EXPECT_EQ(doc.m_pieces.begin()->first, 1);
}

// Only the glass and the label point matter to numbering; every other field keeps its default.
PieceRecord At(int x, int y, const CGlass& g) {
  PieceRecord r;
  r.glass = g;
  r.labelX = x;
  r.labelY = y;
  return r;
}

TEST_F(PieceDocTest, NumberingGoesByGlassGroupsInReadingOrder) {
  const CGlass a = Solid(0x0000FF), b = Solid(0x00FF00);
  // Piece 3 comes first in reading order, at row 10. Its glass group follows it, so piece 1 is
  // numbered next, and then piece 2 starts the group for b.
  doc.m_pieces[1] = At(5, 90, a);
  doc.m_pieces[2] = At(0, 20, b);
  doc.m_pieces[3] = At(50, 10, a);
  doc.NumberPieces();
  EXPECT_EQ(doc.m_pieces[3].number, 1);
  EXPECT_EQ(doc.m_pieces[1].number, 2);
  EXPECT_EQ(doc.m_pieces[2].number, 3);
  // Equal label points: the lower id first.
  doc.m_pieces.clear();
  doc.m_pieces[9] = At(4, 4, a);
  doc.m_pieces[8] = At(4, 4, a);
  doc.NumberPieces();
  EXPECT_EQ(doc.m_pieces[8].number, 1);
  EXPECT_EQ(doc.m_pieces[9].number, 2);
}

// The grouped numbering against the record-by-record search, on many random records with
// few distinct glasses and many ties.
TEST_F(PieceDocTest, NumberingMatchesTheStepwiseSearch) {
  // A fixed seed makes every round repeatable.
  std::mt19937 rng(77);
  std::vector<CGlass> glasses;
  // Mixes type, colour, streak and file so that glasses equal in one field still differ in
  // another.
  for (int t : {0, 1, 2, 3, 6, 7}) {
    for (int c = 0; c < 3; ++c) {
      CGlass g;
      g.m_type = t;
      g.m_color = static_cast<kit::ColorRef>(c * 0x40);
      g.m_streak = static_cast<kit::ColorRef>((c % 2) * 0x10);
      g.m_file = (c == 2) ? "B.png" : "A.png";
      glasses.push_back(g);
    }
  }
  for (int round = 0; round < 20; ++round) {
    doc.m_pieces.clear();
    // Ids are drawn from 1..2000 and repeats overwrite, so a round may hold fewer than n records.
    const int n = 1 + static_cast<int>(rng() % 300);
    for (int i = 0; i < n; ++i) {
      const int id = 1 + static_cast<int>(rng() % 2000);
      // Label points in a 10×10 grid give many equal positions, which exercises the id tie-break.
      doc.m_pieces[id] =
          At(static_cast<int>(rng() % 10), static_cast<int>(rng() % 10), glasses[rng() % glasses.size()]);
    }
    // Stepwise, as the numbering is described.
    for (auto& [id, r] : doc.m_pieces) r.numbered = false;
    std::vector<std::pair<int, int>> want;
    int next = 1;
    const CGlass* previous = nullptr;
    // Each pass asks for the next unnumbered record with the previous record's glass. When none is
    // left, previous is cleared to start a new group, and the loop ends when even a null previous
    // finds nothing.
    for (;;) {
      PieceRecord* r = doc.FindNextPieceToNumber(previous);
      if (r) {
        r->numbered = true;
        previous = &r->glass;
        // The search returns a record pointer, so the id is found by matching addresses in the
        // map.
        for (auto& [id, rec] : doc.m_pieces)
          if (&rec == r) want.emplace_back(id, next++);
      } else if (previous) {
        previous = nullptr;
      } else {
        break;
      }
    }
    doc.NumberPieces();
    ASSERT_EQ(want.size(), doc.m_pieces.size());
    for (const auto& [id, number] : want) {
      // NumberPieces must give each id the number the stepwise search gave it, and mark the record
      // numbered.
      ASSERT_EQ(doc.m_pieces[id].number, number) << "round " << round << " id " << id;
      ASSERT_TRUE(doc.m_pieces[id].numbered);
    }
  }
}

TEST(PieceRecord, DefaultsAndCopies) {
  PieceMap pieces;
  // operator[] default-constructs the record.
  PieceRecord& fresh = pieces[12];
  EXPECT_EQ(fresh.number, -1);
  EXPECT_EQ(fresh.pixelCount, 0);
  EXPECT_EQ(fresh.left, 0);
  EXPECT_EQ(fresh.bottom, 0);
  EXPECT_EQ(fresh.labelX, 0);
  EXPECT_EQ(fresh.labelY, 0);
  EXPECT_FALSE(fresh.numbered);
  // This is the text a default glass formats to.
  EXPECT_EQ(fresh.glass.Format(), "0,000000,FFFFFF,");

  PieceRecord r;
  r.glass.m_color = 0x123456;
  r.glass.LoadTexture();
  ASSERT_TRUE(r.glass.m_texture.IsValid());
  r.pixelCount = 3;
  r.right = 9;
  r.number = 4;
  r.numbered = true;
  const PieceRecord copy = r;
  // Copy construction drops the loaded texture but keeps every other field.
  EXPECT_FALSE(copy.glass.m_texture.IsValid());
  EXPECT_EQ(copy.glass.m_color, 0x123456u);
  EXPECT_EQ(copy.right, 9);
  EXPECT_EQ(copy.number, 4);
  EXPECT_TRUE(copy.numbered);
  // MakePiecePair also yields a record without the texture.
  const auto pair = MakePiecePair(5, r);
  EXPECT_EQ(pair.first, 5);
  EXPECT_FALSE(pair.second.glass.m_texture.IsValid());
  EXPECT_EQ(pair.second.pixelCount, 3);
}

TEST(FloatRect, Extend) {
  FloatRect box;
  // A default box is empty until its first point.
  EXPECT_TRUE(box.IsEmpty());
  box.Extend(5, 6, 0);
  EXPECT_FALSE(box.IsEmpty());
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.top, 6);
  EXPECT_EQ(box.bottom, 6);
  // Each later point widens only the side it lies beyond: 2 moves left, 9 moves bottom, 7 moves
  // right and 1 moves top.
  box.Extend(2, 9, 0);
  box.Extend(7, 1, 0);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 7);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.bottom, 9);

  // With a margin: a first point is widened on every side; later points move one side.
  FloatRect m;
  m.Extend(10, 10, 2);
  EXPECT_EQ(m.left, 8);
  EXPECT_EQ(m.right, 12);
  EXPECT_EQ(m.top, 8);
  EXPECT_EQ(m.bottom, 12);
  // 11-2 = 9 is not left of 8, so left stays; 11+2 = 13 passes 12, so right moves.
  m.Extend(11, 10, 2);  // 9 < 8? no; 13 > 12: right moves
  EXPECT_EQ(m.left, 8);
  EXPECT_EQ(m.right, 13);
  // Only one side per axis moves, even when the point would push both out.
  FloatRect wide;
  wide.Extend(0, 0, 0);
  // On each axis the low side is tested first. 0-5 = -5 moves left and top, and right and bottom
  // are then left untouched even though 0+5 passes them.
  wide.Extend(0, 0, 5);
  EXPECT_EQ(wide.left, -5);
  EXPECT_EQ(wide.right, 0);
  EXPECT_EQ(wide.top, -5);
  EXPECT_EQ(wide.bottom, 0);
}

}  // namespace
