/*
 * Exercises cropping and filling at 24-bit, 8-bit indexed and 1-bit depths. CRasterImage::Crop
 * takes an inclusive rectangle in any corner order and clips it to the picture. It returns 0, 1
 * when the kit limits refuse the size, or 5 when nothing lies inside or the image is empty, and
 * leaves the picture untouched on failure. The lower-level kit::CropImage and Crop1Bit neither
 * normalise nor clip and record code 5. Fill chooses the nearest palette entry for indexed
 * pictures and uses the red byte for bit pictures. FillImageRect clips its rectangle and writes
 * nothing outside it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_cropfill.h"
#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

namespace {

using fixtures::Bytes;

TEST(Crop, RectangleIsNormalisedAndInclusive) {
  CRasterImage img;
  // CoordColour computes each pixel's colour from (x, y), so a crop taken from the wrong place
  // fails the comparison.
  fixtures::Rgb(img, 40, 30, fixtures::CoordColour);
  img.m_path = "kept.png";
  img.m_xRes = 150;
  ASSERT_EQ(img.Crop({10, 20, 5, 8}), 0);  // columns 5..10, rows 8..20
  // Width 6 = 10 - 5 + 1 and height 13 = 20 - 8 + 1: both edges are inclusive after the corners
  // are swapped.
  ASSERT_EQ(img.m_width, 6u);
  ASSERT_EQ(img.m_height, 13u);
  for (unsigned y = 0; y < 13; ++y)
    for (unsigned x = 0; x < 6; ++x) ASSERT_EQ(img.GetPixel24(x, y), fixtures::CoordColour(x + 5, y + 8));
  EXPECT_EQ(img.m_path, "kept.png");
  EXPECT_EQ(img.m_xRes, 150u);
}

TEST(Crop, RectanglesReachingOutsideAreClippedToThePicture) {
  struct Case {
    kit::KitRect rect;
    int rc;
    unsigned l, t, w, h;
  };
  // Each edge is clipped on its own. {-5,-3,9,4} keeps columns 0..9 and rows 0..4, a 10 by 5
  // picture, and {30,25,100,100} keeps columns 30..39 and rows 25..29. A rectangle wholly outside,
  // whether far beyond the corner or ending at column -1, returns 5.
  const Case cases[] = {
      {{0, 0, 40, 30}, 0, 0, 0, 40, 30},       // right = width, bottom = height (automatic crop)
      {{920, 720, 1000, 800}, 5, 0, 0, 0, 0},  // nothing of the picture inside
      {{-5, -3, 9, 4}, 0, 0, 0, 10, 5},        // negative left/top
      {{30, 25, 100, 100}, 0, 30, 25, 10, 5},  // far past the corner
      {{39, 29, 39, 29}, 0, 39, 29, 1, 1},     // the last pixel alone
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0, 0, 40, 30},
      {{-10, 5, -1, 9}, 5, 0, 0, 0, 0},  // left of the picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    CRasterImage img;
    fixtures::Rgb(img, 40, 30, fixtures::CoordColour);
    const std::uint8_t* before = img.GetBits();
    ASSERT_EQ(img.Crop(c.rect), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(img.GetBits(), before);  // refused: the picture is untouched
      EXPECT_EQ(img.m_width, 40u);
      continue;
    }
    ASSERT_EQ(img.m_width, c.w);
    ASSERT_EQ(img.m_height, c.h);
    for (unsigned y = 0; y < c.h; ++y)
      for (unsigned x = 0; x < c.w; ++x) ASSERT_EQ(img.GetPixel24(x, y), fixtures::CoordColour(x + c.l, y + c.t));
  }
}

TEST(Crop, IndexedAndBitPicturesKeepPaletteAndBitsAtAnyLeftEdge) {
  CRasterImage pal;
  // The pixel value x*10 + y lets each cropped byte name its source. Crop {3,2,7,4} keeps 5
  // columns and 3 rows, so byte (x, y) must read (x+3)*10 + y+2.
  fixtures::Indexed(pal, 20, 10, 7, [](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x * 10 + y); });
  fixtures::SetEntry(pal, 6, 1, 2, 3);
  ASSERT_EQ(pal.Crop({3, 2, 7, 4}), 0);
  EXPECT_EQ(pal.m_bits, 8);
  EXPECT_EQ(pal.m_paletteCount, 7);
  EXPECT_EQ(pal.m_palette[6].blue, 3);
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(pal.GetBits()[y * 5 + x], (x + 3) * 10 + y + 2);

  // Left edges 0..8 cover every bit offset within a byte and one past it. Widths 1, 7, 8, 9 and 17
  // fall short of, on or past byte boundaries. Pairs that would run past column 28 are skipped.
  for (unsigned left = 0; left < 9; ++left) {
    for (unsigned width : {1u, 7u, 8u, 9u, 17u}) {
      if (left + width > 29) continue;
      auto bit = [](unsigned x, unsigned y) { return ((x * 7 + y * 3) % 5) < 2; };
      CRasterImage bits;
      fixtures::Bits(bits, 29, 4, bit);
      ASSERT_EQ(bits.Crop({static_cast<int>(left), 1, static_cast<int>(left + width - 1), 2}), 0);
      ASSERT_EQ(bits.m_width, width);
      ASSERT_EQ(bits.m_height, 2u);
      EXPECT_EQ(bits.m_paletteCount, 2);
      for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < width; ++x)
          ASSERT_EQ(fixtures::BitAt(bits, x, y), bit(x + left, y + 1)) << left << "+" << x;
        // Bits past the width are cleared.
        for (unsigned x = width; x < bits.GetRowBytes() * 8; ++x) ASSERT_FALSE(fixtures::BitAt(bits, x, y));
      }
    }
  }
}

TEST(Crop, FailureLeavesThePictureAsItWas) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 50, 50);
  const std::uint8_t* before = img.GetBits();
  const std::vector<std::uint8_t> bytes = Bytes(img);
  {
    // Under the tightened limits the crop returns 1. The unchanged buffer pointer and bytes
    // afterwards show nothing was half done.
    kit::ScopedKitLimits small({20, 1 << 20});
    EXPECT_EQ(img.Crop({0, 0, 29, 29}), 1);  // 30 pixels a side: beyond the limit
  }
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(Bytes(img), bytes);
  CRasterImage empty;
  // An image with no pixels refuses any crop with 5.
  EXPECT_EQ(empty.Crop({0, 0, 5, 5}), 5);
}

TEST(CropImage, RefusesRectanglesOutsideTheSourceWithCode5) {
  // Each buffer holds a 10 by 10 picture at 3 bytes a pixel plus 3 spare bytes. Right and bottom
  // may reach 10 but not 11. A negative left, zero width {5,5,5,6} and reversed {6,5,5,6} are all
  // refused. Crop1Bit reads the same buffers with 2 row bytes.
  std::vector<std::uint8_t> src(3 * 10 * 10 + 3), dst(3 * 10 * 10 + 3);
  const kit::KitRect bad[] = {{0, 0, 11, 5}, {0, 0, 5, 11}, {-1, 0, 5, 5}, {5, 5, 5, 6}, {6, 5, 5, 6}};
  for (const auto& r : bad) {
    EXPECT_FALSE(kit::CropImage(src.data(), 10, 10, 30, dst.data(), 30, r, 3));
    EXPECT_EQ(kit::GetLastKitError(), 5);
    EXPECT_FALSE(kit::Crop1Bit(src.data(), 10, 10, 2, dst.data(), 2, r));
    EXPECT_EQ(kit::GetLastKitError(), 5);
  }
  EXPECT_TRUE(kit::CropImage(src.data(), 10, 10, 30, dst.data(), 30, {0, 0, 10, 10}, 3));
  EXPECT_EQ(kit::GetLastKitError(), 0);
}

TEST(Fill, SetsEveryPixelByDepth) {
  CRasterImage rgb;
  fixtures::NoiseRgb(rgb, 7, 5);
  ASSERT_EQ(rgb.Fill(kit::MakeColorRef(1, 2, 3)), 0);
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 7; ++x) ASSERT_EQ(rgb.GetPixel24(x, y), kit::MakeColorRef(1, 2, 3));

  // Pure red twice in the palette: the lower index wins; a near colour finds its nearest.
  CRasterImage pal;
  fixtures::Indexed(pal, 6, 4, 8, [](unsigned, unsigned) { return std::uint8_t{0}; });
  // Entry i gets blue i*30, then entries 3 and 7 are overwritten with pure red.
  for (int i = 0; i < 8; ++i) fixtures::SetEntry(pal, i, 0, 0, i * 30);
  fixtures::SetEntry(pal, 3, 255, 0, 0);
  fixtures::SetEntry(pal, 7, 255, 0, 0);
  ASSERT_EQ(pal.Fill(kit::MakeColorRef(255, 0, 0)), 0);
  for (unsigned i = 0; i < pal.ImageBytes(); ++i) ASSERT_EQ(pal.GetBits()[i], 3);
  // Blue 100 lies between entries 2 (blue 60) and 4 (blue 120): 4 is nearer.
  ASSERT_EQ(pal.Fill(kit::MakeColorRef(0, 0, 100)), 0);
  for (unsigned i = 0; i < pal.ImageBytes(); ++i) ASSERT_EQ(pal.GetBits()[i], 4);
}

TEST(Fill, BitPicturesFollowTheRedByte) {
  // Each bit comes out set exactly when RedOf(colour) is nonzero, whatever the other channels
  // hold. The starting alternate-column pattern must vanish either way.
  for (kit::ColorRef colour : {kit::ColorRef{0xFFFFFF}, kit::ColorRef{0x000001}, kit::ColorRef{0xFFFF00}}) {
    CRasterImage bits;
    fixtures::Bits(bits, 13, 3, [](unsigned x, unsigned) { return x % 2 == 0; });
    ASSERT_EQ(bits.Fill(colour), 0);
    const bool want = kit::RedOf(colour) != 0;
    for (unsigned y = 0; y < 3; ++y)
      for (unsigned x = 0; x < 13; ++x) ASSERT_EQ(fixtures::BitAt(bits, x, y), want) << std::hex << colour;
  }
  CRasterImage empty;
  // Filling an empty image returns 5.
  EXPECT_EQ(empty.Fill(0), 5);
}

TEST(FillImageRect, ClipsTheRectangleToThePicture) {
  // 4 by 3 pixels at 3 bytes each plus 3 spare bytes, all set to 7 so untouched bytes stand out.
  // {2,1,99,99} is clipped to columns 2..3 and rows 1..2. The first byte of each pixel there gets
  // red 9 and the third byte gets blue 6.
  std::vector<std::uint8_t> px(3 * 4 * 3 + 3, 7);
  ASSERT_TRUE(kit::FillImageRect(px.data(), 4, 3, 3, 12, {2, 1, 99, 99}, kit::MakeColorRef(9, 8, 6), 0));
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 4; ++x) {
      const bool inside = x >= 2 && y >= 1;
      EXPECT_EQ(px[y * 12 + 3 * x], inside ? 9 : 7);
      EXPECT_EQ(px[y * 12 + 3 * x + 2], inside ? 6 : 7);
    }
  EXPECT_EQ(px[36], 7);  // the spare bytes after the picture are not touched
}

}  // namespace
