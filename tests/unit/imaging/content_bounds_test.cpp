/*
 * Checks two kit analysis routines on small pictures built by fixtures::Rgb and fixtures::Indexed.
 * FindContentBounds is run in two modes. With kBoundsUseBackground it scans against a given colour
 * and gives a fixed answer when nothing is found below, to the right or at all. With mode 0 it
 * takes the background from the corners and returns the smallest inclusive rectangle.
 * ConvolveImage is checked with a 5 by 5 edge kernel for truncation, scaling, clamping, channel
 * selection and refused arguments. Each outcome is also read back through GetLastKitError: 0 on
 * success, 5 on bad or empty input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_analysis.h"
#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr int kIntakeTolerance = 48768;

// Runs the given-background mode against white. The rectangle is seeded with -7, so any field the
// call fails to write shows up in the comparison. Each call must also leave the kit error at 0.
kit::KitRect BoundsAgainstWhite(const CRasterImage& img) {
  kit::KitRect r{-7, -7, -7, -7};
  EXPECT_TRUE(kit::FindContentBounds(img.GetBits(), img.m_width, img.m_height, img.GetRowBytes(), 24, nullptr, 0,
                                     kIntakeTolerance, kWhite, kit::kBoundsUseBackground, &r));
  EXPECT_EQ(kit::GetLastKitError(), 0);
  return r;
}

TEST(FindContentBounds, GivenBackgroundScansInOrderWithTheirNoContentAnswers) {
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned, unsigned>> ink;
    kit::KitRect want;
  };
  std::vector<std::pair<unsigned, unsigned>> block;
  for (unsigned y = 3; y <= 6; ++y)
    for (unsigned x = 2; x <= 5; ++x) block.push_back({x, y});
  // Rectangles are {left, top, right, bottom}. The 4 by 4 block reads its true inclusive edges
  // {2,3,5,6}. When nothing is found below or to the right, bottom becomes top+1 and right becomes
  // left+1, so a lone dot at (5,5) reads {5,5,6,6}.
  const Case cases[] = {
      {"block", block, {2, 3, 5, 6}},
      {"all background", {}, {9, 7, 10, 8}},  // top h-1, bottom h, left w-1, right w
      {"one dot", {{5, 5}}, {5, 5, 6, 6}},    // bottom top+1 and right left+1: nothing found below or right
      {"bottom row not scanned sideways", {{1, 2}, {8, 6}}, {1, 2, 2, 6}},  // columns scan rows top..bottom-1
      {"corner dot", {{9, 7}}, {9, 7, 10, 8}},
      {"top-left dot", {{0, 0}}, {0, 0, 1, 1}},
  };
  // In the bottom-row case the row scans give top 2 and bottom 6. The column scans cover only rows
  // 2..5, so (8,6) is never seen sideways. The right scan finds nothing beyond column 1 and falls
  // back to left+1 = 2. A dot in the bottom-right corner gives the same answer as an all-white
  // picture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRasterImage img;
    // Each picture is 10 by 8, white except for the listed pixels, which are black.
    fixtures::Rgb(img, 10, 8, [&](unsigned x, unsigned y) {
      for (const auto& p : c.ink)
        if (p.first == x && p.second == y) return kit::ColorRef{0};
      return kWhite;
    });
    EXPECT_EQ(BoundsAgainstWhite(img), c.want);
  }
}

TEST(FindContentBounds, GreyFrom128UpCountsAsBackgroundAgainstWhite) {
  // 127, 128 and 200 straddle the threshold. With kIntakeTolerance against white, a grey dot
  // counts as content only below 128; from 128 up the answer equals the all-background one,
  // {9,7,10,8}.
  for (int level : {127, 128, 200}) {
    CRasterImage img;
    fixtures::Rgb(img, 10, 8, [&](unsigned x, unsigned y) {
      return x == 4 && y == 2 ? kit::MakeColorRef(level, level, level) : kWhite;
    });
    const kit::KitRect r = BoundsAgainstWhite(img);
    if (level < 128)
      EXPECT_EQ(r, (kit::KitRect{4, 2, 5, 3})) << level;
    else
      EXPECT_EQ(r, (kit::KitRect{9, 7, 10, 8})) << level;
  }
}

TEST(FindContentBounds, IndexedPicturesUseTheirPaletteColours) {
  CRasterImage img;
  // Entry 0 is white and entry 1 is black. Value 1 marks columns 2..3 of rows 1..4. Content
  // reaches past the left column, so the right edge is the true inclusive 3, not left+1.
  fixtures::Indexed(img, 6, 6, 2, [](unsigned x, unsigned y) {
    return static_cast<std::uint8_t>(x >= 2 && x <= 3 && y >= 1 && y <= 4);
  });
  fixtures::SetEntry(img, 0, 255, 255, 255);
  fixtures::SetEntry(img, 1, 0, 0, 0);
  kit::KitRect r;
  // The 8-bit call passes the palette and its entry count, so pixel values are looked up as
  // colours.
  ASSERT_TRUE(kit::FindContentBounds(img.GetBits(), 6, 6, 6, 8, img.m_palette, 2, kIntakeTolerance, kWhite,
                                     kit::kBoundsUseBackground, &r));
  EXPECT_EQ(r, (kit::KitRect{2, 1, 3, 4}));
}

// Null pixels, a null rectangle and 8 bits without a palette each fail with code 5. The 1-bit call
// also fails, and the last check shows the seeded {1,2,3,4} was not overwritten.
TEST(FindContentBounds, MissingPixelsRectangleOrPaletteFailWith5AndLeaveTheRectangle) {
  CRasterImage img;
  fixtures::Rgb(img, 4, 4, [](unsigned, unsigned) { return kWhite; });
  kit::KitRect r{1, 2, 3, 4};
  EXPECT_FALSE(kit::FindContentBounds(nullptr, 4, 4, 12, 24, nullptr, 0, 0, kWhite, 1, &r));
  EXPECT_EQ(kit::GetLastKitError(), 5);
  EXPECT_FALSE(kit::FindContentBounds(img.GetBits(), 4, 4, 12, 24, nullptr, 0, 0, kWhite, 1, nullptr));
  EXPECT_EQ(kit::GetLastKitError(), 5);
  EXPECT_FALSE(
      kit::FindContentBounds(img.GetBits(), 4, 4, 12, 8, nullptr, 0, 0, kWhite, 1, &r));  // 8-bit without palette
  EXPECT_EQ(kit::GetLastKitError(), 5);
  EXPECT_FALSE(kit::FindContentBounds(img.GetBits(), 4, 4, 12, 1, nullptr, 0, 0, kWhite, 1, &r));
  EXPECT_EQ(r, (kit::KitRect{1, 2, 3, 4}));
}

TEST(FindContentBounds, CornerBackgroundGivesTheSmallestInclusiveRectangle) {
  struct Case {
    const char* name;
    std::function<kit::ColorRef(unsigned, unsigned)> colour;
    bool ok;
    kit::KitRect want;
  };
  // Mode 0 is passed with tolerance 0 and colour 0, so the background comes from the corners and
  // the edges are inclusive. A single white pixel at (5,4) on black gives {5,4,5,4}. When the call
  // fails with 5, the rectangle holds the whole picture, {0,0,9,7}.
  const Case cases[] = {
      {"line on white",
       [](unsigned x, unsigned y) { return x == 3 && y >= 2 && y <= 5 ? 0u : kWhite; },
       true,
       {3, 2, 3, 5}},
      // The smallest rectangle holds a lone pixel in the bottom row, unlike the scans above.
      {"dots",
       [](unsigned x, unsigned y) { return (x == 2 && y == 1) || (x == 8 && y == 6) ? 0u : kWhite; },
       true,
       {2, 1, 8, 6}},
      {"black paper, white ink",
       [](unsigned x, unsigned y) { return x == 5 && y == 4 ? kWhite : 0u; },
       true,
       {5, 4, 5, 4}},
      // Top-left differs from every other corner: the top-right colour matches both bottom ones.
      {"odd top-left corner",
       [](unsigned x, unsigned y) { return x == 0 && y == 0 ? 0x0000FFu : kWhite; },
       true,
       {0, 0, 0, 0}},
      {"four different corners",
       [](unsigned x, unsigned y) { return kit::ColorRef((x > 4) * 2 + (y > 3)); },
       false,
       {0, 0, 9, 7}},
      {"no content", [](unsigned, unsigned) { return kWhite; }, false, {0, 0, 9, 7}},
  };
  // In the four-corners case, the quadrant colour is (x > 4) * 2 + (y > 3), which gives values
  // 0..3. Every corner therefore differs and no background can be chosen.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRasterImage img;
    fixtures::Rgb(img, 10, 8, c.colour);
    kit::KitRect r{-1, -1, -1, -1};
    EXPECT_EQ(kit::FindContentBounds(img.GetBits(), 10, 8, 30, 24, nullptr, 0, 0, 0, 0, &r), c.ok);
    EXPECT_EQ(kit::GetLastKitError(), c.ok ? 0 : 5);
    EXPECT_EQ(r, c.want);
  }
}

// One channel of the FindEdges kernel: 24 outer weights -1, centre 24.
std::vector<double> EdgeKernel() {
  // The weights sum to zero (24 times -1 plus 24), so any flat neighbourhood gives 0.
  std::vector<double> k(25, -1.0);
  k[12] = 24.0;
  return k;
}

TEST(ConvolveImage, FlatPicturesGiveZeroEverywhereIncludingTheBorder) {
  CRasterImage src, dst;
  // The destination starts white, so a 0 at every pixel, border included, shows that each pixel
  // was written.
  fixtures::Rgb(src, 9, 6, [](unsigned, unsigned) { return kit::MakeColorRef(40, 90, 200); });
  fixtures::Rgb(dst, 9, 6, [](unsigned, unsigned) { return kWhite; });
  const std::vector<double> k = EdgeKernel();
  ASSERT_TRUE(kit::ConvolveImage(src.GetBits(), 9, 6, 3, src.GetRowBytes(), dst.GetBits(), dst.GetRowBytes(), k.data(),
                                 5, 5, 1.0, 0x107));
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 9; ++x) ASSERT_EQ(dst.GetPixel24(x, y), 0u) << x << "," << y;
}

TEST(ConvolveImage, StepEdgeTruncatesScalesClampsAndSelectsChannels) {
  // Columns 0..4 are 0, columns 5..9 are 10 (red); green is a 0/100 step at the same place.
  CRasterImage src, dst;
  fixtures::Rgb(src, 10, 5, [](unsigned x, unsigned) {
    return x >= 5 ? kit::MakeColorRef(10, 100, 77) : kit::MakeColorRef(0, 0, 77);
  });
  fixtures::Rgb(dst, 10, 5, [](unsigned, unsigned) { return kit::MakeColorRef(1, 2, 3); });
  const std::vector<double> k = EdgeKernel();
  // Kernel 5 by 5, scale 0.33. Flags 0x103 differ from 0x107 by the bit whose channel, blue, is
  // checked below as left untouched.
  ASSERT_TRUE(kit::ConvolveImage(src.GetBits(), 10, 5, 3, 30, dst.GetBits(), 30, k.data(), 5, 5, 0.33, 0x103));
  for (unsigned y = 0; y < 5; ++y) {
    // Red: column 4 sums -100 -> 0; column 5: 240 - 140 = 100 -> 33; column 6: 240 - 190 = 50
    // -> 16.5 truncated to 16; columns 7.. see only 10s -> 0 (edges repeated).
    EXPECT_EQ(kit::RedOf(dst.GetPixel24(4, y)), 0);
    EXPECT_EQ(kit::RedOf(dst.GetPixel24(5, y)), 33);
    EXPECT_EQ(kit::RedOf(dst.GetPixel24(6, y)), 16);
    EXPECT_EQ(kit::RedOf(dst.GetPixel24(9, y)), 0);
    // Green: 1000 * 0.33 clamps to 255.
    EXPECT_EQ(kit::GreenOf(dst.GetPixel24(5, y)), 255);
    // Blue was not selected: the destination keeps its value.
    EXPECT_EQ(kit::BlueOf(dst.GetPixel24(5, y)), 3);
  }
  // Without the store flag the result is taken from the pixel: 10 - 33 -> 0, 10 - 16 -> 0, 10 - 0 -> 10.
  ASSERT_TRUE(kit::ConvolveImage(src.GetBits(), 10, 5, 3, 30, dst.GetBits(), 30, k.data(), 5, 5, 0.33, 0x001));
  EXPECT_EQ(kit::RedOf(dst.GetPixel24(5, 2)), 0);
  EXPECT_EQ(kit::RedOf(dst.GetPixel24(8, 2)), 10);
  // A kernel 4 wide is refused, and so is a destination that is the source buffer itself.
  EXPECT_FALSE(kit::ConvolveImage(src.GetBits(), 10, 5, 3, 30, dst.GetBits(), 30, k.data(), 4, 5, 1.0, 0x107));
  EXPECT_FALSE(kit::ConvolveImage(src.GetBits(), 10, 5, 3, 30, src.GetBits(), 30, k.data(), 5, 5, 1.0, 0x107));
}

}  // namespace
