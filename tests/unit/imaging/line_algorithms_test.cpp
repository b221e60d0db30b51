#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"
#include "support/line_pictures.h"

#include "line_test_pictures.h"

namespace {

using namespace linetest;
using kit::MakeColorRef;

// ---- fixed threshold ----

TEST(Threshold, FixedLevelComparesTruncatedGreyAboveTheLevel) {
  struct Case {
    kit::ColorRef pixel;
    int t;
    kit::ColorRef want;
  } cases[] = {
      {MakeColorRef(1, 1, 0), 0, kBlack},          // grey 0 (2 / 3 truncated)
      {MakeColorRef(0, 0, 3), 0, kWhite},          // grey 1
      {MakeColorRef(128, 129, 129), 127, kWhite},  // grey 128
      {MakeColorRef(128, 129, 129), 128, kBlack},
      {MakeColorRef(129, 129, 128), 127, kWhite},  // grey 128 (386 / 3)
      {MakeColorRef(129, 129, 129), 128, kWhite},
      {kWhite, 254, kWhite},
      {kWhite, 255, kBlack},
      {kWhite, 100000, kBlack},
      {kBlack, 0, kBlack},
  };
  for (const auto& c : cases) {
    CRasterImage img;
    Solid(img, 3, 2, c.pixel);
    img.Threshold(c.t);
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 3; ++x)
        EXPECT_EQ(img.GetPixel24(x, y), c.want) << std::hex << c.pixel << std::dec << " t " << c.t;
  }
}

TEST(Threshold, FixedLevelOnNoiseAtEveryLevelOfInterest) {
  CRasterImage src;
  fixtures::NoiseRgb(src, 97, 13);
  for (int t : {0, 1, 77, 128, 200, 254, 255}) {
    CRasterImage img;
    ASSERT_EQ(img.CopyFrom(src), 0);
    img.Threshold(t);
    for (unsigned y = 0; y < 13; ++y)
      for (unsigned x = 0; x < 97; ++x)
        ASSERT_EQ(img.GetPixel24(x, y), Grey(src.GetPixel24(x, y)) > static_cast<unsigned>(t) ? kWhite : kBlack) << t;
  }
}

TEST(Threshold, PicturesWithoutPixelsOrOfAnotherDepthAreLeftAlone) {
  CRasterImage empty;
  empty.Threshold(128);
  empty.Threshold(-1);
  EXPECT_FALSE(empty.IsValid());
  CRasterImage grey;
  fixtures::Indexed(grey, 5, 3, 0, [](unsigned x, unsigned) { return static_cast<std::uint8_t>(x * 50); });
  const auto before = Bytes(grey);
  grey.Threshold(100);
  grey.Threshold(-1);
  EXPECT_EQ(Bytes(grey), before);
}

// ---- adaptive threshold ----

TEST(Threshold, AdaptiveFirstPixelOfASixteenWideRow) {
  // s = 2, sum = 254, mean = 127; a first grey g gives mean (127 + g) / 2, and black needs
  // g < 0.85 * mean: 93 is black (93 < 93.5), 94 white (94 < 93.925 fails).
  for (auto [g, want] : {std::pair{93, kBlack}, std::pair{94, kWhite}, std::pair{0, kBlack}, std::pair{255, kWhite}}) {
    CRasterImage img;
    fixtures::Rgb(img, 16, 1, [g = g](unsigned x, unsigned) { return x == 0 ? MakeColorRef(g, g, g) : kWhite; });
    img.Threshold(-1);
    EXPECT_EQ(img.GetPixel24(0, 0), want) << g;
  }
}

TEST(Threshold, AdaptiveWalksRowsInAlternateDirectionsCarryingTheMean) {
  // Width 4: s = 0.5. For a flat grey g the running mean alternates between 2g - 127 (the
  // 1st, 3rd, ... pixel visited) and 127 (the 2nd, 4th, ...): the first kind is black for
  // g >= 155, the second for g <= 107. Row 1 is walked right to left, continuing the count.
  struct Case {
    int g;
    std::vector<std::string> want;
  } cases[] = {
      {107, {".#.#", "#.#."}}, {108, {"....", "...."}}, {154, {"....", "...."}},
      {155, {"#.#.", ".#.#"}}, {200, {"#.#.", ".#.#"}},
  };
  for (const auto& c : cases) {
    CRasterImage img;
    Solid(img, 4, 2, MakeColorRef(c.g, c.g, c.g));
    img.Threshold(-1);
    EXPECT_EQ(Text(img), c.want) << c.g;
  }
}

TEST(Threshold, AdaptiveGivesBlackStrokesOnWhitePaper) {
  CRasterImage img;
  ScanLikeImage(img, 120, 160, 3);
  CRasterImage src;
  ASSERT_EQ(src.CopyFrom(img), 0);
  img.Threshold(-1);
  std::size_t inkKept = 0, ink = 0, paperKept = 0, paper = 0;
  for (unsigned y = 0; y < 120; ++y)
    for (unsigned x = 0; x < 160; ++x) {
      const auto c = img.GetPixel24(x, y);
      ASSERT_TRUE(c == kBlack || c == kWhite);
      if (Grey(src.GetPixel24(x, y)) < 100) {
        ++ink;
        inkKept += c == kBlack;
      } else {
        ++paper;
        paperKept += c == kWhite;
      }
    }
  EXPECT_GT(inkKept, ink * 8 / 10);
  EXPECT_GT(paperKept, paper * 95 / 100);
}

// ---- automatic level ----

// A picture whose grey histogram is exactly `counts` (level -> pixels), in one row.
void FromHistogram(CRasterImage& img, const std::vector<std::pair<int, unsigned>>& counts) {
  std::vector<int> levels;
  for (auto [level, n] : counts)
    for (unsigned k = 0; k < n; ++k) levels.push_back(level);
  // Mix the channels so each level is reached through a truncated sum, not only (g, g, g).
  fixtures::Rgb(img, static_cast<unsigned>(levels.size()), 1, [&](unsigned x, unsigned) {
    const int g = levels[x];
    return g < 255 && x % 2 ? MakeColorRef(g, g + 1, g) : MakeColorRef(g, g, g);
  });
}

TEST(FindAutoThreshold, ValleyBetweenTheTwoMainPeaks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, unsigned>> counts;
    int want;
  } cases[] = {
      // Peaks at 151 and 11; the lowest count between them comes first at 13.
      {"bimodal", {{10, 4}, {11, 6}, {12, 4}, {100, 1}, {101, 1}, {150, 2}, {151, 9}, {152, 2}}, 13},
      // A plateau counts as a peak; its first level scores highest.
      {"plateau", {{50, 5}, {51, 5}, {200, 20}}, 52},
      // Equal scores 1 * 100^2 and 4 * 50^2: the earlier level stays.
      {"tie", {{100, 1}, {150, 4}, {200, 100}}, 101},
      // Level 0 is the starting candidate and wins with its own score.
      {"level zero", {{0, 50}, {5, 10}, {200, 100}}, 1},
      // Two levels with the largest count: the lower is the first peak.
      {"two tallest", {{30, 10}, {220, 10}}, 31},
  };
  for (const auto& c : cases) {
    CRasterImage img;
    FromHistogram(img, c.counts);
    EXPECT_EQ(img.FindAutoThreshold(), c.want) << c.what;
  }
}

TEST(FindAutoThreshold, OneGreyLevelGivesZero) {
  for (int g : {0, 77, 255}) {
    CRasterImage img;
    Solid(img, 9, 5, MakeColorRef(g, g, g));
    EXPECT_EQ(img.FindAutoThreshold(), 0) << g;
  }
  CRasterImage empty;
  EXPECT_EQ(empty.FindAutoThreshold(), 0);
}

TEST(FindAutoThreshold, ScoresOfAFullPageCompareExactly) {
  // 3000 x 3000 with ~8.8 M pixels at level 0. Peaks at 200 and 250 of 100 000 each score
  // 4.0e9 and 6.25e9: past 32 bits the second would wrap below the first. The valley under
  // the right second peak (250) is the count 3 at 225; under the wrong one, 5 at 150.
  const unsigned w = 3000, h = 3000;
  std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * h, 0);
  std::size_t k = 0;
  auto put = [&](int g, unsigned n) {
    for (unsigned i = 0; i < n; ++i) level[k++] = static_cast<std::uint8_t>(g);
  };
  for (int g = 1; g <= 249; ++g) put(g, g == 150 ? 5 : g == 225 ? 3 : g == 200 ? 100000 : 10);
  put(250, 100000);
  CRasterImage img;
  fixtures::Rgb(img, w, h, [&](unsigned x, unsigned y) {
    const int g = level[static_cast<std::size_t>(y) * w + x];
    return MakeColorRef(g, g, g);
  });
  EXPECT_EQ(img.FindAutoThreshold(), 225);
}

// ---- outline ----

void OutlineOf(CRasterImage& out, const std::vector<std::string>& text) {
  CRasterImage src;
  FromText(src, text);
  Solid(out, 2, 2, MakeColorRef(1, 2, 3));
  out.Outline(src);
}

TEST(Outline, InsideOfBlackAreasTurnsWhiteReadingOnlyTheSource) {
  CRasterImage out;
  OutlineOf(out, {"#######", "#######", "#######", "#######", "#######"});
  EXPECT_EQ(Text(out), std::vector<std::string>(5, "......."));  // all black: nothing left

  OutlineOf(out, {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."});
  EXPECT_EQ(Text(out),
            std::vector<std::string>({".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}));

  OutlineOf(out, {".....", ".###.", ".###.", ".###.", "....."});
  EXPECT_EQ(Text(out), std::vector<std::string>({".....", ".###.", ".#.#.", ".###.", "....."}));

  OutlineOf(out, {"......", "######", "......"});  // a one-pixel line stays (but the ring whitens)
  EXPECT_EQ(Text(out), std::vector<std::string>({"......", ".####.", "......"}));
}

TEST(Outline, BlackMeansExactlyZeroAndTheRingIsWhite) {
  CRasterImage src;
  fixtures::Rgb(src, 5, 5, [](unsigned x, unsigned y) { return x == 0 && y == 0 ? MakeColorRef(0, 0, 1) : kBlack; });
  src.m_path = "/tmp/source.png";
  CRasterImage out;
  out.Outline(src);
  // Every inner pixel but (1, 1) has eight exactly black neighbours; (1, 1) touches the
  // near-black corner and keeps its black.
  EXPECT_EQ(Text(out), std::vector<std::string>({".....", ".#...", ".....", ".....", "....."}));
  EXPECT_EQ(out.m_path, src.m_path);
  for (unsigned w : {1u, 2u}) {
    CRasterImage thin, res;
    Solid(thin, w, 4, kBlack);
    res.Outline(thin);
    EXPECT_EQ(Text(res), std::vector<std::string>(4, std::string(w, '.')));
  }
}

TEST(Outline, EmptySourceLeavesTheImageAsItWas) {
  CRasterImage src, out;
  Solid(out, 3, 3, MakeColorRef(9, 8, 7));
  const auto before = Bytes(out);
  out.Outline(src);
  EXPECT_EQ(Bytes(out), before);
}

// ---- find edges ----

TEST(FindEdges, FlatAreasWhiteEdgesDarkIncludingTheBorders) {
  for (kit::ColorRef c : {kWhite, kBlack, MakeColorRef(10, 200, 77)}) {
    CRasterImage src, out;
    Solid(src, 7, 6, c);
    out.FindEdges(src);
    EXPECT_EQ(Text(out), std::vector<std::string>(6, ".......")) << std::hex << c;
  }
  // A step from black to white between columns 4 and 5: each channel is 25 p(x) minus 5
  // times the five columns around x, clamped; only the first two white columns get 255.
  CRasterImage step, out;
  fixtures::Rgb(step, 10, 4, [](unsigned x, unsigned) { return x >= 5 ? kWhite : kBlack; });
  step.m_path = "/tmp/step.png";
  out.FindEdges(step);
  EXPECT_EQ(Text(out), std::vector<std::string>(4, ".....##..."));
  EXPECT_EQ(out.m_path, step.m_path);
}

TEST(FindEdges, ChannelsCombineByBitwiseOr) {
  // A lone pixel (1, 2, 0) on black: its channels convolve to 24 and 48; 24 | 48 = 56, so
  // grey 199 (a maximum would give 207, a sum 183). Its neighbours go negative: white.
  CRasterImage src, out;
  fixtures::Rgb(src, 7, 7, [](unsigned x, unsigned y) { return x == 3 && y == 3 ? MakeColorRef(1, 2, 0) : kBlack; });
  out.FindEdges(src);
  EXPECT_EQ(out.GetPixel24(3, 3), MakeColorRef(199, 199, 199));
  EXPECT_EQ(out.GetPixel24(2, 3), kWhite);
  EXPECT_EQ(out.GetPixel24(5, 5), kWhite);
}

TEST(FindEdges, EmptySourceLeavesTheImageAsItWas) {
  CRasterImage src, out;
  Solid(out, 3, 3, MakeColorRef(9, 8, 7));
  out.FindEdges(src);
  EXPECT_EQ(out.GetPixel24(1, 1), MakeColorRef(9, 8, 7));
}

}  // namespace
