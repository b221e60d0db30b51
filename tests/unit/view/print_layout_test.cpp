// Page geometry of tiled prints: counts, orientation, alignment, shares, line width and
// piece-number placement, all without a printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "view/PrintLayout.h"

namespace view {
namespace {

// A printable area of exactly 8 x 10.5 inches at 600 dpi.
PageGeometry Letter600() { return {4800, 6300, 600, 600}; }
PageGeometry Landscape600() { return {6300, 4800, 600, 600}; }

PrintPattern Single(float w, float h) {
  PrintPattern p;
  p.width = w;
  p.height = h;
  return p;
}

PrintPattern Grid(float w, float h, int across, int down, float sx, float sy) {
  PrintPattern p = Single(w, h);
  p.repeat = true;
  p.across = across;
  p.down = down;
  p.spacingX = sx;
  p.spacingY = sy;
  return p;
}

TEST(PrintPages, SevenAndAHalfByTenFitsOnePortraitPage) {
  const PrintPattern p = Single(7.5f, 10.0f);
  const int portrait = CountPrintPages(p, Letter600());
  const int landscape = CountPrintPages(p, Landscape600());
  EXPECT_EQ(portrait, 1);
  EXPECT_EQ(landscape, 2);  // ceil(7.5 / 10.5) x ceil(10 / 8)
  EXPECT_EQ(ChooseOrientation(0, portrait, landscape), PageOrientation::Portrait);
}

TEST(PrintPages, LetterPaperWithQuarterInchMarginsIsEightByTenAndAHalf) {
  const PaperSpec letter;  // 215.9 x 279.4 mm, 6.35 mm margins
  const PageGeometry g = MakePageGeometry(letter, PageOrientation::Portrait, 600, 600);
  EXPECT_EQ(g.horzRes, 4800);
  EXPECT_EQ(g.vertRes, 6300);
  const PageGeometry l = MakePageGeometry(letter, PageOrientation::Landscape, 300, 300);
  EXPECT_EQ(l.horzRes, 3150);
  EXPECT_EQ(l.vertRes, 2400);
  EXPECT_EQ(PrintableOrigin(letter, PageOrientation::Portrait, 600, 600), (kit::KitPoint{150, 150}));
  PaperSpec noRoom = letter;
  noRoom.marginLeftMm = noRoom.marginRightMm = 200;
  EXPECT_FALSE(MakePageGeometry(noRoom, PageOrientation::Portrait, 600, 600).IsValid());
  EXPECT_FALSE(MakePageGeometry(letter, PageOrientation::Portrait, 0, 600).IsValid());
}

TEST(PrintPages, OrientationChoiceTable) {
  struct Case {
    int setting;
    unsigned portrait, landscape;
    PageOrientation expected;
  } cases[] = {
      {0, 1, 2, PageOrientation::Portrait},
      {0, 4, 2, PageOrientation::Landscape},
      {0, 3, 3, PageOrientation::Portrait},  // a tie stays portrait
      // A failed count is 0 and must not look like "fewest pages".
      {0, 4, 0, PageOrientation::Portrait},
      {0, 0, 4, PageOrientation::Landscape},
      {0, 0, 0, PageOrientation::Portrait},
      {1, 9, 1, PageOrientation::Portrait},
      {2, 1, 9, PageOrientation::Landscape},
      {2, 1, 0, PageOrientation::Landscape},
      {7, 4, 2, PageOrientation::Landscape},  // an unknown setting is automatic
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseOrientation(c.setting, c.portrait, c.landscape), c.expected)
        << c.setting << " " << c.portrait << " " << c.landscape;
}

TEST(PrintPages, UnusableGeometryCountsZeroWithoutDividing) {
  const PrintPattern p = Single(7.5f, 10.0f);
  for (PageGeometry g : {PageGeometry{0, 6300, 600, 600}, PageGeometry{4800, 0, 600, 600},
                         PageGeometry{4800, 6300, 0, 600}, PageGeometry{4800, 6300, 600, -1}, PageGeometry{}}) {
    EXPECT_EQ(CountPrintPages(p, g), 0);
    const SheetLayout l = LayoutSheet(p, g, 1, 1);
    EXPECT_EQ(l.grid.cols, 0);
    EXPECT_TRUE(PageShares(p, g, l, 1, 100, 100).empty());
  }
  EXPECT_EQ(CountPrintPages(Single(0.0f, 10.0f), Letter600()), 0);
  // Sizes beyond any paper saturate instead of overflowing.
  EXPECT_EQ(CountPrintPages(Grid(1e6f, 1e6f, 10000, 10000, 1.0f, 1.0f), Letter600()), 2147483647);
}

// A pattern file may hold any finite size: nothing prints at 0, and the largest float
// counts a saturated number of pages and lays its sheets out without overflow (a page then
// holds less than a pixel of the picture, so it gets no share).
TEST(PrintPages, ZeroAndHugeSizesCountSoundly) {
  EXPECT_EQ(CountPrintPages(Single(0.0f, 5.0f), Letter600()), 0);
  EXPECT_EQ(CountPrintPages(Single(0.0f, 0.0f), Letter600()), 0);
  const float big = std::numeric_limits<float>::max();
  for (const PrintPattern& p : {Single(big, big), Single(big, 1.0f), Grid(big, big, 10000, 10000, big, big)}) {
    const int pages = CountPrintPages(p, Letter600());
    EXPECT_EQ(pages, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(NeedsSheetQuestion(pages));
    const SheetLayout l = LayoutSheet(p, Letter600(), 1, 1);
    for (int page : {1, 2, pages}) {
      for (const PageShare& s : PageShares(p, Letter600(), l, page, 1000, 1000)) {
        EXPECT_GE(s.source.left, 0);
        EXPECT_LE(s.source.right, 1000);
      }
    }
  }
}

TEST(PrintPages, RepetitionsAddCopiesAndSpacing) {
  const PrintPattern three = Grid(2.0f, 3.0f, 3, 2, 1.0f, 0.5f);
  const PrintExtent e = PrintedExtent(three);
  EXPECT_FLOAT_EQ(e.width, 8.0f);
  EXPECT_FLOAT_EQ(e.height, 6.5f);
  EXPECT_EQ(CountPrintPages(three, Letter600()), 1);  // exactly one page wide
  // Repetition settings are ignored while repetition is off.
  PrintPattern off = three;
  off.repeat = false;
  EXPECT_FLOAT_EQ(PrintedExtent(off).width, 2.0f);
  EXPECT_EQ(off.CopiesAcross(), 1);
  // Four across need 11 inches: two columns of pages.
  EXPECT_EQ(CountPrintPages(Grid(2.0f, 3.0f, 4, 2, 1.0f, 0.5f), Letter600()), 2);
}

TEST(PrintPages, ManySheetsAsk) {
  EXPECT_FALSE(NeedsSheetQuestion(50));
  EXPECT_TRUE(NeedsSheetQuestion(51));
  EXPECT_TRUE(NeedsSheetQuestion(CountPrintPages(Grid(10.0f, 10.0f, 10, 10, 1.0f, 1.0f), Letter600())));
}

TEST(PrintAlignment, OnePageOffsets) {
  const PrintPattern p = Single(7.5f, 10.0f);
  struct Case {
    int h, v;
    double offX, offY;
  } cases[] = {{1, 1, 0.25, 0.25}, {0, 0, 0.0, 0.0}, {2, 2, 0.5, 0.5}, {2, 0, 0.5, 0.0}, {5, -3, 0.25, 0.25}};
  for (const Case& c : cases) {
    const SheetLayout l = LayoutSheet(p, Letter600(), c.h, c.v);
    EXPECT_NEAR(l.offX, c.offX, 1e-9);
    EXPECT_NEAR(l.offY, c.offY, 1e-9);
    const auto shares = PageShares(p, Letter600(), l, 1, 750, 1000);
    ASSERT_EQ(shares.size(), 1u);
    // The pattern sits at the offset, at its true size in device pixels, except that the
    // page's last device column and row stay blank: flush against them, the pattern loses
    // its last pixel there.
    const int left = static_cast<int>(c.offX * 600), top = static_cast<int>(c.offY * 600);
    const int right = std::min(left + 4500, 4799), bottom = std::min(top + 6000, 6299);
    EXPECT_EQ(shares[0].target, (kit::KitRect{left, top, right, bottom}));
    const int srcRight = (right - left) / 6, srcBottom = (bottom - top) / 6;
    EXPECT_EQ(shares[0].source, (kit::KitRect{0, 0, srcRight, srcBottom}));
    EXPECT_EQ(shares[0].temporary, (TemporarySize(srcRight, srcBottom)));
  }
}

TEST(PrintSheet, PagesRunAcrossThenDownAndLeaveTheirLastColumnBlank) {
  // 12 x 20 inches on 8 x 10.5: two columns, two rows.
  const PrintPattern p = Single(12.0f, 20.0f);
  const PageGeometry g = Letter600();
  const SheetLayout l = LayoutSheet(p, g, 0, 0);
  ASSERT_EQ(CountPrintPages(p, g), 4);
  EXPECT_EQ(PageRect(l, g, 1), (SheetRect{0, 0, 4799, 6299}));
  EXPECT_EQ(PageRect(l, g, 2), (SheetRect{4800, 0, 9599, 6299}));
  EXPECT_EQ(PageRect(l, g, 3), (SheetRect{0, 6300, 4799, 12599}));
  // The first page's share stops one column short of the page's width; the second starts
  // at the page's first column with what follows the first page's share, one device
  // column (4799) being on neither.
  const auto first = PageShares(p, g, l, 1, 1200, 2000);
  const auto second = PageShares(p, g, l, 2, 1200, 2000);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].target, (kit::KitRect{0, 0, 4799, 6299}));
  EXPECT_EQ(second[0].target, (kit::KitRect{0, 0, 2400, 6299}));
  // 100 source pixels per inch: the first page shows source columns 0..798, the second
  // 800..1199 (the blank device column hides source column 799).
  EXPECT_EQ(first[0].source, (kit::KitRect{0, 0, 799, 1049}));
  EXPECT_EQ(second[0].source, (kit::KitRect{800, 0, 1200, 1049}));
  EXPECT_EQ(second[0].temporary, (kit::KitSize{381, 1000}));
}

TEST(PrintSheet, ExactlyOnePageWideKeepsTheLastDeviceColumnEmpty) {
  const PrintPattern p = Single(8.0f, 10.5f);
  const auto shares = PageShares(p, Letter600(), LayoutSheet(p, Letter600(), 1, 1), 1, 800, 1050);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].target, (kit::KitRect{0, 0, 4799, 6299}));
}

TEST(PrintSheet, RepeatedCopiesWithSpacing) {
  // Three 2-inch copies with 1 inch between them: 8 inches, one page wide, left aligned.
  const PrintPattern p = Grid(2.0f, 2.0f, 3, 1, 1.0f, 0.0f);
  const PageGeometry g = Letter600();
  const SheetLayout l = LayoutSheet(p, g, 0, 0);
  const auto shares = PageShares(p, g, l, 1, 200, 200);
  ASSERT_EQ(shares.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(shares[c].col, c);
    EXPECT_EQ(shares[c].target.left, 1800 * c);
    // The last copy ends on the page's blank last column.
    EXPECT_EQ(shares[c].target.right, c < 2 ? 1800 * c + 1200 : 4799);
    EXPECT_EQ(shares[c].source, (kit::KitRect{0, 0, c < 2 ? 200 : 199, 200}));
  }
}

// Visiting only the copies whose range can meet a page gives exactly the shares of
// visiting every copy.
TEST(PrintSheet, OnlyCopiesMeetingThePageAreVisitedWithTheSameResult) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> size(0.3f, 4.0f), gap(0.0f, 1.5f);
  for (int trial = 0; trial < 40; ++trial) {
    const PrintPattern p = Grid(size(rng), size(rng), 1 + static_cast<int>(rng() % 12),
                                1 + static_cast<int>(rng() % 12), gap(rng), gap(rng));
    const PageGeometry g = trial % 2 ? Letter600() : PageGeometry{2400, 3150, 300, 300};
    const SheetLayout l = LayoutSheet(p, g, static_cast<int>(rng() % 3), static_cast<int>(rng() % 3));
    const int pages = CountPrintPages(p, g);
    for (int page = 1; page <= pages; ++page) {
      const auto fast = PageShares(p, g, l, page, 300, 400);
      const SheetRect P = PageRect(l, g, page);
      size_t expected = 0;
      for (int r = 0; r < p.down; ++r)
        for (int c = 0; c < p.across; ++c)
          if (!Intersect(TileRect(p, g, l, r, c), P).IsEmpty()) ++expected;
      ASSERT_LE(fast.size(), expected);
      ASSERT_GE(fast.size() + 2 * (p.across + p.down), expected);  // only empty sources may drop
      for (const PageShare& s : fast) EXPECT_FALSE(Intersect(s.tile, P).IsEmpty());
    }
  }
  // A huge grid: a page sees a handful of copies, found without walking the grid.
  const PrintPattern huge = Grid(1.0f, 1.0f, 10000, 10000, 0.5f, 0.5f);
  const SheetLayout l = LayoutSheet(huge, Letter600(), 1, 1);
  const CopyRange r = CopiesMeetingPage(huge, Letter600(), l, PageRect(l, Letter600(), 12345));
  EXPECT_LE(r.lastCol - r.firstCol, 10);
  EXPECT_LE(r.lastRow - r.firstRow, 12);
  EXPECT_FALSE(PageShares(huge, Letter600(), l, 12345, 100, 100).empty());
}

TEST(PrintShares, TemporaryHasALongerSideOfAThousand) {
  EXPECT_EQ(TemporarySize(2000, 1000), (kit::KitSize{1000, 500}));
  EXPECT_EQ(TemporarySize(333, 999), (kit::KitSize{333, 1000}));
  EXPECT_EQ(TemporarySize(10, 10), (kit::KitSize{1000, 1000}));
  EXPECT_EQ(TemporarySize(5000, 4), (kit::KitSize{}));  // a side of 0: skipped
  EXPECT_EQ(TemporarySize(0, 4), (kit::KitSize{}));
}

TEST(PrintLineWidth, EighthInchAtThreeHundredPixelsPerInch) {
  // A 1000 x 1000 temporary on 2000 x 2000 device pixels at 600 dpi: 300 pixels per inch.
  const kit::KitRect d{100, 100, 2100, 2100};
  EXPECT_EQ(ThickenWidthRaw(8, {1000, 1000}, d, Letter600()), 25);  // floor(24.975 + 0.5)
  EXPECT_EQ(ThickenWidth(8, {1000, 1000}, d, Letter600()), 25);
  EXPECT_EQ(ThickenWidth(16, {1000, 1000}, d, Letter600()), 12);  // 12.4875 + 0.5
  EXPECT_EQ(ThickenWidth(0, {1000, 1000}, d, Letter600()), 0);    // hairthin: no thickening
  EXPECT_EQ(ThickenWidth(-1, {1000, 1000}, d, Letter600()), 0);
}

TEST(PrintLineWidth, SliverShareIsBounded) {
  // A whole 1000 x 1000 temporary on 1 x 1 device pixel asks for tens of thousands.
  const kit::KitRect sliver{10, 10, 11, 11};
  EXPECT_GT(ThickenWidthRaw(8, {1000, 1000}, sliver, Letter600()), 40000);
  EXPECT_LE(ThickenWidth(8, {1000, 1000}, sliver, Letter600()), 2002);
  EXPECT_LE(ThickenWidth(8, {1000, 3}, {10, 10, 4000, 11}, Letter600()), 2002);
}

TEST(PrintNumbers, ANumberAcrossAPageEdgeIsShownInPartOnEachPage) {
  // 12 inches wide: two page columns, left aligned; the page edge at 4800 device pixels.
  const PrintPattern p = Single(12.0f, 5.0f);
  const PageGeometry g = Letter600();
  const SheetLayout l = LayoutSheet(p, g, 0, 0);
  const SourceFrame frame{0, 0, 1200, 500};
  // Label at 8 inches = 4800 pixels on the sheet; the text is 40 x 20.
  const auto left = PlaceNumber(800, 100, {40, 20}, p, g, l, frame, 0, 0, PageRect(l, g, 1));
  const auto right = PlaceNumber(800, 100, {40, 20}, p, g, l, frame, 0, 0, PageRect(l, g, 2));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->at, (kit::KitPoint{4780, 590}));
  EXPECT_EQ(left->clip, (kit::KitRect{4780, 590, 4799, 610}));
  EXPECT_EQ(right->at, (kit::KitPoint{-20, 590}));
  EXPECT_EQ(right->clip, (kit::KitRect{0, 590, 20, 610}));
  // A label well inside the first page misses the second.
  EXPECT_FALSE(PlaceNumber(100, 100, {40, 20}, p, g, l, frame, 0, 0, PageRect(l, g, 2)));
}

TEST(PrintNumbers, LabelsFollowTheTrimmedPicture) {
  // The picture's lines span pixels 100..899 of 1000; the print spreads that part over the
  // copy's 10 inches, so a label at pixel 500 (the lines' middle) prints at 5 inches.
  const PrintPattern p = Single(10.0f, 10.0f);
  const PageGeometry g{6000, 6000, 600, 600};
  const SheetLayout l = LayoutSheet(p, g, 0, 0);
  const SourceFrame trimmed{100, 100, 800, 800};
  const auto n = PlaceNumber(500, 500, {0, 0}, p, g, l, trimmed, 0, 0, SheetRect{0, 0, 5999, 5999});
  const auto m = PlaceNumber(500, 500, {2, 2}, p, g, l, trimmed, 0, 0, SheetRect{0, 0, 5999, 5999});
  EXPECT_FALSE(n);  // an empty box shows nothing
  ASSERT_TRUE(m);
  EXPECT_EQ(m->at, (kit::KitPoint{2999, 2999}));
  // A label at a line's edge lands on the copy's edge.
  const auto edge = PlaceNumber(100, 500, {2, 2}, p, g, l, trimmed, 0, 0, SheetRect{0, 0, 5999, 5999});
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->at, (kit::KitPoint{-1, 2999}));
  EXPECT_EQ(edge->clip, (kit::KitRect{0, 2999, 1, 3001}));
  // Untrimmed, the same label sits a tenth of the copy further in.
  const auto whole =
      PlaceNumber(100, 500, {2, 2}, p, g, l, SourceFrame{0, 0, 1000, 1000}, 0, 0, SheetRect{0, 0, 5999, 5999});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->at, (kit::KitPoint{599, 2999}));
}

TEST(PrintTrim, SnapsWithinOnePixelOfTheEdges) {
  EXPECT_EQ(SnapTrim({1, 1, 98, 48}, 100, 50), (kit::KitRect{0, 0, 100, 50}));
  EXPECT_EQ(SnapTrim({2, 3, 96, 46}, 100, 50), (kit::KitRect{2, 3, 97, 47}));
  EXPECT_EQ(SnapTrim({0, 0, 99, 49}, 100, 50), (kit::KitRect{0, 0, 100, 50}));
}

}  // namespace
}  // namespace view
