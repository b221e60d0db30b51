/*
 * Checks the kit resamplers and the CRasterImage Resize and ResizeFrom paths against literal
 * reference formulas from the support library and against hand-worked numbers. Fast bicubic and
 * area-average output must equal the reference byte for byte, except for rare one-step differences
 * where the exact value sits on a half. The ResizeFrom cases pin which resampler each mode and
 * direction picks, by comparing with direct kit calls, and which description fields travel with
 * the pixels. The rest cover palette and 1-bit depths, argument errors with their last-error
 * codes, and failures that must leave the image untouched or empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/raster_image.h"
#include "support/reference_image_ops.h"

namespace {

using fixtures::Bytes;

bool NearHalfTie(double sum) {
  const double v = sum + 0.5;
  return std::fabs(v - std::round(v)) < 1e-9;
}

// Compares the fast bicubic resampler with the literal 16-tap form on a source that may be
// a sub-rectangle of a larger buffer (row length larger than the width).
void ExpectBicubicMatchesLiteral(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srb, unsigned dw,
                                 unsigned dh) {
  SCOPED_TRACE(testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh << " row " << srb);
  // Output rows are packed at 3 * dw bytes; the three bytes past the last pixel lie outside the
  // compared area.
  std::vector<std::uint8_t> out(3ull * dw * dh + 3);
  ASSERT_TRUE(kit::ResizeBicubic(src, sw, sh, srb, out.data(), dw, dh, 3ull * dw, 3));
  EXPECT_EQ(kit::GetLastKitError(), 0);
  int ties = 0;
  // Every channel of every output pixel is checked against the reference 16-tap sum, so a
  // misplaced tap or a wrong weight shows up as a mismatch.
  for (unsigned y = 0; y < dh; ++y)
    for (unsigned x = 0; x < dw; ++x)
      for (int c = 0; c < 3; ++c) {
        const double sum = reference::BicubicSum(src, sw, sh, srb, 3, dw, dh, x, y, c);
        const int want = reference::BicubicByte(sum);
        const int got = out[3ull * (y * dw + x) + c];
        // A mismatch is accepted only at a half tie and only by one step; anything else stops the
        // case and reports the pixel and the exact sum.
        if (got == want) continue;
        ASSERT_TRUE(NearHalfTie(sum) && std::abs(got - want) == 1)
            << "at " << x << "," << y << " channel " << c << ": " << got << " vs " << want << " (sum " << sum << ")";
        ++ties;
      }
  // Ties are counted over the whole output, and more than two fail the case.
  EXPECT_LE(ties, 2) << "ties should be rare";
}

TEST(ResizeBicubic, MatchesTheLiteral16TapFormAcrossSizes) {
  struct Case {
    unsigned sw, sh, dw, dh;
  };
  // Cases cover a 1x1 source, shrinking to a single pixel, a one-row and a one-column picture,
  // widening while shortening, and an unchanged size.
  const Case cases[] = {{1, 1, 3, 2},     {2, 2, 1, 1},        {4, 4, 7, 9},    {7, 5, 3, 2},
                        {13, 11, 40, 37}, {100, 100, 200, 50}, {64, 48, 1, 1},  {3, 1, 10, 1},
                        {1, 9, 4, 20},    {333, 17, 1000, 6},  {50, 60, 50, 60}};
  for (const auto& c : cases) {
    CRasterImage img;
    fixtures::NoiseRgb(img, c.sw, c.sh);
    ExpectBicubicMatchesLiteral(img.GetBits(), c.sw, c.sh, img.GetRowBytes(), c.dw, c.dh);
  }
}

TEST(ResizeBicubic, ResamplesASubRectangleWithTheWholeRowLength) {
  // Printing resamples a share of the picture in place: the source pointer is the share's
  // top-left pixel and rows are the whole picture's length.
  CRasterImage img;
  fixtures::NoiseRgb(img, 30, 20);
  // The share starts at row 3, column 5 (five pixels of 3 bytes), so a 12x9 share spans rows 3 to
  // 11 and columns 5 to 16 of the 30x20 picture.
  const std::uint8_t* share = img.GetBits() + 3 * img.GetRowBytes() + 5 * 3;
  ExpectBicubicMatchesLiteral(share, 12, 9, img.GetRowBytes(), 25, 17);
  ExpectBicubicMatchesLiteral(share, 12, 9, img.GetRowBytes(), 5, 4);
  // The share's last row must be the last one read: the rows below differ.
  CRasterImage a, b;
  fixtures::NoiseRgb(a, 30, 20);
  fixtures::NoiseRgb(b, 30, 20);
  // Rows 12 to 19 of b are zeroed, and the comparison needs NoiseRgb to fill a and b alike for the
  // same size; any read below row 11, such as an edge tap running past the share's last row, would
  // make outA and outB differ.
  for (unsigned y = 12; y < 20; ++y) std::memset(b.GetBits() + y * b.GetRowBytes(), 0, b.GetRowBytes());
  std::vector<std::uint8_t> outA(3 * 25 * 17 + 3), outB(outA.size());
  // Offset 15 is the same five-pixel column offset as above, and 75 is the packed row length of 25
  // output pixels.
  ASSERT_TRUE(
      kit::ResizeBicubic(a.GetBits() + 3 * a.GetRowBytes() + 15, 12, 9, a.GetRowBytes(), outA.data(), 25, 17, 75, 3));
  ASSERT_TRUE(
      kit::ResizeBicubic(b.GetBits() + 3 * b.GetRowBytes() + 15, 12, 9, b.GetRowBytes(), outB.data(), 25, 17, 75, 3));
  EXPECT_EQ(outA, outB);
}

TEST(ResizeBicubic, HandComputedValuesWithEdgeRepeatRoundingAndClamp) {
  // One row of 6 pixels enlarged to 12: output i samples source i / 2, weights at d = 0.5
  // are -1/8, 5/8, 5/8, -1/8.
  struct Case {
    std::uint8_t row[6];
    unsigned i;
    int want;
  };
  const Case cases[] = {
      {{0, 100, 200, 100, 100, 100}, 0, 0},     // d = 0: the pixel itself
      {{0, 100, 200, 100, 100, 100}, 1, 38},    // taps 0(edge),0,100,200: 37.5 + 0.5 -> 38
      {{0, 100, 200, 100, 100, 100}, 3, 175},   // 0,100,200,100: 175 + 0.5 -> 175
      {{0, 100, 200, 100, 100, 100}, 11, 100},  // taps past the right edge repeat it
      {{0, 0, 0, 255, 255, 255}, 3, 0},         // undershoot -31.875 clamps to 0
      {{0, 0, 0, 255, 255, 255}, 5, 128},       // 127.5 + 0.5 -> 128
      {{0, 0, 0, 255, 255, 255}, 7, 255},       // overshoot 286.875 clamps to 255
      {{10, 20, 30, 40, 50, 60}, 5, 35},        // a ramp stays a ramp
  };
  for (const auto& c : cases) {
    // Each source pixel is grey, all three channels equal, so channels 0 and 2 of the output must
    // agree; the row is 18 bytes with three spare bytes after it.
    std::uint8_t src[18 + 3];
    for (int x = 0; x < 6; ++x) src[3 * x] = src[3 * x + 1] = src[3 * x + 2] = c.row[x];
    std::uint8_t out[36 + 3];
    // Enlarging 6 to 12 puts every odd output at d = 0.5; for example, output 5 sits at source 2.5
    // and takes taps 1 to 4.
    ASSERT_TRUE(kit::ResizeBicubic(src, 6, 1, 18, out, 12, 1, 36, 3));
    EXPECT_EQ(out[3 * c.i], c.want) << "output " << c.i;
    EXPECT_EQ(out[3 * c.i + 2], c.want);
  }
}

TEST(ShrinkAreaAverage, WeighsCutPixelsByTheirCoveredFraction) {
  // 3 -> 2: output 0 covers pixel 0 and half of pixel 1, output 1 the other half and pixel 2.
  const std::uint8_t src[9 + 3] = {0, 0, 0, 90, 90, 90, 30, 30, 30};
  std::uint8_t out[6 + 3];
  ASSERT_TRUE(kit::ShrinkAreaAverage(src, 3, 1, 9, out, 2, 1, 6, 3, 1));
  EXPECT_EQ(out[0], 30);  // (0 + 45) / 1.5
  EXPECT_EQ(out[3], 50);  // (45 + 30) / 1.5
  // Halves round up: (1 + 2) / 2 = 1.5 -> 2.
  const std::uint8_t pair[6 + 3] = {1, 1, 1, 2, 2, 2};
  ASSERT_TRUE(kit::ShrinkAreaAverage(pair, 2, 1, 6, out, 1, 1, 3, 3, 1));
  EXPECT_EQ(out[0], 2);
}

TEST(ShrinkAreaAverage, MatchesTheLiteralAreaIntegralAcrossSizes) {
  struct Case {
    unsigned sw, sh, dw, dh;
  };
  // Cases include a one-axis shrink (5x5 to 5x2), a whole row to one pixel, and 64 to 63, where
  // nearly every output straddles two source pixels.
  const Case cases[] = {{3, 1, 2, 1}, {10, 7, 3, 2}, {100, 100, 50, 50}, {17, 13, 5, 4},
                        {5, 5, 5, 2}, {9, 1, 1, 1},  {64, 64, 63, 1},    {37, 29, 11, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    CRasterImage img;
    fixtures::NoiseRgb(img, c.sw, c.sh);
    std::vector<std::uint8_t> out(3ull * c.dw * c.dh + 3);
    ASSERT_TRUE(kit::ShrinkAreaAverage(img.GetBits(), c.sw, c.sh, img.GetRowBytes(), out.data(), c.dw, c.dh,
                                       3ull * c.dw, 3, 1));
    for (unsigned y = 0; y < c.dh; ++y)
      for (unsigned x = 0; x < c.dw; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const double ref =
              reference::AreaAverage(img.GetBits(), c.sw, c.sh, img.GetRowBytes(), 3, c.dw, c.dh, x, y, ch);
          const int got = out[3ull * (y * c.dw + x) + ch];
          // The reference integral is rounded half up, the same rule the hand case above shows for
          // 1.5.
          const int want = static_cast<int>(std::floor(ref + 0.5));
          if (got != want) {
            // Off by one is tolerated only when the reference fraction is a half within 1e-9;
            // unlike the bicubic check, there is no cap on how many.
            ASSERT_TRUE(std::fabs(ref - std::floor(ref) - 0.5) < 1e-9 && std::abs(got - want) == 1)
                << x << "," << y << " ch " << ch << ": " << got << " vs " << ref;
          }
        }
  }
}

TEST(Resample, ConstantPicturesStayConstantInEveryModeAndDepth) {
  const unsigned sizes[][2] = {{13, 7}, {40, 40}, {3, 90}, {1, 1}};
  // Modes -1 to 8 include a negative value and larger ones, and each must succeed and keep a flat
  // picture flat at every depth and size.
  for (int mode = -1; mode <= 8; ++mode) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " to " << size[0] << "x" << size[1]);
      CRasterImage rgb;
      // The 20x20 source is enlarged to 40x40 and shrunk or reshaped to the other three sizes,
      // down to 1x1.
      fixtures::Rgb(rgb, 20, 20, [](unsigned, unsigned) { return kit::MakeColorRef(17, 200, 99); });
      ASSERT_EQ(rgb.Resize({static_cast<int>(size[0]), static_cast<int>(size[1])}, mode), 0);
      ASSERT_EQ(rgb.m_width, size[0]);
      for (unsigned y = 0; y < rgb.m_height; ++y)
        for (unsigned x = 0; x < rgb.m_width; ++x) ASSERT_EQ(rgb.GetPixel24(x, y), kit::MakeColorRef(17, 200, 99));

      CRasterImage pal;
      fixtures::Indexed(pal, 20, 20, 4, [](unsigned, unsigned) { return std::uint8_t{2}; });
      fixtures::SetEntry(pal, 0, 0, 0, 0);
      fixtures::SetEntry(pal, 1, 255, 255, 255);
      fixtures::SetEntry(pal, 2, 30, 60, 90);
      // Entry 3 differs from entry 2 by one step in red, so any step that turns a colour back into
      // an index must still land on 2 exactly.
      fixtures::SetEntry(pal, 3, 31, 60, 90);
      ASSERT_EQ(pal.Resize({static_cast<int>(size[0]), static_cast<int>(size[1])}, mode), 0);
      // Every byte counted by ImageBytes must still read index 2.
      for (unsigned i = 0; i < pal.ImageBytes(); ++i) ASSERT_EQ(pal.GetBits()[i], 2);

      CRasterImage bits;
      // An all-set 1-bit picture must stay all set, whatever the mode.
      fixtures::Bits(bits, 20, 20, [](unsigned, unsigned) { return true; });
      ASSERT_EQ(bits.Resize({static_cast<int>(size[0]), static_cast<int>(size[1])}, mode), 0);
      for (unsigned y = 0; y < bits.m_height; ++y)
        for (unsigned x = 0; x < bits.m_width; ++x) ASSERT_TRUE(fixtures::BitAt(bits, x, y));
    }
  }
}

// Output of one kit resampler on an image, for comparing with ResizeFrom's choice.
std::vector<std::uint8_t> Direct(const CRasterImage& src, unsigned dw, unsigned dh,
                                 bool (*fn)(const std::uint8_t*, unsigned, unsigned, std::size_t, std::uint8_t*,
                                            unsigned, unsigned, std::size_t, int)) {
  std::vector<std::uint8_t> out(3ull * dw * dh + 3);
  EXPECT_TRUE(fn(src.GetBits(), src.m_width, src.m_height, src.GetRowBytes(), out.data(), dw, dh, 3ull * dw, 3));
  // Trimming the three spare bytes leaves exactly the packed pixels, the length Bytes gives for
  // the resized image, so the vectors can be compared.
  out.resize(3ull * dw * dh);
  return out;
}

// Packed area-average output for comparison with ResizeFrom; ShrinkAreaAverage takes one more
// argument than Direct's function pointer allows, so it gets its own helper.
std::vector<std::uint8_t> Area(const CRasterImage& src, unsigned dw, unsigned dh) {
  std::vector<std::uint8_t> out(3ull * dw * dh + 3);
  EXPECT_TRUE(kit::ShrinkAreaAverage(src.GetBits(), src.m_width, src.m_height, src.GetRowBytes(), out.data(), dw, dh,
                                     3ull * dw, 3, 1));
  out.resize(3ull * dw * dh);
  return out;
}

TEST(ResizeFrom, ChoosesTheResamplerByModeAndDirection) {
  // A step edge: bicubic overshoots, area averaging and bilinear do not.
  CRasterImage src;
  // Red steps from 40 to 210 at column 50 and blue is its complement, while green mixes x and y so
  // that rows differ.
  fixtures::Rgb(src, 100, 100, [](unsigned x, unsigned y) {
    const int v = x < 50 ? 40 : 210;
    return kit::MakeColorRef(v, (x * 2 + y) & 0xFF, 255 - v);
  });
  // The description fields get non-default values so the checks below can tell which ones
  // ResizeFrom copies.
  src.m_xRes = 300;
  src.m_yRes = 200;
  src.m_resUnit = 2;
  src.m_fileType = 6;
  src.m_path = "source.png";
  src.m_page = 3;

  struct Case {
    int mode;
    unsigned w, h;
    int method;
  };  // 0 bicubic, 1 area, 2 bilinear
  // In this table, mode 3 takes area averaging for 50x50, where both sides shrink, and bicubic for
  // 200x50 and 100x101. Mode 0 and the out-of-range modes -1 and 42 take bilinear. Mode 1 takes
  // bicubic when shrinking. Mode 2 takes area when shrinking and bilinear for 200x50.
  const Case cases[] = {{3, 200, 50, 0}, {3, 50, 50, 1},  {3, 100, 101, 0}, {0, 200, 50, 2}, {0, 50, 50, 2},
                        {-1, 50, 50, 2}, {42, 50, 50, 2}, {1, 50, 50, 0},   {2, 50, 50, 1},  {2, 200, 50, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.w << "x" << c.h);
    CRasterImage dst;
    // dst starts with its own path and page, and these must survive the resize.
    dst.m_path = "mine";
    dst.m_page = 9;
    ASSERT_EQ(dst.ResizeFrom(src, c.w, c.h, c.mode), 0);
    ASSERT_EQ(dst.m_width, c.w);
    ASSERT_EQ(dst.m_height, c.h);
    ASSERT_EQ(dst.m_bits, 24);
    const std::vector<std::uint8_t> got = Bytes(dst);
    const std::vector<std::uint8_t> want = c.method == 0   ? Direct(src, c.w, c.h, kit::ResizeBicubic)
                                           : c.method == 1 ? Area(src, c.w, c.h)
                                                           : Direct(src, c.w, c.h, kit::ResizeBilinear);
    EXPECT_EQ(got, want);
    // Resolution and type come along; path and page stay this image's own.
    EXPECT_EQ(dst.m_xRes, 300u);
    EXPECT_EQ(dst.m_yRes, 200u);
    EXPECT_EQ(dst.m_resUnit, 2);
    EXPECT_EQ(dst.m_fileType, 6);
    EXPECT_EQ(dst.m_path, "mine");
    EXPECT_EQ(dst.m_page, 9);
  }
  // The bicubic choice really overshoots at the step (the red channel exceeds 210).
  CRasterImage big;
  // 200x50 in mode 3 is the bicubic case of the table, and row 10 crosses the step at source
  // column 50.
  ASSERT_EQ(big.ResizeFrom(src, 200, 50, 3), 0);
  int maxRed = 0;
  for (unsigned x = 0; x < 200; ++x) maxRed = std::max(maxRed, kit::RedOf(big.GetPixel24(x, 10)));
  EXPECT_GT(maxRed, 210);
}

TEST(ResizeFrom, SameSizeIsAPlainCopyInEveryMode) {
  CRasterImage src;
  fixtures::NoiseRgb(src, 31, 17);
  src.m_path = "a.png";
  // Every mode from -1 to 7 gives a byte-identical copy at the same size; unlike the resizing
  // cases above, the path is copied as well.
  for (int mode = -1; mode <= 7; ++mode) {
    CRasterImage dst;
    ASSERT_EQ(dst.ResizeFrom(src, 31, 17, mode), 0);
    EXPECT_EQ(Bytes(dst), Bytes(src)) << "mode " << mode;
    EXPECT_EQ(dst.m_path, "a.png");  // a copy carries the whole description
  }
}

TEST(ResizeFrom, EightBitPicturesKeepTheirPaletteAndAreNeverAveraged) {
  // A black/white checkerboard shrunk smoothly would average to grey if the indices were
  // treated as levels or the colours averaged; an 8-bit picture only ever holds its entries.
  CRasterImage src;
  fixtures::Indexed(src, 40, 40, 3,
                    [](unsigned x, unsigned y) { return static_cast<std::uint8_t>(((x ^ y) & 1) ? 1 : 0); });
  fixtures::SetEntry(src, 0, 0, 0, 0);
  fixtures::SetEntry(src, 1, 255, 255, 255);
  fixtures::SetEntry(src, 2, 128, 128, 128);
  // Each mode shrinks 40x40 to 13x13, and the result must stay 8-bit with the same three entries.
  for (int mode : {3, 0, 1}) {
    CRasterImage dst;
    ASSERT_EQ(dst.ResizeFrom(src, 13, 13, mode), 0);
    EXPECT_EQ(dst.m_bits, 8);
    EXPECT_EQ(dst.m_paletteCount, 3);
    // The palette is compared as raw memory over three entries, so order and every field must
    // match.
    EXPECT_EQ(std::memcmp(dst.m_palette, src.m_palette, 3 * sizeof(kit::PaletteEntry)), 0);
    for (unsigned i = 0; i < dst.ImageBytes(); ++i) ASSERT_LT(dst.GetBits()[i], 3);
  }
}

TEST(ResizePalette8, NearestEntryTiesPickTheLowestIndex) {
  CRasterImage src;
  // Every source pixel is index 2, and entry 0 holds the same red.
  fixtures::Indexed(src, 4, 4, 3, [](unsigned, unsigned) { return std::uint8_t{2}; });
  fixtures::SetEntry(src, 0, 255, 0, 0);
  fixtures::SetEntry(src, 1, 0, 255, 0);
  fixtures::SetEntry(src, 2, 255, 0, 0);  // the same red again
  // The output is index 0, not the source's 2, so the resized index comes from a nearest-colour
  // search over the palette that keeps the first of equal entries.
  ASSERT_EQ(src.Resize({9, 7}, 3), 0);
  for (unsigned i = 0; i < src.ImageBytes(); ++i) ASSERT_EQ(src.GetBits()[i], 0);
}

TEST(Resize1Bit, TakesThePixelUnderEachOutputPixel) {
  CRasterImage src;
  // Set pixels lie on the diagonals where x + y is a multiple of 3.
  fixtures::Bits(src, 10, 3, [](unsigned x, unsigned y) { return (x + y) % 3 == 0; });
  CRasterImage dst;
  // This is an exact doubling in mode 3, so each output pixel maps to source (x / 2, y / 2) with
  // no averaging, and the result stays 1-bit with two entries.
  ASSERT_EQ(dst.ResizeFrom(src, 20, 6, 3), 0);
  EXPECT_EQ(dst.m_bits, 1);
  EXPECT_EQ(dst.m_paletteCount, 2);
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 20; ++x)
      EXPECT_EQ(fixtures::BitAt(dst, x, y), fixtures::BitAt(src, x / 2, y / 2)) << x << "," << y;
}

TEST(Shrink1BitThreshold, AreaShrinkKeepsThinLinesOfTheMinorityColour) {
  // Mostly 0 bits with one line of 1s: threshold 64, so a quarter coverage survives.
  CRasterImage ink;
  // Shrinking 40 to 10 makes each output a 4x4 block. The line at x = 9 falls in output column 2
  // (source 8 to 11) and covers a quarter of it, while column 3 reads source 12 to 15 and has
  // none.
  fixtures::Bits(ink, 40, 40, [](unsigned x, unsigned) { return x == 9; });
  ASSERT_EQ(ink.Resize({10, 10}, 2), 0);
  for (unsigned y = 0; y < 10; ++y) {
    EXPECT_TRUE(fixtures::BitAt(ink, 2, y));
    EXPECT_FALSE(fixtures::BitAt(ink, 3, y));
  }
  // Mostly 1 bits with one line of 0s: threshold 192, so the 0 line survives too.
  CRasterImage paper;
  // This is the same picture with the bits inverted: the 0 line must survive in column 2, and
  // column 3 stays set.
  fixtures::Bits(paper, 40, 40, [](unsigned x, unsigned) { return x != 9; });
  ASSERT_EQ(paper.Resize({10, 10}, 2), 0);
  for (unsigned y = 0; y < 10; ++y) {
    EXPECT_FALSE(fixtures::BitAt(paper, 2, y));
    EXPECT_TRUE(fixtures::BitAt(paper, 3, y));
  }
  std::uint64_t zeros = 0, ones = 0;
  CRasterImage odd;
  // Each row has 13 pixels with the first five set, giving 5 ones and 8 zeros a row, so 10 and 16
  // over two rows.
  fixtures::Bits(odd, 13, 2, [](unsigned x, unsigned) { return x < 5; });
  // Byte 1 holds pixels 8 to 12 and then three bits past the width, and setting those must change
  // neither count.
  odd.GetBits()[1] |= 0x07;  // padding bits past the width are not pixels
  ASSERT_TRUE(kit::Count1BitPixels(odd.GetBits(), 13, 2, odd.GetRowBytes(), &zeros, &ones));
  EXPECT_EQ(ones, 10u);
  EXPECT_EQ(zeros, 16u);
}

TEST(ResampleFiltered, KernelsKeepRampsAndRefuseUnknownIds) {
  CRasterImage src;
  // Red rises by 4 per column: 0, 4, ... 252.
  fixtures::Rgb(src, 64, 8, [](unsigned x, unsigned) { return kit::MakeColorRef(static_cast<int>(x * 4), 0, 0); });
  for (int mode : {5, 6, 7}) {
    CRasterImage dst;
    // Modes 5, 6 and 7 each halve 64 to 32. Source 2x and 2x+1 have reds 8x and 8x+4, for a mean
    // of 8x+2, e.g. 34 at x = 4; only columns 4 to 27, away from the edges, are checked.
    ASSERT_EQ(dst.ResizeFrom(src, 32, 4, mode), 0);
    // Away from the edges a linear ramp stays linear: pixel x averages source 2x and 2x+1.
    for (unsigned x = 4; x < 28; ++x)
      EXPECT_NEAR(kit::RedOf(dst.GetPixel24(x, 2)), 8.0 * x + 2, 1.0) << "mode " << mode;
  }
  std::uint8_t out[12];
  // Filter id 77 is not one the resampler knows, so the call fails with kErrUnsupported.
  EXPECT_FALSE(kit::ResampleFiltered(src.GetBits(), 64, 8, src.GetRowBytes(), out, 1, 1, 3, 3, 77));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrUnsupported);
}

TEST(Resample, BadArgumentsFailWithACodeAndTheNextCallClearsIt) {
  std::uint8_t buf[64] = {};
  // A null source fails with kErrNoPixels.
  EXPECT_FALSE(kit::ResizeBicubic(nullptr, 2, 2, 6, buf, 2, 2, 6, 3));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoPixels);
  // The row is 5 bytes against the 6 that two 3-byte pixels need; only a nonzero code is required
  // here.
  EXPECT_FALSE(kit::ShrinkAreaAverage(buf, 2, 2, 5, buf + 32, 1, 1, 3, 3, 1));  // row shorter than 2 pixels
  EXPECT_NE(kit::GetLastKitError(), 0);
  EXPECT_FALSE(kit::ResizeBilinear(buf, 0, 2, 6, buf + 32, 1, 1, 3, 3));
  // The row length 1 is the offending argument, and no particular code is checked.
  EXPECT_FALSE(kit::Resize1Bit(buf, 9, 2, 1, buf + 32, 1, 1, 1));  // 9 bits need 2 bytes a row
  // ResizeNearest succeeds here and leaves the last error at 0, not the code from the failures
  // above.
  EXPECT_TRUE(kit::ResizeNearest(buf, 2, 2, 6, buf + 32, 1, 1, 3, 3));
  EXPECT_EQ(kit::GetLastKitError(), 0);
}

TEST(Resize, FailureLeavesTheImageAsItWas) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 60, 40);
  const std::uint8_t* before = img.GetBits();
  const std::vector<std::uint8_t> bytes = Bytes(img);
  {
    // ScopedKitLimits lowers the limits only inside this block, and they return to the previous
    // ones at its end.
    kit::ScopedKitLimits small({1000, 10000});
    EXPECT_EQ(img.Resize({120, 80}, 3), 1);  // 28800 bytes: beyond the limit
  }
  // A zero or negative width fails with 5 in either mode.
  EXPECT_EQ(img.Resize({0, 80}, 3), 5);
  EXPECT_EQ(img.Resize({-4, 80}, 0), 5);
  // After all three failures, the buffer pointer and bytes are unchanged, so no new buffer
  // replaced the old one.
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(img.m_width, 60u);
  EXPECT_EQ(Bytes(img), bytes);
  // A working buffer of the resampler beyond the limit: the picture itself fits.
  {
    // 3 * 500 * 2 = 3000 bytes is exactly the 500x2 picture, so this failure must come from a
    // larger working buffer inside the resampler; only a nonzero return is required.
    kit::ScopedKitLimits small({1000, 3 * 500 * 2});
    EXPECT_NE(img.Resize({500, 2}, 3), 0);
  }
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(Bytes(img), bytes);
}

TEST(ResizeFrom, FailureIntoAFullImageLeavesItEmpty) {
  CRasterImage src, dst;
  fixtures::NoiseRgb(src, 60, 40);
  fixtures::NoiseRgb(dst, 5, 5);
  {
    kit::ScopedKitLimits small({1000, 10000});
    EXPECT_EQ(dst.ResizeFrom(src, 120, 80, 3), 1);
  }
  // Unlike Resize, a failed ResizeFrom leaves the target empty rather than holding its old 5x5
  // picture.
  EXPECT_FALSE(dst.IsValid());
  CRasterImage empty;
  // An empty source fails with 5, the same code as a bad size.
  EXPECT_EQ(dst.ResizeFrom(empty, 10, 10, 3), 5);
}

TEST(ResizeFrom, SelfAsSourceResizesInPlace) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 20, 10);
  CRasterImage copy;
  // copy keeps the original pixels, because img is overwritten by the call below.
  ASSERT_EQ(copy.CopyFrom(img), 0);
  // Source and target are the same object, and halving both sides in mode 3 is the area case. The
  // result must therefore equal area averaging of the untouched copy, which needs the source read
  // in full before img's pixels change.
  ASSERT_EQ(img.ResizeFrom(img, 10, 5, 3), 0);
  EXPECT_EQ(Bytes(img), Area(copy, 10, 5));
}

}  // namespace
