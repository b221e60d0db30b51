/*
 * Checks rotation: the canvas size for a turn, nearest and smooth turns of CRasterImage against
 * the literal reference mappings, background filling, and mirror and flip. Sizes and pixels are
 * compared with reference::RotateNearest and reference::RotateBicubic, mostly on pictures whose
 * colour encodes each pixel's own coordinates, so a turned pixel shows where it came from. Further
 * cases pin the direction of positive angles, the background row and column left by quarter and
 * half turns, palette and 1-bit pictures following the 24-bit mapping, both kernel forms of the
 * smooth path, and failures that must leave the picture untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_geometry.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/raster_image.h"
#include "support/reference_image_ops.h"

namespace {

using fixtures::Bytes;
// kWhite is the background fill in most turns, with all three bytes at 255.
constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr double kPi = std::numbers::pi;

TEST(GetRotatedSize, CanvasHoldsTheTurnedCorners) {
  struct Case {
    unsigned w, h;
    double angle;
    int cw, ch;
  };
  // The sides are w|cos| + h|sin| and w|sin| + h|cos| rounded to nearest. For 1000x500 at 0.1:
  // 995.0 + 49.9 = 1044.9 gives 1045, and 99.8 + 497.5 = 597.3 gives 597. A 7x3 at pi/4 gives
  // 7.07, so 7, and negative angles give the same size.
  const Case cases[] = {{300, 200, kPi / 2, 200, 300}, {1000, 500, 0.1, 1045, 597},    {1000, 500, -0.1, 1045, 597},
                        {10, 10, kPi, 10, 10},         {100, 1, kPi / 2, 1, 100},      {4000, 5000, 0.1, 4479, 5374},
                        {7, 3, kPi / 4, 7, 7},         {640, 480, -kPi / 6, 794, 736}, {5, 5, 2 * kPi, 5, 5}};
  for (const auto& c : cases) {
    kit::KitSize size;
    ASSERT_TRUE(kit::GetRotatedSize(c.w, c.h, c.angle, &size, nullptr, nullptr));
    EXPECT_EQ(size, (kit::KitSize{c.cw, c.ch})) << c.w << "x" << c.h << " at " << c.angle;
  }
  kit::KitSize size;
  // NaN and infinite angles are refused.
  EXPECT_FALSE(kit::GetRotatedSize(10, 10, std::numeric_limits<double>::quiet_NaN(), &size, nullptr, nullptr));
  EXPECT_FALSE(kit::GetRotatedSize(10, 10, std::numeric_limits<double>::infinity(), &size, nullptr, nullptr));
  EXPECT_FALSE(kit::GetRotatedSize(1'000'000, 1'000'000, 0.5, &size, nullptr, nullptr));  // beyond the side limit
}

TEST(Rotate, ZeroAngleChangesNothing) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 9, 7);
  const std::uint8_t* before = img.GetBits();
  const std::vector<std::uint8_t> bytes = Bytes(img);
  // Angle 0 keeps the same buffer, not just the same bytes.
  EXPECT_EQ(img.Rotate(0.0, kWhite, true), 0);
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(Bytes(img), bytes);
  CRasterImage empty;
  // Rotating an empty image fails with 5.
  EXPECT_EQ(empty.Rotate(0.5, kWhite, true), 5);
}

TEST(Rotate, QuarterTurnFollowsTheStatedMapping) {
  // Canvas (x, y) comes from source (y, 200 - x) up to rounding of cos(pi/2) ~ 6e-17, so the
  // source's top row would land on column 200, just outside: canvas column 0 keeps the
  // background and the former top row is dropped. The right column holds source row 1.
  CRasterImage img;
  // CoordColour stores each pixel's coordinates in its colour, and CoordX and CoordY read them
  // back after the turn.
  fixtures::Rgb(img, 300, 200, fixtures::CoordColour);
  std::vector<std::uint8_t> src = Bytes(img);
  ASSERT_EQ(img.Rotate(kPi / 2, kWhite, true), 0);
  ASSERT_EQ(img.m_width, 200u);
  ASSERT_EQ(img.m_height, 300u);
  for (unsigned y = 0; y < 300; ++y) ASSERT_EQ(img.GetPixel24(0, y), kWhite) << y;
  for (unsigned y = 0; y < 300; ++y) {
    for (unsigned x = 1; x < 200; ++x) {
      const kit::ColorRef c = img.GetPixel24(x, y);
      // Canvas column x holds source row 200 - x, so column 1 holds row 199 and column 199 holds
      // row 1; the source column may differ from y by one through rounding.
      ASSERT_EQ(fixtures::CoordY(c), 200 - x) << x << "," << y;
      ASSERT_LE(std::abs(static_cast<int>(fixtures::CoordX(c)) - static_cast<int>(y)), 1) << x << "," << y;
    }
  }
  for (unsigned y = 0; y < 300; ++y) EXPECT_NE(fixtures::CoordY(img.GetPixel24(199, y)), 0u);
  // Interior pixels where the formula puts them, exactly.
  unsigned w = 0, h = 0;
  // RotateNearest also reports the canvas size through w and h, which this test does not check.
  const std::vector<std::uint8_t> want = reference::RotateNearest(src, 300, 200, kPi / 2, kWhite, &w, &h);
  EXPECT_EQ(Bytes(img), want);
}

TEST(Rotate, SmallTurnOfALargePictureHasWhiteCornersAndFollowsTheFormula) {
  CRasterImage img;
  fixtures::Rgb(img, 1000, 500, fixtures::CoordColour);
  std::vector<std::uint8_t> src = Bytes(img);
  ASSERT_EQ(img.Rotate(0.1, kWhite, true), 0);
  ASSERT_EQ(img.m_width, 1045u);
  ASSERT_EQ(img.m_height, 597u);
  // All four corners lie outside the turned picture.
  EXPECT_EQ(img.GetPixel24(0, 0), kWhite);
  EXPECT_EQ(img.GetPixel24(1044, 0), kWhite);
  EXPECT_EQ(img.GetPixel24(0, 596), kWhite);
  EXPECT_EQ(img.GetPixel24(1044, 596), kWhite);
  // The centre of the canvas shows the centre of the picture.
  const kit::ColorRef centre = img.GetPixel24(522, 298);
  EXPECT_NEAR(fixtures::CoordX(centre), 500, 2);
  EXPECT_NEAR(fixtures::CoordY(centre), 250, 2);
  unsigned w = 0, h = 0;
  const std::vector<std::uint8_t> want = reference::RotateNearest(src, 1000, 500, 0.1, kWhite, &w, &h);
  EXPECT_EQ(Bytes(img), want);
}

TEST(Rotate, PositiveAnglesTurnClockwiseNegativeOnesTheOtherWay) {
  // Clockwise on the screen (y downward): the top edge runs down to the right, so the
  // canvas's top-left holds picture and its top-right background.
  for (double angle : {0.1, -0.1}) {
    CRasterImage img;
    // The picture is flat dark grey, so any non-white pixel is picture.
    fixtures::Rgb(img, 1000, 500, [](unsigned, unsigned) { return kit::MakeColorRef(10, 10, 10); });
    ASSERT_EQ(img.Rotate(angle, kWhite, true), 0);
    // (60, 2) sits near the top-left and (980, 4) near the top-right. At +0.1 the top edge dips
    // toward the right, so only the left point is covered; at -0.1 it is the reverse.
    const bool leftFilled = img.GetPixel24(60, 2) != kWhite;
    const bool rightFilled = img.GetPixel24(980, 4) != kWhite;
    EXPECT_EQ(leftFilled, angle > 0) << angle;
    EXPECT_EQ(rightFilled, angle < 0) << angle;
  }
}

TEST(Rotate, MatchesTheLiteralMappingAcrossSizesAndAngles) {
  // Angles include a near-zero 1e-9, a half turn, a negative quarter turn and 2.5; sizes run from
  // 1x1 to a thin 64x3.
  const double angles[] = {0.3, -0.7, kPi, -kPi / 2, 1e-9, 2.5, kPi / 4};
  const unsigned sizes[][2] = {{1, 1}, {2, 5}, {17, 9}, {64, 3}};
  for (double a : angles) {
    for (const auto& s : sizes) {
      CRasterImage img;
      fixtures::Rgb(img, s[0], s[1], fixtures::CoordColour);
      const std::vector<std::uint8_t> src = Bytes(img);
      // The background 0x123456 has three different bytes, so a fill with the wrong colour or byte
      // order shows.
      ASSERT_EQ(img.Rotate(a, 0x123456, true), 0);
      unsigned w = 0, h = 0;
      const std::vector<std::uint8_t> want = reference::RotateNearest(src, s[0], s[1], a, 0x123456, &w, &h);
      // The canvas size must match the reference as well as the pixels.
      EXPECT_EQ(img.m_width, w);
      EXPECT_EQ(img.m_height, h);
      EXPECT_EQ(Bytes(img), want) << s[0] << "x" << s[1] << " at " << a;
    }
  }
}

TEST(Rotate, HalfTurnLeavesTheFirstRowAndColumnAsBackground) {
  // Source positions are pixel corners, so at pi canvas (x, y) reads about source
  // (W - x, H - y) (rounding of sin(pi) moves some by one; the literal-mapping test pins
  // them exactly): the first row and column keep the background.
  CRasterImage img;
  fixtures::Rgb(img, 37, 23, fixtures::CoordColour);
  ASSERT_EQ(img.Rotate(kPi, kWhite, true), 0);
  ASSERT_EQ(img.m_width, 37u);
  ASSERT_EQ(img.m_height, 23u);
  for (unsigned y = 0; y < 23; ++y)
    for (unsigned x = 0; x < 37; ++x) {
      // Row 0 and column 0 stay background, and every other pixel is picture within one of (37 -
      // x, 23 - y).
      if (x == 0 || y == 0) {
        ASSERT_EQ(img.GetPixel24(x, y), kWhite) << x << "," << y;
      } else {
        const kit::ColorRef c = img.GetPixel24(x, y);
        ASSERT_NE(c, kWhite);
        ASSERT_LE(std::abs(static_cast<int>(fixtures::CoordX(c)) - static_cast<int>(37 - x)), 1) << x << "," << y;
        ASSERT_LE(std::abs(static_cast<int>(fixtures::CoordY(c)) - static_cast<int>(23 - y)), 1) << x << "," << y;
      }
    }
}

TEST(Rotate, QuarterTurnAndBackKeepsTheInterior) {
  CRasterImage img;
  fixtures::Rgb(img, 30, 20, fixtures::CoordColour);
  // A quarter turn gives 20x30, and turning back returns to 30x20.
  ASSERT_EQ(img.Rotate(kPi / 2, kWhite, true), 0);
  ASSERT_EQ(img.Rotate(-kPi / 2, kWhite, true), 0);
  ASSERT_EQ(img.m_width, 30u);
  ASSERT_EQ(img.m_height, 20u);
  // Every pixel away from the border is a picture pixel near where it started: each turn
  // may move a pixel by one (see the half turn above).
  for (unsigned y = 2; y < 18; ++y)
    for (unsigned x = 2; x < 28; ++x) {
      const kit::ColorRef c = img.GetPixel24(x, y);
      ASSERT_NE(c, kWhite);
      ASSERT_LE(std::abs(static_cast<int>(fixtures::CoordX(c)) - static_cast<int>(x)), 2) << x << "," << y;
      ASSERT_LE(std::abs(static_cast<int>(fixtures::CoordY(c)) - static_cast<int>(y)), 2) << x << "," << y;
    }
}

TEST(Rotate, IndexedAndBitPicturesKeepTheirPaletteAndFollowTheSameMapping) {
  CRasterImage rgb, pal, bits;
  // The index (3x + y) mod 4 uses all four entries in a repeating pattern.
  auto index = [](unsigned x, unsigned y) { return static_cast<std::uint8_t>((x * 3 + y) % 4); };
  fixtures::Indexed(pal, 23, 11, 4, index);
  fixtures::SetEntry(pal, 0, 0, 0, 0);
  fixtures::SetEntry(pal, 1, 255, 0, 0);
  fixtures::SetEntry(pal, 2, 0, 255, 0);
  fixtures::SetEntry(pal, 3, 255, 255, 255);
  // rgb shows the same colours directly, so the three pictures hold one image at three depths.
  fixtures::Rgb(rgb, 23, 11, [&](unsigned x, unsigned y) {
    const kit::PaletteEntry& e = pal.m_palette[index(x, y)];
    return kit::MakeColorRef(e.red, e.green, e.blue);
  });
  // Bits are set where the index is 0, the black entry.
  fixtures::Bits(bits, 23, 11, [&](unsigned x, unsigned y) { return index(x, y) == 0; });
  ASSERT_EQ(rgb.Rotate(0.4, kWhite, true), 0);
  ASSERT_EQ(pal.Rotate(0.4, kWhite, true), 0);
  ASSERT_EQ(bits.Rotate(0.4, 0, true), 0);  // red byte 0: background bits are 0
  ASSERT_EQ(pal.m_width, rgb.m_width);
  ASSERT_EQ(bits.m_height, rgb.m_height);
  EXPECT_EQ(pal.m_bits, 8);
  EXPECT_EQ(pal.m_paletteCount, 4);
  EXPECT_EQ(bits.m_bits, 1);
  EXPECT_EQ(bits.m_paletteCount, 2);
  // For each canvas pixel, pal's entry colour must equal rgb's colour, so pal's white background
  // must resolve to entry 3. A bit is set exactly where rgb is black, so rgb's white background
  // matches the 0 fill of bits.
  for (unsigned y = 0; y < rgb.m_height; ++y)
    for (unsigned x = 0; x < rgb.m_width; ++x) {
      const kit::PaletteEntry& e = pal.m_palette[pal.GetBits()[y * pal.GetRowBytes() + x]];
      ASSERT_EQ(rgb.GetPixel24(x, y), kit::MakeColorRef(e.red, e.green, e.blue)) << x << "," << y;
      ASSERT_EQ(fixtures::BitAt(bits, x, y), rgb.GetPixel24(x, y) == 0) << x << "," << y;
    }
}

TEST(Rotate, SmoothModesKeepFlatAreasFlat) {
  CRasterImage img;
  fixtures::Rgb(img, 40, 30, [](unsigned, unsigned) { return kit::MakeColorRef(50, 100, 150); });
  // The last argument false selects the smooth path, the one the next test compares with the
  // 16-tap bicubic form.
  ASSERT_EQ(img.Rotate(0.3, kWhite, false), 0);
  // A flat interior must stay exactly flat, and the corner is background.
  EXPECT_EQ(img.GetPixel24(img.m_width / 2, img.m_height / 2), kit::MakeColorRef(50, 100, 150));
  EXPECT_EQ(img.GetPixel24(0, 0), kWhite);
  CRasterImage pal;
  // The left half is index 1 and the right half index 0; a smooth turn of an indexed picture must
  // still produce only these two entries.
  fixtures::Indexed(pal, 40, 30, 2, [](unsigned x, unsigned) { return static_cast<std::uint8_t>(x < 20); });
  fixtures::SetEntry(pal, 0, 0, 0, 0);
  fixtures::SetEntry(pal, 1, 255, 255, 255);
  ASSERT_EQ(pal.Rotate(0.3, kWhite, false), 0);
  for (unsigned i = 0; i < pal.ImageBytes(); ++i) ASSERT_LT(pal.GetBits()[i], 2);
}

TEST(Rotate, SmoothTurnMatchesTheLiteral16TapFormInEveryKernelForm) {
  // Byte for byte, in both kernel forms: pictures too small for any pixel to skip clamping,
  // and larger ones where most pixels take the vector run and the rest the edge sampler.
  const double angles[] = {0.3, -0.7, kPi, 1.5 * kPi / 180, -1.5 * kPi / 180, kPi / 2, 2.5, 1e-9, -3.0};
  const unsigned sizes[][2] = {{1, 1}, {2, 5}, {5, 4}, {17, 9}, {64, 33}, {121, 80}};
  // Each form is selected in turn with UseKitKernels and runs the same cases.
  for (kit::KitKernels form : {kit::KitKernels::Portable, kit::KitKernels::Vector}) {
    kit::UseKitKernels(form);
    for (double a : angles) {
      for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << (form == kit::KitKernels::Vector ? "vector " : "portable ") << size[0] << "x"
                                        << size[1] << " at " << a);
        CRasterImage img;
        fixtures::NoiseRgb(img, size[0], size[1]);
        const std::vector<std::uint8_t> src = Bytes(img);
        ASSERT_EQ(img.Rotate(a, 0x3C7A11, false), 0);
        unsigned w = 0, h = 0;
        const std::vector<std::uint8_t> want = reference::RotateBicubic(src, size[0], size[1], a, 0x3C7A11, &w, &h);
        ASSERT_EQ(img.m_width, w);
        ASSERT_EQ(img.m_height, h);
        ASSERT_EQ(Bytes(img), want);
      }
    }
  }
  // Leaves the Vector form selected for the tests after this one.
  kit::UseKitKernels(kit::KitKernels::Vector);
}

TEST(FillRotatedBackground, FillsExactlyThePixelsTheTurnLeaves) {
  // A uniform picture turned literally shows which canvas pixels are picture; the fill must
  // set all the others and none of those.
  const double angles[] = {0.1, -0.1, kPi / 2, kPi, 2.5, 1e-9, -kPi / 4, 1.5 * kPi / 180};
  const unsigned sizes[][2] = {{1, 1}, {3, 7}, {40, 25}, {101, 64}};
  // kBackground marks uncovered pixels in the reference, and kFill is what FillRotatedBackground
  // must write.
  constexpr kit::ColorRef kBackground = 0x090909, kFill = 0x804020;
  for (double a : angles) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " at " << a);
      std::vector<std::uint8_t> uniform(3ull * size[0] * size[1]);
      // Each picture pixel is 1, 2, 3, so the first byte of a reference pixel is 9 only where it
      // is background.
      for (std::size_t i = 0; i < uniform.size(); i += 3) {
        uniform[i] = 1;
        uniform[i + 1] = 2;
        uniform[i + 2] = 3;
      }
      unsigned w = 0, h = 0;
      const std::vector<std::uint8_t> shown =
          reference::RotateNearest(uniform, size[0], size[1], a, kBackground, &w, &h);
      for (int bpp : {3, 1}) {
        // The canvas starts at 0xA5 so untouched pixels can be recognised; rows are packed at bpp
        // * w bytes.
        std::vector<std::uint8_t> canvas(static_cast<std::size_t>(bpp) * w * h, 0xA5);
        ASSERT_TRUE(kit::FillRotatedBackground(canvas.data(), static_cast<std::size_t>(bpp) * w, w, h, bpp, size[0],
                                               size[1], a, kFill));
        for (std::size_t k = 0; k < static_cast<std::size_t>(w) * h; ++k) {
          const bool background = shown[3 * k] == 9;
          for (int c = 0; c < bpp; ++c) {
            // Byte c of a filled pixel is byte c of kFill counted from the low end: 0x20, 0x40,
            // 0x80 at 3 bytes, and only 0x20 at 1 byte.
            const std::uint8_t want = background ? static_cast<std::uint8_t>(kFill >> (8 * c)) : 0xA5;
            ASSERT_EQ(canvas[bpp * k + c], want) << "pixel " << k << " bytes " << bpp;
          }
        }
      }
    }
  }
  std::vector<std::uint8_t> canvas(3 * 10 * 10);
  // At 0.3 a 10x10 picture turns to about 12.5 a side, 13 by the size rule above, so a 10x10
  // canvas is refused with kErrBadArgument.
  EXPECT_FALSE(kit::FillRotatedBackground(canvas.data(), 30, 10, 10, 3, 10, 10, 0.3, 0));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrBadArgument);
}

TEST(Rotate, FailureLeavesThePictureAsItWas) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 100, 80);
  const std::uint8_t* before = img.GetBits();
  const std::vector<std::uint8_t> bytes = Bytes(img);
  {
    kit::ScopedKitLimits small({1000, 100 * 80 * 3 + 10});  // the picture fits, the larger canvas does not
    EXPECT_EQ(img.Rotate(0.2, kWhite, true), 1);
  }
  // A NaN angle fails here as it does in GetRotatedSize.
  EXPECT_NE(img.Rotate(std::numeric_limits<double>::quiet_NaN(), kWhite, true), 0);
  // After both failures, the pointer, width and bytes are unchanged.
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(img.m_width, 100u);
  EXPECT_EQ(Bytes(img), bytes);
}

TEST(RotateImage, RefusesACanvasOfTheWrongSize) {
  std::vector<std::uint8_t> src(3 * 10 * 10 + 3), canvas(3 * 10 * 10 + 3);
  // The canvas passed is 10x10, not the larger turned size a 10x10 picture needs at 0.3, so the
  // call fails with kErrBadArgument.
  EXPECT_FALSE(kit::RotateImage(src.data(), 10, 10, 3, 30, canvas.data(), 30, 10, 10, nullptr, 0, 0.3, 0));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrBadArgument);
}

TEST(MirrorAndFlip, ReverseRowsAndColumnsAndUndoThemselves) {
  // The test runs with 3-byte and 1-byte pixels; the 8-bit picture holds the value 10x + y at each
  // pixel.
  for (int bits : {24, 8}) {
    CRasterImage img;
    if (bits == 24)
      fixtures::Rgb(img, 7, 5, fixtures::CoordColour);
    else
      fixtures::Indexed(img, 7, 5, 0, [](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x * 10 + y); });
    // start is packed at 7 * bpp bytes a row while the image rows run GetRowBytes, so the checks
    // index the two differently.
    const std::vector<std::uint8_t> start = Bytes(img);
    const int bpp = bits / 8;
    // Mirroring moves pixel x to 6 - x in each row and keeps the byte order inside a pixel.
    ASSERT_TRUE(kit::MirrorHorizontal(img.GetBits(), 7, 5, bpp, img.GetRowBytes()));
    for (unsigned y = 0; y < 5; ++y)
      for (unsigned x = 0; x < 7; ++x)
        for (int c = 0; c < bpp; ++c)
          ASSERT_EQ(img.GetBits()[y * img.GetRowBytes() + x * bpp + c], start[y * 7 * bpp + (6 - x) * bpp + c]);
    ASSERT_TRUE(kit::MirrorHorizontal(img.GetBits(), 7, 5, bpp, img.GetRowBytes()));
    EXPECT_EQ(Bytes(img), start);
    // Flipping swaps row y with row 4 - y; it takes only the row length and count, so the same
    // call serves both depths.
    ASSERT_TRUE(kit::FlipVertical(img.GetBits(), img.GetRowBytes(), 5));
    for (unsigned y = 0; y < 5; ++y)
      ASSERT_EQ(
          std::vector<std::uint8_t>(img.GetBits() + y * img.GetRowBytes(), img.GetBits() + (y + 1) * img.GetRowBytes()),
          std::vector<std::uint8_t>(start.begin() + (4 - y) * 7 * bpp, start.begin() + (5 - y) * 7 * bpp));
    ASSERT_TRUE(kit::FlipVertical(img.GetBits(), img.GetRowBytes(), 5));
    EXPECT_EQ(Bytes(img), start);
  }
  // A null buffer fails with kErrNoPixels.
  EXPECT_FALSE(kit::MirrorHorizontal(nullptr, 7, 5, 3, 21));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoPixels);
}

}  // namespace
