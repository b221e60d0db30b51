/*
 * Tests the pixel-depth conversions of CRasterImage and the kit routines beneath them: in-place
 * MakeRgb/MakeGray, the copying ConvertToRgb/ConvertTo8Bit/ConvertToGray, the palette colour
 * matcher and the row converters. Each conversion test stamps description fields with Describe
 * first and checks them with ExpectDescribed after, so a conversion that rebuilds the buffer must
 * carry them over. ScopedKitLimits scopes shrink what the kit may allocate, forcing failures whose
 * result code must be 1 and which must leave pixels, depth and buffer address untouched. Code 5
 * marks a source with no pixels or no defined conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_convert.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_quantize.h"
#include "imaging/raster_image.h"

namespace {

using fixtures::Bytes;

// Every value differs from a new image's defaults, so a conversion that resets the description
// shows up in ExpectDescribed.
void Describe(CRasterImage& img) {
  img.m_xRes = 72;
  img.m_yRes = 96;
  img.m_resUnit = 2;
  img.m_fileType = 9;
  img.m_path = "scan.tif";
  img.m_page = 2;
}

void ExpectDescribed(const CRasterImage& img) {
  EXPECT_EQ(img.m_xRes, 72u);
  EXPECT_EQ(img.m_yRes, 96u);
  EXPECT_EQ(img.m_resUnit, 2);
  EXPECT_EQ(img.m_fileType, 9);
  EXPECT_EQ(img.m_path, "scan.tif");
  EXPECT_EQ(img.m_page, 2);
}

TEST(MakeRgb, ExpandsPaletteEntriesStoredBlueFirstIntoRedFirstPixels) {
  CRasterImage img;
  // Three palette entries but indices 0 to 3, so every pixel where (x + y) % 4 == 3, such as
  // (1,2), holds an index past the count.
  fixtures::Indexed(img, 5, 3, 3, [](unsigned x, unsigned y) { return static_cast<std::uint8_t>((x + y) % 4); });
  fixtures::SetEntry(img, 0, 10, 20, 30);
  fixtures::SetEntry(img, 1, 255, 0, 0);
  fixtures::SetEntry(img, 2, 0, 0, 255);
  fixtures::SetEntry(img, 3, 99, 99, 99);  // beyond the count: a corrupt index reads black
  Describe(img);
  ASSERT_EQ(img.MakeRgb(), 0);
  ASSERT_EQ(img.m_bits, 24);
  EXPECT_EQ(img.m_paletteCount, 0);
  // The last slot is black, matching the out-of-range index 3 rather than entry 3's 99,99,99.
  const kit::ColorRef want[4] = {kit::MakeColorRef(10, 20, 30), kit::MakeColorRef(255, 0, 0),
                                 kit::MakeColorRef(0, 0, 255), 0};
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixel24(x, y), want[(x + y) % 4]) << x << "," << y;
  EXPECT_EQ(img.GetBits()[0], 10);  // red byte first
  ExpectDescribed(img);
}

TEST(MakeRgb, BitPicturesTakeTheColoursOfEntriesZeroAndOne) {
  // As a 1-bit TIFF arrives: entry 0 white, entry 1 black.
  CRasterImage img;
  // A width of 19 makes each row end partway through a byte, so the test also covers row padding;
  // set bits should become entry 1, black, and clear bits white.
  fixtures::Bits(img, 19, 4, [](unsigned x, unsigned y) { return x == y || x == 18; });
  Describe(img);
  ASSERT_EQ(img.MakeRgb(), 0);
  ASSERT_EQ(img.m_bits, 24);
  EXPECT_EQ(img.m_paletteCount, 0);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 19; ++x)
      EXPECT_EQ(img.GetPixel24(x, y), (x == y || x == 18) ? 0u : 0xFFFFFFu) << x << "," << y;
  ExpectDescribed(img);
}

TEST(MakeRgb, RgbPicturesAreCopiedOnce) {
  CRasterImage img;
  fixtures::NoiseRgb(img, 8, 8);
  const std::vector<std::uint8_t> bytes = Bytes(img);
  ASSERT_EQ(img.MakeRgb(), 0);
  EXPECT_EQ(Bytes(img), bytes);
  // The converted image holds its own buffer, not the kit's, even though no bytes changed.
  EXPECT_FALSE(img.m_kitOwnsPixels);
}

TEST(ConvertToRgb, TargetGetsTheSourceDescriptionAndNoPalette) {
  CRasterImage src, target;
  fixtures::Indexed(src, 4, 4, 1, [](unsigned, unsigned) { return std::uint8_t{0}; });
  fixtures::SetEntry(src, 0, 1, 2, 3);
  Describe(src);
  // A stale palette count on the target must be cleared by the conversion.
  target.m_paletteCount = 5;
  ASSERT_EQ(src.ConvertToRgb(target), 0);
  EXPECT_EQ(target.m_bits, 24);
  EXPECT_EQ(target.m_paletteCount, 0);
  ExpectDescribed(target);
  EXPECT_EQ(src.m_bits, 8);  // the source is untouched
  CRasterImage empty;
  // An empty source fails with 5 and leaves the earlier 24-bit result in the target valid.
  EXPECT_EQ(empty.ConvertToRgb(target), 5);
  EXPECT_TRUE(target.IsValid());
  // A copy that cannot be made leaves the target as it was, for a 24-bit source too.
  CRasterImage rgb;
  fixtures::NoiseRgb(rgb, 40, 40);
  const std::uint8_t* kept = target.GetBits();
  {
    // A 40x40 RGB copy needs 40 * 40 * 3 = 4800 bytes, more than these limits allow, so both
    // conversions fail with 1 before touching the target.
    kit::ScopedKitLimits small({1000, 1000});
    EXPECT_EQ(rgb.ConvertToRgb(target), 1);
    EXPECT_EQ(rgb.ConvertTo8Bit(target), 1);
  }
  EXPECT_EQ(target.GetBits(), kept);
  EXPECT_TRUE(target.IsValid());
}

TEST(MakeGray, GreyLevelsByDepth) {
  struct Case {
    int r, g, b, grey;
  };
  // Greys follow 0.299 R + 0.587 G + 0.114 B truncated: pure green gives 149.685, so 149, and pure
  // blue 29.07, so 29.
  const Case rgbCases[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 149}, {0, 0, 255, 29}, {0, 0, 0, 0}};
  CRasterImage rgb;
  fixtures::Rgb(rgb, 5, 1,
                [&](unsigned x, unsigned) { return kit::MakeColorRef(rgbCases[x].r, rgbCases[x].g, rgbCases[x].b); });
  Describe(rgb);
  ASSERT_EQ(rgb.MakeGray(), 0);
  ASSERT_EQ(rgb.m_bits, 8);
  for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(rgb.GetBits()[x], rgbCases[x].grey) << x;
  ExpectDescribed(rgb);
  // After MakeGray the palette is a 256-step ramp where entry i is the grey i, so pixel bytes read
  // directly as grey levels.
  ASSERT_EQ(rgb.m_paletteCount, 256);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(rgb.m_palette[i].red, i);
    ASSERT_EQ(rgb.m_palette[i].green, i);
    ASSERT_EQ(rgb.m_palette[i].blue, i);
  }

  // 8-bit: 0.114 B + 0.587 G + 0.299 R of the entry, in double, truncated.
  CRasterImage pal;
  fixtures::Indexed(pal, 3, 1, 3, [](unsigned x, unsigned) { return static_cast<std::uint8_t>(x); });
  fixtures::SetEntry(pal, 0, 10, 200, 30);  // 123.81 -> 123
  fixtures::SetEntry(pal, 1, 255, 0, 0);    // 76.245 -> 76
  fixtures::SetEntry(pal, 2, 255, 255, 255);
  ASSERT_EQ(pal.MakeGray(), 0);
  EXPECT_EQ(pal.GetBits()[0], 123);
  EXPECT_EQ(pal.GetBits()[1], 76);
  EXPECT_EQ(pal.GetBits()[2], 255);
}

TEST(MakeGray, BitPicturesStayAsTheyAre) {
  CRasterImage img;
  fixtures::Bits(img, 9, 2, [](unsigned x, unsigned) { return x & 1; });
  const std::uint8_t* before = img.GetBits();
  EXPECT_EQ(img.MakeGray(), 0);
  EXPECT_EQ(img.m_bits, 1);
  EXPECT_EQ(img.GetBits(), before);
  CRasterImage target;
  EXPECT_EQ(img.ConvertToGray(target), 5);  // no grey form of two palette colours is defined
  CRasterImage empty;
  EXPECT_EQ(empty.MakeGray(), 5);
}

TEST(ConvertTo8Bit, BitsBecomeIndicesWithTheirPalette) {
  CRasterImage img, target;
  // Set bits should become index 1 and clear bits index 0, with entry 0 white and entry 1 black
  // carried into a 256-entry palette.
  fixtures::Bits(img, 11, 2, [](unsigned x, unsigned y) { return (x + y) % 3 == 0; });
  ASSERT_EQ(img.ConvertTo8Bit(target), 0);
  ASSERT_EQ(target.m_bits, 8);
  EXPECT_EQ(target.m_paletteCount, 256);
  EXPECT_EQ(target.m_palette[0].red, 255);
  EXPECT_EQ(target.m_palette[1].red, 0);
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 11; ++x) EXPECT_EQ(target.GetBits()[y * 11 + x], (x + y) % 3 == 0 ? 1 : 0);
}

TEST(ConvertTo8Bit, RgbIsMappedToACubePaletteAndDitheredTowardsTheTrueColour) {
  CRasterImage img, target;
  // 100,150,200 is not a cube colour, so single pixels differ from it; only the average over all
  // 1024 pixels must come within 4 of the true value, which checks the dithering.
  fixtures::Rgb(img, 32, 32, [](unsigned, unsigned) { return kit::MakeColorRef(100, 150, 200); });
  ASSERT_EQ(img.ConvertTo8Bit(target), 0);
  ASSERT_EQ(target.m_bits, 8);
  EXPECT_EQ(target.m_paletteCount, 256);
  double sum[3] = {0, 0, 0};
  for (unsigned i = 0; i < 32 * 32; ++i) {
    const kit::PaletteEntry& e = target.m_palette[target.GetBits()[i]];
    sum[0] += e.red;
    sum[1] += e.green;
    sum[2] += e.blue;
  }
  EXPECT_NEAR(sum[0] / 1024, 100, 4);
  EXPECT_NEAR(sum[1] / 1024, 150, 4);
  EXPECT_NEAR(sum[2] / 1024, 200, 4);
  // Colours of the cube itself map exactly.
  CRasterImage pure, mapped;
  fixtures::Rgb(pure, 4, 1, [](unsigned x, unsigned) { return kit::MakeColorRef(51 * static_cast<int>(x), 85, 255); });
  ASSERT_EQ(pure.ConvertTo8Bit(mapped), 0);
  for (unsigned x = 0; x < 4; ++x) {
    const kit::PaletteEntry& e = mapped.m_palette[mapped.GetBits()[x]];
    EXPECT_EQ(kit::MakeColorRef(e.red, e.green, e.blue), pure.GetPixel24(x, 0)) << x;
  }
}

TEST(Conversions, FailureLeavesThePictureAsItWas) {
  CRasterImage pal;
  fixtures::Indexed(pal, 40, 40, 2, [](unsigned x, unsigned) { return static_cast<std::uint8_t>(x & 1); });
  CRasterImage rgb;
  fixtures::NoiseRgb(rgb, 40, 40);
  const std::uint8_t* palBits = pal.GetBits();
  const std::uint8_t* rgbBits = rgb.GetBits();
  const std::vector<std::uint8_t> palBytes = Bytes(pal), rgbBytes = Bytes(rgb);
  {
    // 40 * 40 * 2 = 3200 bytes holds a 1600-byte 8-bit picture but not the 4800 bytes of an RGB
    // one.
    kit::ScopedKitLimits small({1000, 40 * 40 * 2});  // room for 8-bit pictures only
    EXPECT_EQ(pal.MakeRgb(), 1);
    EXPECT_EQ(rgb.MakeRgb(), 1);  // the copy of a 24-bit picture fails the same way
  }
  {
    kit::ScopedKitLimits small({10, 1 << 20});
    EXPECT_EQ(rgb.MakeGray(), 1);
  }
  // Both the buffer address and every byte must match the snapshots taken before the failing
  // calls.
  EXPECT_EQ(pal.GetBits(), palBits);
  EXPECT_EQ(rgb.GetBits(), rgbBits);
  EXPECT_EQ(Bytes(pal), palBytes);
  EXPECT_EQ(Bytes(rgb), rgbBytes);
  EXPECT_EQ(pal.m_bits, 8);
  EXPECT_EQ(rgb.m_bits, 24);
}

TEST(ColorMatcher, NearestEntryLowestIndexOnTiesAndEmptyPaletteFails) {
  kit::PaletteEntry pal[4];
  pal[0] = {0, 0, 0, 0};
  pal[1] = {0, 0, 200, 0};  // red 200
  pal[2] = {0, 0, 200, 0};
  pal[3] = {0, 0, 100, 0};
  kit::ColorMatcher* m = kit::CreateColorMatcher(pal, 4);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(kit::FindNearestPaletteIndex(m, 210, 0, 0), 1);
  EXPECT_EQ(kit::FindNearestPaletteIndex(m, 150, 0, 0), 1);  // equally far from 100 and 200: lowest index
  EXPECT_EQ(kit::FindNearestPaletteIndex(m, 149, 0, 0), 3);
  EXPECT_EQ(kit::FindNearestPaletteIndex(m, 10, 0, 0), 0);
  EXPECT_EQ(kit::FindNearestPaletteIndex(m, 150, 0, 0), 1);  // answered again from the cache
  kit::DestroyColorMatcher(m);
  // An empty palette gives no matcher and records code 5 as the last kit error.
  EXPECT_EQ(kit::CreateColorMatcher(pal, 0), nullptr);
  EXPECT_EQ(kit::GetLastKitError(), 5);
}

TEST(KitConvert, RowArgumentsAreChecked) {
  // 0xA5 then 0x80 unpack most significant bit first: 1,0,1,0,0,1,0,1 from the first byte and 1
  // from the top of the second for the ninth pixel.
  std::uint8_t src[16] = {0xA5, 0x80}, dst[32] = {};
  ASSERT_TRUE(kit::Unpack1To8Bit(src, 9, 1, 1, dst));
  const std::uint8_t want[9] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dst[i], want[i]) << i;
  EXPECT_FALSE(kit::Unpack1To8Bit(src, 9, 4, 1, dst));
  EXPECT_FALSE(kit::RgbToGray(src, 4, 1, 3, 11, dst, 4, 0));  // row shorter than 4 pixels
  // A null palette with zero entries is refused, and the failure leaves a non-zero last error.
  EXPECT_FALSE(kit::ExpandPaletteToRgb(src, 4, 1, 4, dst, 11, 2, nullptr, 0));
  EXPECT_NE(kit::GetLastKitError(), 0);
}

}  // namespace
