/*
 * Tests that the display resampler and its pyramid of halved copies produce the same RGB bytes as
 * slower reference code, the picture class's own crop and resize, or literal tap sums. Each test
 * builds a packed 3-bytes-per-pixel picture and draws it through DisplayResampler onto a canvas
 * prefilled with 77, so bytes never written stay visible. It then compares the canvas byte by
 * byte, either exactly or within a small tolerance. The pyramid tests check several things:
 * halving with odd edges, that levels are cached per picture version, that bands are built only
 * when asked for, and that invalidating rows remakes only the bands they touch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "imaging/kit/kit_kernels.h"
#include "imaging/raster_image.h"
#include "support/reference_resample.h"
#include "view/display_pyramid.h"
#include "view/display_resample.h"

namespace view {
namespace {

// A level's pixels, for comparing whole.
std::vector<std::uint8_t> Bytes(const kit::PixelBlock& block) {
  return std::vector<std::uint8_t>(block.data(), block.data() + block.size());
}

// A packed RGB picture: row stride is exactly width * 3, with no padding. Rows() returns a view
// that points into bits, so the Picture must outlive whatever reads through it.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> bits;
  RgbRows Rows() const { return {bits.data(), static_cast<std::ptrdiff_t>(width) * 3, width, height}; }
};

// Smooth gradients plus a few hard edges: both kinds of detail a line pattern has.
Picture MakePicture(int w, int h) {
  // The size is computed in std::size_t because w is cast before the multiply.
  Picture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p.bits[(static_cast<std::size_t>(y) * w + x) * 3];
      // Red is a diagonal ramp that wraps at 256; for example x = 7, y = 0 gives 259 & 0xFF = 3.
      q[0] = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xFF);
      // Green alternates between 250 and 5 in cells 3 pixels wide and 2 tall; for example (0,0)
      // gives 5 and (3,0) gives 250, which makes the hard edges.
      q[1] = static_cast<std::uint8_t>(((x / 3 + y / 2) % 2) ? 250 : 5);
      // Blue ramps from 0 on the top row to 255 on the bottom row; std::max keeps the divisor at 1
      // when h is 1.
      q[2] = static_cast<std::uint8_t>(y * 255 / std::max(h - 1, 1));
    }
  return p;
}

std::vector<std::uint8_t> Render(const Picture& src, kit::KitRect from, int dw, int dh, int canvasW, int canvasH,
                                 kit::KitRect to) {
  // Every canvas byte starts at 77, so a byte that still reads 77 afterwards was not written by
  // the resampler.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(canvasW) * canvasH * 3, 77);
  DisplayResampler r;
  // The target is packed like Picture, with stride canvasW * 3; only the to rectangle inside it is
  // meant to receive pixels.
  r.Resample(src.Rows(), from, RgbTarget{canvas.data(), static_cast<std::ptrdiff_t>(canvasW) * 3, canvasW, canvasH},
             to);
  (void)dw;
  (void)dh;
  return canvas;
}

// Returns the largest absolute per-byte difference; the bytes promote to int, so a negative
// difference is handled. Only the common prefix is compared when the sizes differ.
int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST(DisplayResample, MatchesTheSlowReferenceOverSizes) {
  struct Case {
    int sw, sh, dw, dh, tolerance;
  };
  // Tolerance is 0 where the result is exact (a single-pixel source spread out, or a same-size
  // copy), 1 for enlargements and 2 for reductions.
  const Case cases[] = {
      {1, 1, 1, 1, 0},     {1, 1, 7, 5, 0},     {3, 2, 13, 9, 1},  {17, 11, 68, 44, 1},  {16, 16, 40, 40, 1},
      {9, 7, 4, 3, 2},     {40, 40, 10, 10, 2}, {33, 17, 8, 5, 2}, {101, 57, 99, 55, 2}, {5, 3, 1, 1, 2},
      {12, 12, 12, 12, 0}, {10, 20, 12, 18, 1},  // one side grows: bicubic both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    const Picture src = MakePicture(c.sw, c.sh);
    // Draws the whole picture onto a canvas exactly the output's size, so the whole canvas is
    // output.
    const std::vector<std::uint8_t> fast = Render(src, {0, 0, c.sw, c.sh}, c.dw, c.dh, c.dw, c.dh, {0, 0, c.dw, c.dh});
    const std::vector<std::uint8_t> slow =
        testref::SmoothResize(src.bits.data(), c.sw, c.sh, src.width * 3, c.dw, c.dh);
    EXPECT_LE(MaxDifference(fast, slow), c.tolerance);
  }
}

// The view shows the same pixels as cutting the shown part out of the picture and
// resampling it smoothly with the picture class's own operations.
TEST(DisplayResample, AgreesWithCropThenSmoothResizeOfThePictureClass) {
  const Picture src = MakePicture(90, 70);
  CRasterImage picture;
  // A 90 x 70 picture at 24 bits per pixel; a return of 0 is treated as success.
  ASSERT_EQ(picture.Create(90, 70, 24), 0);
  // The picture class's rows may be longer than 270 bytes, so each packed row is copied at
  // GetRowBytes() steps rather than in one block.
  for (int y = 0; y < 70; ++y)
    std::copy_n(&src.bits[static_cast<std::size_t>(y) * 270], 270,
                picture.GetBits() + static_cast<std::size_t>(y) * picture.GetRowBytes());
  const kit::KitRect from{11, 5, 71, 50};  // 60 x 45
  for (const auto& [dw, dh] : {std::pair{240, 180}, std::pair{25, 18}, std::pair{60, 45}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    CRasterImage part;
    ASSERT_EQ(part.CopyFrom(picture), 0);
    // For example from {11,5,71,50} becomes the inclusive {11,5,70,49}, still 60 x 45.
    ASSERT_EQ(part.Crop({from.left, from.top, from.right - 1, from.bottom - 1}), 0);  // inclusive corners
    CRasterImage shown;
    ASSERT_EQ(shown.ResizeFrom(part, static_cast<unsigned>(dw), static_cast<unsigned>(dh), kResizeSmooth), 0);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(dw) * dh * 3);
    // Strips any row padding from the resized picture, so expected has the same packed layout as
    // the canvas.
    for (int y = 0; y < dh; ++y)
      std::copy_n(shown.GetBits() + static_cast<std::size_t>(y) * shown.GetRowBytes(), dw * 3,
                  &expected[static_cast<std::size_t>(y) * dw * 3]);
    const std::vector<std::uint8_t> fast = Render(src, from, dw, dh, dw, dh, {0, 0, dw, dh});
    EXPECT_LE(MaxDifference(fast, expected), 2);
  }
}

TEST(DisplayResample, FlatAreasKeepTheirExactLevel) {
  for (const auto& [sw, dw] : {std::pair{100, 37}, std::pair{37, 100}, std::pair{64, 16}}) {
    SCOPED_TRACE(testing::Message() << sw << " -> " << dw);
    // Every pixel has one colour, with one channel at each extreme and one in the middle.
    // Per-output weights must sum exactly to the whole, or a level would drift by one.
    Picture src{sw, sw, std::vector<std::uint8_t>(static_cast<std::size_t>(sw) * sw * 3)};
    for (std::size_t i = 0; i < src.bits.size(); i += 3) {
      src.bits[i] = 255;
      src.bits[i + 1] = 128;
      src.bits[i + 2] = 1;
    }
    const std::vector<std::uint8_t> out = Render(src, {0, 0, sw, sw}, dw, dw, dw, dw, {0, 0, dw, dw});
    for (std::size_t i = 0; i < out.size(); i += 3) {
      ASSERT_EQ(out[i], 255);
      ASSERT_EQ(out[i + 1], 128);
      ASSERT_EQ(out[i + 2], 1);
    }
  }
}

TEST(DisplayResample, PartOfThePictureEqualsResizingItsCrop) {
  const Picture src = MakePicture(60, 40);
  const kit::KitRect from{13, 7, 43, 27};
  // The crop is filled row by row with source columns 13..42 of rows 7..26, giving a packed 30 x
  // 20 picture.
  Picture crop{30, 20, {}};
  for (int y = from.top; y < from.bottom; ++y)
    crop.bits.insert(crop.bits.end(), src.bits.begin() + (y * 60 + from.left) * 3,
                     src.bits.begin() + (y * 60 + from.right) * 3);
  for (const auto& [dw, dh] : {std::pair{30, 20}, std::pair{90, 60}, std::pair{11, 7}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    const std::vector<std::uint8_t> part = Render(src, from, dw, dh, dw, dh, {0, 0, dw, dh});
    const std::vector<std::uint8_t> whole = Render(crop, {0, 0, 30, 20}, dw, dh, dw, dh, {0, 0, dw, dh});
    // Exact equality means pixels outside from never affect the part's output, even at its edges.
    EXPECT_EQ(part, whole);
  }
}

TEST(DisplayResample, OutputOutsideTheTargetIsClippedNotShifted) {
  const Picture src = MakePicture(31, 23);
  for (const auto& [dw, dh] : {std::pair{93, 69}, std::pair{13, 9}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    const std::vector<std::uint8_t> full = Render(src, {0, 0, 31, 23}, dw, dh, dw, dh, {0, 0, dw, dh});
    // The same output placed 5 left and 4 up of a smaller canvas: what shows must be the
    // same pixels, and nothing else is written.
    const int cw = dw - 8, ch = dh - 6;
    const std::vector<std::uint8_t> clipped = Render(src, {0, 0, 31, 23}, dw, dh, cw, ch, {-5, -4, dw - 5, dh - 4});
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        for (int c = 0; c < 3; ++c) {
          // Canvas pixel (x, y) shows output pixel (x + 5, y + 4); for example with dw = 13,
          // canvas x = 0 holds full column 5.
          const int sx = x + 5, sy = y + 4;
          const std::uint8_t want = (sx < dw && sy < dh) ? full[(static_cast<std::size_t>(sy) * dw + sx) * 3 + c] : 77;
          ASSERT_EQ(clipped[(static_cast<std::size_t>(y) * cw + x) * 3 + c], want) << x << "," << y;
        }
  }
}

TEST(DisplayResample, EmptyOrOutsidePartsDrawNothing) {
  const Picture src = MakePicture(8, 8);
  const std::vector<std::uint8_t> untouched(10 * 10 * 3, 77);
  // In order: an empty source part, a source part wholly outside the 8 x 8 picture, a zero-width
  // target, and a target wholly outside the canvas. Each must leave every byte at 77.
  EXPECT_EQ(Render(src, {0, 0, 0, 0}, 10, 10, 10, 10, {0, 0, 10, 10}), untouched);
  EXPECT_EQ(Render(src, {20, 20, 40, 40}, 10, 10, 10, 10, {0, 0, 10, 10}), untouched);
  EXPECT_EQ(Render(src, {0, 0, 8, 8}, 10, 10, 10, 10, {0, 0, 0, 10}), untouched);
  EXPECT_EQ(Render(src, {0, 0, 8, 8}, 10, 10, 10, 10, {50, 50, 60, 60}), untouched);
  // A part reaching past the picture is cut to it.
  const std::vector<std::uint8_t> cut = Render(src, {-4, -4, 8, 8}, 8, 8, 10, 10, {0, 0, 8, 8});
  // Equality shows that the part {-4,-4,8,8} is cut to {0,0,8,8} and then fills the whole target,
  // just as the exact part does.
  const std::vector<std::uint8_t> plain = Render(src, {0, 0, 8, 8}, 8, 8, 10, 10, {0, 0, 8, 8});
  EXPECT_EQ(cut, plain);
}

// The reduction computed literally from its taps: a weighted sum of rows rounded to bytes,
// then a weighted sum of those columns rounded again. The resampler's shortcuts for the
// few-tap reductions must give exactly these pixels.
std::vector<std::uint8_t> LiteralShrink(const Picture& src, int dw, int dh) {
  // Per output column and row, an AxisTaps names a first source index, a tap count and an offset
  // into the weight list. The weights are in 256ths.
  std::vector<AxisTaps> xt, yt;
  std::vector<std::uint16_t> xw, yw;
  // Spans are src.width / dw source pixels wide, start at 0, and are bounded to the picture's
  // columns 0..width.
  BuildAreaTaps(0.0, static_cast<double>(src.width) / dw, 0, src.width, 0, dw, xt, xw);
  BuildAreaTaps(0.0, static_cast<double>(src.height) / dh, 0, src.height, 0, dh, yt, yw);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 3);
  // rowAvg holds, for the current output row, one vertically averaged byte for each source byte
  // across the full width.
  std::vector<int> rowAvg(static_cast<std::size_t>(src.width) * 3);
  for (int oy = 0; oy < dh; ++oy) {
    const AxisTaps& ty = yt[static_cast<std::size_t>(oy)];
    for (int k = 0; k < src.width * 3; ++k) {
      int sum = 0;
      for (int t = 0; t < ty.count; ++t)
        sum += yw[static_cast<std::size_t>(ty.weightAt + t)] *
               src.bits[static_cast<std::size_t>(ty.first + t) * src.width * 3 + static_cast<std::size_t>(k)];
      // Rounds to nearest; for example weights 128 and 128 on 10 and 11 give (2688 + 128) >> 8 =
      // 11. Rounding here, before the horizontal pass, is part of what the resampler must match.
      rowAvg[static_cast<std::size_t>(k)] = (sum + 128) >> 8;
    }
    for (int ox = 0; ox < dw; ++ox) {
      const AxisTaps& tx = xt[static_cast<std::size_t>(ox)];
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int t = 0; t < tx.count; ++t)
          sum +=
              xw[static_cast<std::size_t>(tx.weightAt + t)] * rowAvg[static_cast<std::size_t>((tx.first + t) * 3 + c)];
        // The horizontal pass weights the already-rounded row averages and rounds once more.
        out[(static_cast<std::size_t>(oy) * dw + static_cast<std::size_t>(ox)) * 3 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>((sum + 128) >> 8);
      }
    }
  }
  return out;
}

TEST(DisplayResample, ReductionsEqualTheirLiteralTwoPassSums) {
  // One to three taps each way (a page fitted to the window), one way only, and many taps.
  const int cases[][4] = {{1000, 1000, 703, 703}, {301, 203, 211, 150}, {10, 10, 10, 7}, {12, 9, 7, 9},
                          {5, 3, 4, 2},           {40, 40, 10, 10},     {33, 17, 8, 5},  {9, 7, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << "x" << c[1] << " -> " << c[2] << "x" << c[3]);
    Picture src = MakePicture(c[0], c[1]);
    // Full-range noise as well, so a sum near 255 * 256 shows any overflow.
    for (std::size_t i = 0; i < src.bits.size(); i += 7) src.bits[i] = static_cast<std::uint8_t>(255 - (i % 3));
    const std::vector<std::uint8_t> fast = Render(src, {0, 0, c[0], c[1]}, c[2], c[3], c[2], c[3], {0, 0, c[2], c[3]});
    EXPECT_EQ(fast, LiteralShrink(src, c[2], c[3]));
  }
}

TEST(AreaTaps, WeightsCoverEachOutputExactly) {
  std::vector<AxisTaps> taps;
  std::vector<std::uint16_t> weights;
  // Ten source pixels spread over four outputs, 2.5 each.
  BuildAreaTaps(0.0, 2.5, 0, 10, 0, 4, taps, weights);
  ASSERT_EQ(taps.size(), 4u);
  for (const AxisTaps& t : taps) {
    int sum = 0;
    for (int k = 0; k < t.count; ++k) sum += weights[static_cast<std::size_t>(t.weightAt + k)];
    EXPECT_EQ(sum, 256);
    EXPECT_GE(t.first, 0);
    EXPECT_LE(t.first + t.count, 10);
  }
  // 2.5 source pixels each: the first output takes pixels 0, 1 and half of 2.
  EXPECT_EQ(taps[0].first, 0);
  EXPECT_EQ(taps[0].count, 3);
  // The second span [2.5, 5) starts inside pixel 2, so it shares that pixel with the first output.
  EXPECT_EQ(taps[1].first, 2);
}

TEST(AreaTaps, FractionalStartAndBoundsAreRespected) {
  std::vector<AxisTaps> taps;
  std::vector<std::uint16_t> weights;
  // Spans of 1.5 from 3.25, cut at 5: the second span [4.75, 6.25) keeps only [4.75, 5).
  BuildAreaTaps(3.25, 1.5, 2, 5, 0, 2, taps, weights);
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0].first, 3);
  EXPECT_EQ(taps[0].count, 2);
  EXPECT_EQ(weights[0] + weights[1], 256);
  EXPECT_EQ(taps[1].first, 4);
  EXPECT_EQ(taps[1].count, 1);
  EXPECT_EQ(weights[2], 256);
}

TEST(DisplayPyramid, HalvesOddSizesAveragingEdgesWithThemselves) {
  Picture src{3, 3, {}};
  // Red values row by row are 0 40 200, 80 120 100, 10 20 30; green is 0 and blue is 255
  // throughout. The last column and last row have no partner.
  for (int v : {0, 40, 200, 80, 120, 100, 10, 20, 30}) src.bits.insert(src.bits.end(), {std::uint8_t(v), 0, 255});
  RgbLevel half;
  HalveRgb(src.Rows(), half);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 2);
  // Four-pixel averages add 2 and two-pixel averages add 1 before dividing, so halves round up.
  EXPECT_EQ(half.bits[0], 60);   // (0 + 40 + 80 + 120 + 2) / 4
  EXPECT_EQ(half.bits[3], 150);  // (200 + 100 + 1) / 2
  EXPECT_EQ(half.bits[6], 15);   // (10 + 20 + 1) / 2
  // The corner pixel has no partner either way and is copied unchanged.
  EXPECT_EQ(half.bits[9], 30);
  EXPECT_EQ(half.bits[2], 255);
}

TEST(DisplayPyramid, HalvedCopyMatchesTheLiteralAverageInEveryKernelForm) {
  // Widths around the vector block of the halving row, odd sizes, single rows and columns,
  // and rows longer than the picture (a part of a wider buffer).
  const int sizes[][2] = {{1, 1},  {2, 1},  {1, 2},  {3, 3},  {1, 17}, {17, 1},  {18, 4}, {19, 5},
                          {20, 2}, {21, 3}, {35, 6}, {36, 7}, {37, 8}, {203, 9}, {64, 64}};
  // Runs every size under both kernel forms; the choice is set through UseKitKernels, so it holds
  // for later calls too.
  for (kit::KitKernels form : {kit::KitKernels::Portable, kit::KitKernels::Vector}) {
    kit::UseKitKernels(form);
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(testing::Message() << (form == kit::KitKernels::Vector ? "vector " : "portable ") << w << "x" << h);
      const Picture wide = MakePicture(w + 5, h);
      // The view is w wide over a buffer w + 5 wide, so halving must step rows by stride, not by
      // width.
      const RgbRows rows{wide.bits.data(), static_cast<std::ptrdiff_t>(w + 5) * 3, w, h};
      RgbLevel half;
      HalveRgb(rows, half);
      EXPECT_EQ(Bytes(half.bits), testref::HalfSize(rows.bits, w, h, rows.stride));
    }
  }
  // Leaves the vector form selected when the test ends.
  kit::UseKitKernels(kit::KitKernels::Vector);
}

TEST(DisplayPyramid, ReducedCopiesAreKeptUntilThePictureChanges) {
  const Picture src = MakePicture(64, 48);
  DisplayPyramid pyramid;
  // With the arguments (version 1, level 2), a 64-wide picture gives 16, and level 1 is kept on
  // the way.
  const RgbLevel* two = &pyramid.GetLevel(src.Rows(), &src, 1, 2);
  EXPECT_EQ(two->width, 16);
  EXPECT_EQ(pyramid.GetLevelCount(), 2);
  // Asking again for the same version and level returns the same object rather than rebuilding it.
  EXPECT_EQ(&pyramid.GetLevel(src.Rows(), &src, 1, 2), two);
  EXPECT_EQ(pyramid.GetLevelCount(), 2);
  pyramid.GetLevel(src.Rows(), &src, 2, 1);  // a new version starts over
  EXPECT_EQ(pyramid.GetLevelCount(), 1);
}

TEST(DisplayPyramid, OnlyTheBandsAskedForAreMadeAndTheyMatchTheWholeCopy) {
  const Picture src = MakePicture(50, 300);  // level 1: 25 x 150, five bands
  DisplayPyramid pyramid;
  // Asks only for rows 40..69 of level 1. With 32-row bands, these fall in bands 1 and 2.
  const RgbLevel& part = pyramid.GetLevel(src.Rows(), &src, 1, 1, 40, 70);
  EXPECT_EQ(pyramid.GetReadyBands(1), 2);  // rows 32..95
  RgbLevel whole;
  HalveRgb(src.Rows(), whole);
  // Only rows 40..69 are compared; each level-1 row is 75 packed bytes.
  for (int y = 40; y < 70; ++y)
    for (int k = 0; k < 25 * 3; ++k)
      ASSERT_EQ(part.bits[static_cast<std::size_t>(y * 75 + k)], whole.bits[static_cast<std::size_t>(y * 75 + k)]);
  // Level 2 rows 10..20 need level 1 rows 20..40 only.
  pyramid.GetLevel(src.Rows(), &src, 1, 2, 10, 20);
  // Level 1 band 1 was already made, so only band 0 is added, giving three ready.
  EXPECT_EQ(pyramid.GetReadyBands(2), 1);
  EXPECT_EQ(pyramid.GetReadyBands(1), 3);
}

TEST(DisplayPyramid, AChangeOfSomeRowsRemakesOnlyTheirBandsAndMatchesAFreshCopy) {
  // With 32-row bands, the 300 rows of level 1 make 10 bands, and the 75 rows of level 3 make 3.
  Picture src = MakePicture(40, 600);  // level 1: 300 rows (10 bands); level 3: 75 rows (3 bands)
  DisplayPyramid pyramid;
  pyramid.GetLevel(src.Rows(), &src, 1, 3);
  ASSERT_EQ(pyramid.GetReadyBands(1), 10);
  // A piece recoloured in rows 130..169 of the picture.
  for (int y = 130; y < 170; ++y)
    for (int x = 5; x < 30; ++x) src.bits[(static_cast<std::size_t>(y) * 40 + x) * 3 + 1] = 7;
  // The range is end-exclusive. Halving maps rows 130..169 to level-1 rows 65..84, all inside band
  // 2 (rows 64..95); dividing by eight gives level-3 rows 16..21, inside band 0.
  pyramid.InvalidateRows(130, 170);
  EXPECT_EQ(pyramid.GetReadyBands(1), 9);  // level-1 rows 65..84: band 2
  EXPECT_EQ(pyramid.GetReadyBands(3), 2);  // level-3 rows 16..21: band 0
  // Asking again must remake just the stale bands, and the result must be byte-equal to a pyramid
  // built from scratch.
  const RgbLevel& updated = pyramid.GetLevel(src.Rows(), &src, 1, 3);
  DisplayPyramid fresh;
  const RgbLevel& expected = fresh.GetLevel(src.Rows(), &src, 1, 3);
  EXPECT_EQ(Bytes(updated.bits), Bytes(expected.bits));
  // Rows outside the picture, or none, change nothing.
  pyramid.InvalidateRows(-10, 0);
  pyramid.InvalidateRows(600, 900);
  pyramid.InvalidateRows(50, 50);
  EXPECT_EQ(pyramid.GetReadyBands(1), 10);
  EXPECT_EQ(pyramid.GetReadyBands(3), 3);
}

TEST(DisplayResample, LargeReductionsThroughReducedCopiesStayCloseToTheExactAverage) {
  // A smooth picture: the halved copies lose nothing a display would show.
  Picture src{240, 180, std::vector<std::uint8_t>(240 * 180 * 3)};
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) {
      std::uint8_t* q = &src.bits[(static_cast<std::size_t>(y) * 240 + x) * 3];
      q[0] = static_cast<std::uint8_t>(x);
      q[1] = static_cast<std::uint8_t>(y);
      q[2] = static_cast<std::uint8_t>((x + y) / 2);
    }
  for (const auto& [from, dw, dh] :
       {std::tuple{kit::KitRect{0, 0, 240, 180}, 60, 45}, std::tuple{kit::KitRect{13, 7, 213, 157}, 37, 28},
        std::tuple{kit::KitRect{0, 0, 240, 180}, 7, 5}}) {
    SCOPED_TRACE(testing::Message() << dw << "x" << dh);
    std::vector<std::uint8_t> fast(static_cast<std::size_t>(dw) * dh * 3);
    DisplayResampler r;
    DisplayPyramid pyramid;
    // This form is handed a pyramid, a picture key and version 1, so large reductions can start
    // from halved copies.
    r.Resample(src.Rows(), from, RgbTarget{fast.data(), dw * 3, dw, dh}, {0, 0, dw, dh}, pyramid, &src, 1);
    EXPECT_GE(pyramid.GetLevelCount(), 1);
    // The slow reference is given the part as a packed picture, built the same way as in the crop
    // test.
    Picture part{from.right - from.left, from.bottom - from.top, {}};
    for (int y = from.top; y < from.bottom; ++y)
      part.bits.insert(part.bits.end(), src.bits.begin() + (y * 240 + from.left) * 3,
                       src.bits.begin() + (y * 240 + from.right) * 3);
    const std::vector<std::uint8_t> slow =
        testref::SmoothResize(part.bits.data(), part.width, part.height, part.width * 3, dw, dh);
    EXPECT_LE(MaxDifference(fast, slow), 3);
  }
}

TEST(DisplayResample, ThinLinesSurviveLargeReductions) {
  // One-pixel black lines on white every 16 pixels, reduced 8 times: each shows as grey.
  Picture src{256, 256, std::vector<std::uint8_t>(256 * 256 * 3, 255)};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; x += 16) std::fill_n(&src.bits[(static_cast<std::size_t>(y) * 256 + x) * 3], 3, 0);
  std::vector<std::uint8_t> out(32 * 32 * 3);
  DisplayResampler r;
  DisplayPyramid pyramid;
  r.Resample(src.Rows(), {0, 0, 256, 256}, RgbTarget{out.data(), 32 * 3, 32, 32}, {0, 0, 32, 32}, pyramid, &src, 1);
  for (int x = 0; x < 32; ++x) {
    // Output column x averages source columns 8x..8x+7, which include a multiple of 16 only when x
    // is even; row 16 is sampled.
    const int v = out[(16 * 32 + x) * 3];
    if (x % 2 == 0)
      EXPECT_NEAR(v, 255 * 7 / 8, 2) << x;  // one black column in eight
    else
      EXPECT_EQ(v, 255) << x;
  }
}

}  // namespace
}  // namespace view
