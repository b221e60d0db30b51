#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imaging/byte_matrix.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"
#include "support/line_pictures.h"
#include "support/reference_thinning.h"

#include "line_test_pictures.h"

namespace {

using namespace linetest;
using kit::MakeColorRef;

// ---- thinning of pictures ----

TEST(ThinLines, FiveWideBarBecomesItsCentreLine) {
  CRasterImage img;
  fixtures::Rgb(img, 40, 15,
                [](unsigned x, unsigned y) { return x >= 5 && x < 35 && y >= 5 && y < 10 ? kBlack : kWhite; });
  ASSERT_EQ(img.ThinLines(), 0);
  int first = -1, last = -1;
  for (unsigned x = 0; x < 40; ++x)
    for (unsigned y = 0; y < 15; ++y) {
      const auto c = img.GetPixel24(x, y);
      ASSERT_TRUE(c == kBlack || c == kWhite);
      if (c == kBlack) {
        EXPECT_EQ(y, 7u) << x;
        if (first < 0) first = static_cast<int>(x);
        last = static_cast<int>(x);
      }
    }
  EXPECT_GT(first, 5);
  EXPECT_LT(last, 34);
  EXPECT_GT(last - first, 20);
}

TEST(ThinLines, GreyAbove128IsPaper) {
  for (auto [c, ink] : {std::pair{MakeColorRef(128, 128, 128), true}, std::pair{MakeColorRef(129, 129, 128), true},
                        std::pair{MakeColorRef(129, 129, 129), false}, std::pair{MakeColorRef(255, 0, 132), false}}) {
    CRasterImage img;
    fixtures::Rgb(img, 30, 12,
                  [c = c](unsigned x, unsigned y) { return x >= 3 && x < 27 && y >= 3 && y < 9 ? c : kWhite; });
    ASSERT_EQ(img.ThinLines(), 0);
    std::size_t black = 0;
    for (unsigned y = 0; y < 12; ++y)
      for (unsigned x = 0; x < 30; ++x) black += img.GetPixel24(x, y) == kBlack;
    EXPECT_EQ(black > 0, ink) << std::hex << c;
  }
}

TEST(ThinLines, PictureResultIsTheMatrixThinningOfItsInk) {
  // A grey, noisy picture: the matrix is ink where grey <= 128, and the picture comes back
  // as the literal chain's result in black and white.
  for (auto [rows, cols] :
       {std::pair{1, 1}, std::pair{1, 70}, std::pair{70, 1}, std::pair{3, 3}, std::pair{217, 301}}) {
    CRasterImage img;
    ScanLikeImage(img, rows, cols, 11);
    ByteMatrix* m = newimage(rows, cols);
    ASSERT_NE(m, nullptr);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        m->rows[y][x] = Grey(img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y))) > 128 ? 255 : 0;
    ASSERT_EQ(thinref::ThinLineMatrix(m), 1);
    ASSERT_EQ(img.ThinLines(), 0);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const std::uint8_t v = m->rows[y][x];
        ASSERT_EQ(img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)), MakeColorRef(v, v, v))
            << rows << "x" << cols << " at " << x << "," << y;
      }
    freeimage(m);
  }
}

TEST(ThinLines, OutOfMemoryReportsFailureAndLeavesThePictureByteForByte) {
  CRasterImage img;
  ScanLikeImage(img, 60, 90, 5);
  const auto before = Bytes(img);
  bool succeeded = false;
  for (long ok = 0; ok < 40 && !succeeded; ++ok) {
    testing::internal::CaptureStderr();
    int rc = -1;
    {
      imaging::ScopedThinningAllocationFailure fail(ok);
      rc = img.ThinLines();
      succeeded = fail.Refused() == 0;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (!succeeded) {
      EXPECT_EQ(rc, 1) << ok;
      EXPECT_EQ(Bytes(img), before) << ok;
      EXPECT_NE(err.find("Out of storage"), std::string::npos) << ok;
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_NE(Bytes(img), before);
    }
  }
  EXPECT_TRUE(succeeded);
}

TEST(ThinLines, EmptyAndAllBlackPictures) {
  CRasterImage empty;
  EXPECT_EQ(empty.ThinLines(), 0);
  CRasterImage black;
  Solid(black, 9, 7, kBlack);
  ASSERT_EQ(black.ThinLines(), 0);
  // A solid block thins to a short line in its middle, nothing on the picture's edge.
  std::size_t ink = 0;
  for (unsigned y = 0; y < 7; ++y)
    for (unsigned x = 0; x < 9; ++x)
      if (black.GetPixel24(x, y) == kBlack) {
        ++ink;
        EXPECT_TRUE(x > 0 && y > 0 && x < 8 && y < 6);
      }
  EXPECT_GT(ink, 0u);
}

// ---- thickening ----

// The literal stack form: collect (x, y) top to bottom, each row right to left; pop the
// last collected, read its colour then, paint its eight neighbours.
void ThickenLiteral(CRasterImage& img, int n, int t) {
  const int passes = n == 1 ? 1 : n / 2;
  const int w = static_cast<int>(img.m_width), h = static_cast<int>(img.m_height);
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<std::pair<int, int>> stack;
    for (int y = 1; y <= h - 2; ++y)
      for (int x = w - 2; x >= 1; --x)
        if (static_cast<int>(Grey(img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)))) <= t)
          stack.push_back({x, y});
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      const auto c = img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y));
      const int dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
      for (int k = 0; k < 8; ++k) img.SetPixel(c, static_cast<unsigned>(x + dx[k]), static_cast<unsigned>(y + dy[k]));
    }
  }
}

TEST(ThickenLines, SinglePixelGrowsByOnePixelPerPass) {
  struct Case {
    int n;
    int half;  // painted block is (2 * half + 1) square
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {0, 0}, {-1, 0}, {-4, 0}};
  for (const auto& c : cases) {
    CRasterImage img;
    Solid(img, 15, 15, kWhite);
    img.SetPixel(kBlack, 7, 7);
    img.ThickenLines(c.n, 64);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 15; ++x) {
        const bool inBlock = std::abs(x - 7) <= c.half && std::abs(y - 7) <= c.half;
        ASSERT_EQ(img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)), inBlock ? kBlack : kWhite)
            << "n " << c.n;
      }
  }
}

TEST(ThickenLines, RingPixelsArePaintedButNeverSpread) {
  CRasterImage img;
  Solid(img, 6, 5, kWhite);
  img.SetPixel(kBlack, 0, 2);  // on the ring: never collected
  img.SetPixel(kBlack, 2, 1);  // inside, next to the top row
  img.ThickenLines(4, 64);
  EXPECT_EQ(Text(img), std::vector<std::string>({"#####.", "#####.", "#####.", "#####.", "......"}));
}

TEST(ThickenLines, DarknessLevelUsesTruncatedGrey) {
  for (auto [c, spreads] : {std::pair{MakeColorRef(64, 64, 66), true}, std::pair{MakeColorRef(64, 65, 66), false},
                            std::pair{MakeColorRef(0, 0, 194), true}}) {
    CRasterImage img;
    Solid(img, 5, 5, kWhite);
    img.SetPixel(c, 2, 2);
    img.ThickenLines(1, 64);
    EXPECT_EQ(img.GetPixel24(1, 1) == c, spreads) << std::hex << c;
  }
}

TEST(ThickenLines, ColourIsReadWhenThePointIsHandled) {
  const kit::ColorRef a = MakeColorRef(200, 0, 0), b = MakeColorRef(0, 0, 190);  // both grey <= 66
  // Side by side: the left point is handled first and paints the right one, which then
  // spreads the left colour.
  CRasterImage img;
  Solid(img, 7, 5, kWhite);
  img.SetPixel(a, 2, 2);
  img.SetPixel(b, 3, 2);
  img.ThickenLines(1, 70);
  for (unsigned y = 1; y <= 3; ++y)
    for (unsigned x = 1; x <= 4; ++x) EXPECT_EQ(img.GetPixel24(x, y), a) << x << "," << y;
  // One above the other: the lower point is handled first.
  CRasterImage tall;
  Solid(tall, 5, 7, kWhite);
  tall.SetPixel(a, 2, 2);
  tall.SetPixel(b, 2, 3);
  tall.ThickenLines(1, 70);
  for (unsigned y = 1; y <= 4; ++y)
    for (unsigned x = 1; x <= 3; ++x) EXPECT_EQ(tall.GetPixel24(x, y), b) << x << "," << y;
}

TEST(ThickenLines, MatchesTheLiteralStackOnLinePictures) {
  // Black lines and lines of one dark blue take the one-colour path; mixed dark colours
  // the per-point path.
  for (int mixed = 0; mixed < 3; ++mixed) {
    for (auto [n, t] : {std::pair{1, 64}, std::pair{3, 64}, std::pair{4, 64}, std::pair{8, 100}, std::pair{5, 255}}) {
      CRasterImage img;
      ScanLikeImage(img, 83, 131, 21);
      img.Threshold(128);
      ASSERT_EQ(img.ThinLines(), 0);
      if (mixed) {
        for (unsigned y = 0; y < img.m_height; ++y)
          for (unsigned x = 0; x < img.m_width; ++x)
            if (img.GetPixel24(x, y) == kBlack)
              img.SetPixel(mixed == 1 ? MakeColorRef(static_cast<int>(x % 50), 0, static_cast<int>(y % 60))
                                      : MakeColorRef(0, 20, 150),
                           x, y);
      }
      img.SetPixel(kBlack, 0, 40);  // a dark ring pixel
      CRasterImage want;
      ASSERT_EQ(want.CopyFrom(img), 0);
      ThickenLiteral(want, n, t);
      img.ThickenLines(n, t);
      EXPECT_EQ(Bytes(img), Bytes(want)) << "mixed " << mixed << " n " << n << " t " << t;
    }
  }
}

TEST(ThickenLines, ADifferentColourFoundLateGivesTheLiteralResult) {
  // One-colour lines are painted row by row as the picture is read; a dark pixel of
  // another colour near the bottom is only met after rows above it were painted, which
  // must then be put back before the per-point way runs. Paper of pure white is put back
  // from masks, noisy paper from its bytes; widths around the 64-pixel words.
  for (bool noisyPaper : {false, true})
    for (unsigned w : {150u, 64u, 67u})
      for (int n : {1, 6}) {
        CRasterImage img;
        ScanLikeImage(img, 90, static_cast<int>(w), 5);
        img.Threshold(128);
        ASSERT_EQ(img.ThinLines(), 0);
        for (unsigned y = 0; y < img.m_height; ++y)
          for (unsigned x = 0; x < img.m_width; ++x)
            if (noisyPaper && img.GetPixel24(x, y) == kWhite) {
              const int v = 200 + static_cast<int>((x * 7 + y * 13) % 50);
              img.SetPixel(MakeColorRef(v, 255 - (v - 200), v), x, y);
            }
        img.SetPixel(MakeColorRef(0, 0, 120), w / 2, 87);  // dark, not black, on the last inner row
        CRasterImage want;
        ASSERT_EQ(want.CopyFrom(img), 0);
        ThickenLiteral(want, n, 64);
        img.ThickenLines(n, 64);
        EXPECT_EQ(Bytes(img), Bytes(want)) << "noisy " << noisyPaper << " w " << w << " n " << n;
      }
}

TEST(ThickenLines, RunningOutOfMemoryWhilePaintingPutsTheRowsBack) {
  // Memory for the record of painted words runs out at every point in turn: the rows
  // painted so far are put back and the per-point way gives its result, on one-colour
  // lines and on lines with a late pixel of another colour.
  for (bool lateColour : {false, true}) {
    CRasterImage start;
    ScanLikeImage(start, 40, 150, 9);
    start.Threshold(128);
    ASSERT_EQ(start.ThinLines(), 0);
    if (lateColour) start.SetPixel(MakeColorRef(0, 0, 120), 70, 37);
    CRasterImage want;
    ASSERT_EQ(want.CopyFrom(start), 0);
    ThickenLiteral(want, 4, 64);
    long refused = 1;
    for (long succeed = 0; refused > 0; succeed += 7) {
      CRasterImage img;
      ASSERT_EQ(img.CopyFrom(start), 0);
      imaging::ScopedThinningAllocationFailure failAfter(succeed);
      img.ThickenLines(4, 64);
      refused = failAfter.Refused();
      ASSERT_EQ(Bytes(img), Bytes(want)) << "late " << lateColour << " succeed " << succeed;
    }
  }
}

TEST(ThickenLines, AnAbsurdThicknessFillsThePictureWithoutWaiting) {
  // More passes than the picture is wide only repeat the last; the largest thickness must
  // not take longer than filling the picture.
  CRasterImage small;
  Solid(small, 20, 15, kWhite);
  small.SetPixel(kBlack, 3, 4);
  CRasterImage want;
  ASSERT_EQ(want.CopyFrom(small), 0);
  ThickenLiteral(want, 200, 64);
  small.ThickenLines(200, 64);
  EXPECT_EQ(Bytes(small), Bytes(want));

  CRasterImage big;
  Solid(big, 300, 200, kWhite);
  big.SetPixel(kBlack, 150, 100);
  big.ThickenLines(std::numeric_limits<int>::max(), 64);
  for (unsigned y = 0; y < 200; ++y)
    for (unsigned x = 0; x < 300; ++x) ASSERT_EQ(big.GetPixel24(x, y), kBlack) << x << "," << y;
}

TEST(ThickenLines, SmallAndEmptyPicturesAreLeftAlone) {
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{2u, 9u}, std::pair{9u, 2u}}) {
    CRasterImage img;
    Solid(img, w, h, kBlack);
    img.ThickenLines(4, 255);
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x) EXPECT_EQ(img.GetPixel24(x, y), kBlack);
  }
  CRasterImage empty;
  empty.ThickenLines(4, 64);
  EXPECT_FALSE(empty.IsValid());
}

// ---- red lines and all white ----

TEST(MakeLinesRed, MapsRedToFullAndGreenBlueToRed) {
  struct Case {
    kit::ColorRef in, out;
  } cases[] = {
      {kWhite, kWhite},
      {kBlack, MakeColorRef(255, 0, 0)},
      {MakeColorRef(90, 90, 90), MakeColorRef(255, 90, 90)},
      {MakeColorRef(255, 17, 255), MakeColorRef(255, 17, 255)},  // left as it is
      {MakeColorRef(255, 255, 0), MakeColorRef(255, 255, 255)},
      {MakeColorRef(10, 200, 30), MakeColorRef(255, 10, 10)},
  };
  CRasterImage img;
  fixtures::Rgb(img, 3, 2, [&](unsigned x, unsigned y) { return cases[y * 3 + x].in; });
  img.MakeLinesRed();
  for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(img.GetPixel24(k % 3, k / 3), cases[k].out) << k;
}

TEST(MakeLinesRed, TwiceTurnsRedLinesWhite) {
  CRasterImage img;
  fixtures::Rgb(img, 256, 1, [](unsigned x, unsigned) {
    return MakeColorRef(static_cast<int>(x), static_cast<int>(x), static_cast<int>(x));
  });
  img.MakeLinesRed();
  img.MakeLinesRed();
  for (unsigned x = 0; x < 256; ++x) EXPECT_EQ(img.GetPixel24(x, 0), kWhite) << x;
}

TEST(IsAllWhite, EveryByteMustBeWhite) {
  CRasterImage empty;
  EXPECT_TRUE(empty.IsAllWhite());
  for (auto [w, h] : {std::pair{1u, 1u}, std::pair{7u, 3u}, std::pair{64u, 5u}}) {
    CRasterImage img;
    Solid(img, w, h, kWhite);
    EXPECT_TRUE(img.IsAllWhite());
    img.SetPixel(MakeColorRef(255, 255, 254), w - 1, h - 1);
    EXPECT_FALSE(img.IsAllWhite()) << w;
    img.SetPixel(kWhite, w - 1, h - 1);
    img.SetPixel(MakeColorRef(254, 255, 255), 0, 0);
    EXPECT_FALSE(img.IsAllWhite()) << w;
  }
}

// ---- every operation on degenerate and extreme shapes ----

TEST(LineOperations, ExtremeShapesGoThroughEveryOperation) {
  // Thin and long pictures (up to the side limit), tiny ones, all black and all white:
  // each operation must stay inside the buffer (the sanitizer build checks) and keep the
  // picture two-level where it promises to.
  const std::pair<unsigned, unsigned> shapes[] = {{1, 1},  {2, 1},  {1, 2},       {2, 2},      {3, 3},
                                                  {1, 70}, {70, 1}, {1000000, 1}, {1, 100000}, {129, 2}};
  for (auto [w, h] : shapes) {
    for (kit::ColorRef fill : {kBlack, kWhite, MakeColorRef(100, 150, 200)}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << " fill " << std::hex << fill);
      CRasterImage src;
      ASSERT_EQ(src.Create(w, h, 24), 0);
      for (std::size_t k = 0; k < static_cast<std::size_t>(w) * h; ++k) {
        std::uint8_t* p = src.GetBits() + 3 * k;
        p[0] = kit::RedOf(fill);
        p[1] = kit::GreenOf(fill);
        p[2] = kit::BlueOf(fill);
      }
      CRasterImage img;
      ASSERT_EQ(img.CopyFrom(src), 0);
      img.Threshold(-1);
      ASSERT_EQ(img.CopyFrom(src), 0);
      img.Threshold(128);
      EXPECT_TRUE(Grey(fill) > 128 ? img.IsAllWhite() : img.GetPixel24(0, 0) == kBlack);
      (void)src.FindAutoThreshold();
      CRasterImage out;
      out.Outline(src);
      EXPECT_EQ(out.m_width, w);
      EXPECT_EQ(out.GetPixel24(0, 0), kWhite);  // the ring
      out.FindEdges(src);
      EXPECT_EQ(out.GetPixel24(w - 1, h - 1), kWhite);  // flat picture: no edges
      ASSERT_EQ(img.CopyFrom(src), 0);
      ASSERT_EQ(img.ThinLines(), 0);
      // A flat picture keeps no line on its edge; only paper or black survive.
      for (unsigned x = 0; x < (w < 200 ? w : 200); ++x)
        EXPECT_TRUE(img.GetPixel24(x, 0) == kWhite || img.GetPixel24(x, 0) == kBlack);
      if (w == 1 || h == 1) {
        EXPECT_TRUE(img.IsAllWhite());  // a one-pixel-thick line is a spur to its end
      }
      img.ThickenLines(4, 64);
      img.MakeLinesRed();
      (void)img.IsAllWhite();
    }
  }
}

// ---- the printing chain ----

TEST(LineOperations, PrintChainOnASmallDrawingGivesTheReviewedResult) {
  // Threshold, thin, thicken to three pixels, red: an L of strokes 4 px wide, a small ring
  // and a diagonal stroke, drawn in greys on light paper. 'r' is (255, 0, 0).
  CRasterImage img;
  fixtures::Rgb(img, 24, 16, [](unsigned x, unsigned y) {
    int g = 230;
    if (x >= 2 && x <= 5 && y >= 2 && y <= 13) g = 60;
    if (y >= 10 && y <= 13 && x >= 2 && x <= 12) g = 70;
    const int dx = static_cast<int>(x) - 18, dy = static_cast<int>(y) - 5;
    if (dx * dx + dy * dy >= 6 && dx * dx + dy * dy <= 13) g = 50;
    const int diagonal = static_cast<int>(x) - static_cast<int>(y);
    if (diagonal >= 7 && diagonal <= 9 && y >= 7 && x <= 22) g = 90;
    return MakeColorRef(g, g + 3, g - 2);
  });
  img.Threshold(128);
  ASSERT_EQ(img.ThinLines(), 0);
  img.ThickenLines(3, 64);
  img.MakeLinesRed();
  const std::vector<std::string> want = {
      "........................", "...............rrrrrrr..", "..............rrrrrrrrr.", "...rrr........rrrrrrrrr.",
      "...rrr........rrr...rrr.", "...rrr........rrr...rrr.", "...rrr........rrr..rrrr.", "...rrr........rrrrrrrrr.",
      "...rrr........rrrrrrrr..", "...rrr.........rrrrrr...", "...rrr..........rrrrr...", "...rrrrrrrrr.....rrrrr..",
      "...rrrrrrrrr......rrrrr.", "....rrrrrrrr.......rrrr.", "....................rrr.", "........................",
  };
  std::vector<std::string> got;
  for (unsigned y = 0; y < 16; ++y) {
    std::string line;
    for (unsigned x = 0; x < 24; ++x) {
      const auto c = img.GetPixel24(x, y);
      line += c == kWhite ? '.' : (c == MakeColorRef(255, 0, 0) ? 'r' : '?');
    }
    got.push_back(line);
  }
  EXPECT_EQ(got, want);
}

}  // namespace

#include <filesystem>

#include "support/corpus_support.h"

namespace {

// ---- real pictures ----

TEST(ThinLines, RealPicturesMatchTheLiteralChain) {
  // The shared corpus's reference decodings are real photographs, scans and drawings.
  // Each is thresholded adaptively (the black-and-white step's Automatic choice), which
  // leaves real ragged strokes and speckle, then thinned; the literal chain on the same
  // ink must give the same cells.
  const std::string root = corpus::Root();
  if (root.empty()) GTEST_SKIP() << "picture corpus not found";
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/ref")) {
    if (entry.path().extension() != ".ppm") continue;
    corpus::Ppm ppm;
    if (!corpus::ReadPpm(entry.path().string(), &ppm) || ppm.width == 0 || ppm.height == 0) continue;
    if (static_cast<std::size_t>(ppm.width) * ppm.height > 400000) continue;  // keeps the literal chain quick
    SCOPED_TRACE(entry.path().filename().string());
    CRasterImage img;
    ASSERT_EQ(img.Create(ppm.width, ppm.height, 24), 0);
    std::memcpy(img.GetBits(), ppm.rgb.data(), img.ImageBytes());
    img.Threshold(-1);
    const int rows = static_cast<int>(ppm.height), cols = static_cast<int>(ppm.width);
    ByteMatrix* m = newimage(rows, cols);
    ASSERT_NE(m, nullptr);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x)
        m->rows[y][x] = img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) == kBlack ? 0 : 255;
    ASSERT_EQ(thinref::ThinLineMatrix(m), 1);
    ASSERT_EQ(img.ThinLines(), 0);
    std::size_t differ = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) {
        const std::uint8_t v = m->rows[y][x];
        differ += img.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) != MakeColorRef(v, v, v);
      }
    freeimage(m);
    EXPECT_EQ(differ, 0u);
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
