// Format details of the JPEG, PNG, TIFF and GIF readers that the type dispatch does not
// show: colour conversions, sample scaling, interlacing, placement, header values.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gif.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_tiff.h"
#include "support/file_fixtures.h"

using filefix::Bytes;

namespace {

// Owns a source over bytes and a decoded buffer.
struct Read {
  explicit Read(const Bytes& b) : src(kit::OpenMemorySource(b.data(), b.size())) {}
  // Frees the decoded buffer and then closes the source; since this runs on scope exit, a test
  // that returns early at a failed ASSERT still releases both.
  ~Read() {
    kit::KitFree(pixels);
    kit::CloseSource(src);
  }
  kit::SourceHandle src;
  std::uint8_t* pixels = nullptr;
  unsigned w = 0, h = 0;
};

TEST(KitJpeg, CmykIsConvertedToRgb) {
  // Adobe writes CMYK inverted: white is 255 in every channel, pure red has C = 0 and
  // M = Y = 100 %, stored as 255, 0, 0, 255.
  filefix::JpegSpec spec;
  // Four components and no JFIF header make the file CMYK, which the header query below reports as
  // 32 bits per pixel.
  spec.components = 4, spec.jfif = false, spec.width = 16, spec.height = 8, spec.quality = 100;
  // Columns 0 to 7 are 255 in every channel (white); columns 8 to 15 carry 255 in channels 0 and 3
  // and 0 in channels 1 and 2, the stored form of red given above.
  spec.sample = [](unsigned x, unsigned, int c) -> std::uint8_t {
    if (x < 8) return 255;                // white
    return (c == 0 || c == 3) ? 255 : 0;  // red
  };
  const Bytes jpg = filefix::MakeJpeg(spec);
  Read r(jpg);
  int bpp = 0;
  unsigned w = 0, h = 0;
  ASSERT_TRUE(kit::GetJpegDimensions(r.src, &w, &h, &bpp, nullptr));
  EXPECT_EQ(bpp, 32);
  // Rewinds to byte 0 so the full decode starts from the beginning again after the header query.
  kit::SeekSource(r.src, 0, 0);
  r.pixels = kit::ReadJpeg(r.src, &r.w, &r.h, 24);
  ASSERT_NE(r.pixels, nullptr);
  // At 24 bits each pixel takes three bytes, so column 2 starts at byte 6 and column 13 at byte
  // 39, both a few columns away from the white/red edge at column 8.
  const std::uint8_t* white = r.pixels + 3 * 2;
  const std::uint8_t* red = r.pixels + 3 * 13;
  EXPECT_GE(white[0], 250);
  EXPECT_GE(white[2], 250);
  EXPECT_GE(red[0], 245);
  EXPECT_LE(red[1], 10);
  EXPECT_LE(red[2], 10);
  // At 8 bits the same picture comes as grey levels.
  kit::SeekSource(r.src, 0, 0);
  // A second decode into its own buffer, freed below, because r.pixels already holds the colour
  // one.
  std::uint8_t* grey = kit::ReadJpeg(r.src, &w, &h, 8);
  ASSERT_NE(grey, nullptr);
  EXPECT_GE(grey[2], 250);
  // (306 × 255) >> 10 is 78030 >> 10 = 76, so red comes out as grey 76, give or take 6.
  EXPECT_NEAR(grey[13], (306 * 255) >> 10, 6);
  kit::KitFree(grey);
}

TEST(KitJpeg, ProgressiveAndColourToGrey) {
  filefix::JpegSpec spec;
  spec.progressive = true, spec.width = 40, spec.height = 24, spec.quality = 100;
  spec.sample = [](unsigned, unsigned, int c) -> std::uint8_t { return c == 1 ? 200 : 0; };  // green
  const Bytes jpg = filefix::MakeJpeg(spec);
  Read r(jpg);
  r.pixels = kit::ReadJpeg(r.src, &r.w, &r.h, 8);
  ASSERT_NE(r.pixels, nullptr);
  EXPECT_EQ(r.w, 40u);
  EXPECT_EQ(r.h, 24u);
  // Byte 100 of the 40-wide 8-bit result is row 2, column 20; 0.587 × 200 is 117.4, checked to
  // within 4.
  EXPECT_NEAR(r.pixels[100], 0.587 * 200, 4);
  // The source stands exactly at the end of the data, so the whole file has been consumed.
  EXPECT_EQ(kit::TellSource(r.src), static_cast<std::int64_t>(jpg.size()));
}

TEST(KitPng, SixteenBitSamplesAreScaledAndRounded) {
  filefix::PngSpec spec;
  // Read at 24 bits, the four pixels start at bytes 0, 3, 6 and 9.
  spec.width = 4, spec.height = 1, spec.bitDepth = 16, spec.colorType = 0;
  spec.samples = {0, 65535, 32896, 257 * 100 + 128};
  const Bytes png = filefix::MakePng(spec);
  Read r(png);
  r.pixels = kit::ReadPng(r.src, &r.w, &r.h, 24, nullptr);
  ASSERT_NE(r.pixels, nullptr);
  EXPECT_EQ(r.pixels[0], 0);
  EXPECT_EQ(r.pixels[3], 255);
  EXPECT_EQ(r.pixels[6], 128);  // 32896 * 255 / 65535 = 128.0
  // 25828 × 255 = 6586140 is just under 100.5 × 65535 = 6586267.5, so the scaled value is about
  // 100.498 and the check expects 100.
  EXPECT_EQ(r.pixels[9], 100);  // 25828 -> 100.5 rounds to 100 or 101
}

TEST(KitPng, InterlacedMatchesPlain) {
  filefix::PngSpec plain;
  // 13 and 11 are not multiples of 8, so the interlaced passes end in partial blocks.
  plain.width = 13, plain.height = 11, plain.colorType = 2;
  // 13 × 11 × 3 = 429 samples, each (i × 29) masked to a byte, so neighbouring samples differ.
  for (unsigned i = 0; i < 13 * 11 * 3; ++i) plain.samples.push_back(static_cast<std::uint16_t>((i * 29) & 0xFF));
  filefix::PngSpec interlaced = plain;
  interlaced.interlace = true;
  Read a(filefix::MakePng(plain)), b(filefix::MakePng(interlaced));
  a.pixels = kit::ReadPng(a.src, &a.w, &a.h, 24, nullptr);
  b.pixels = kit::ReadPng(b.src, &b.w, &b.h, 24, nullptr);
  ASSERT_NE(a.pixels, nullptr);
  ASSERT_NE(b.pixels, nullptr);
  EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, 13 * 11 * 3));
}

TEST(KitPng, PaletteReaderFillsCountAndClearsTheRest) {
  filefix::PngSpec spec;
  spec.width = 2, spec.height = 1, spec.colorType = 3, spec.bitDepth = 2;
  spec.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // tRNS covers entry 0 (opaque) and entry 1 (fully transparent); entry 2 has no alpha in the
  // file.
  spec.trnsAlpha = {255, 0};
  spec.samples = {0, 2};
  const Bytes png = filefix::MakePng(spec);
  Read r(png);
  kit::PaletteEntry palette[256];
  // Every entry starts at 9 so the checks below can tell which entries the reader overwrote.
  for (auto& e : palette) e = kit::PaletteEntry{9, 9, 9, 9};
  int count = 0;
  ASSERT_TRUE(kit::GetPngPalette(r.src, &count, palette));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(palette[0].red, 1);
  EXPECT_EQ(palette[0].blue, 3);
  EXPECT_EQ(palette[1].red, 255);  // transparent: the paper shows
  EXPECT_EQ(palette[2].green, 8);
  for (int i = 3; i < 256; ++i) EXPECT_EQ(palette[i].red | palette[i].green | palette[i].blue, 0) << i;

  filefix::PngSpec rgb;
  // A single pixel of three samples; the file has no palette, so the query fails and leaves a
  // nonzero error code.
  rgb.width = 1, rgb.height = 1, rgb.samples = {1, 2, 3};
  Read r2(filefix::MakePng(rgb));
  EXPECT_FALSE(kit::GetPngPalette(r2.src, &count, palette));
  EXPECT_NE(kit::GetLastKitError(), 0);
}

TEST(KitTiff, ResolutionValuesAndDefaults) {
  filefix::TiffPage p;
  p.width = 2, p.height = 2, p.data = Bytes(12, 1);
  const struct {
    float x, y;
    int unit;
    int ex, ey, eunit;
  } cases[] = {
      {300.9f, 150.2f, 3, 300, 150, 3},  // fractions are cut, not rounded
      {3e9f, 72, 2, INT_MAX, 72, 2},     // saturated
      {0, 0, 0, 0, 0, 2},                // absent: 0 and the TIFF default unit
  };
  for (const auto& c : cases) {
    filefix::TiffPage q = p;
    q.xRes = c.x, q.yRes = c.y, q.resUnit = c.unit;
    Read r(filefix::MakeTiff({q}));
    kit::ResolutionRecord res;
    unsigned w = 0, h = 0;
    int bpp = 0;
    ASSERT_TRUE(kit::GetTiffDimensions(r.src, 0, &w, &h, &bpp, &res));
    EXPECT_EQ(bpp, 24);
    EXPECT_EQ(res.x, c.ex);
    EXPECT_EQ(res.y, c.ey);
    EXPECT_EQ(res.unit, c.eunit);
  }
}

TEST(KitTiff, LayoutsTheLibraryCannotRenderFailCleanly) {
  // RGB with 2 bits per sample is 6 bits per pixel, so it is classified for an 8-bit read;
  // nothing renders it, and every depth says so with a code.
  filefix::TiffPage p;
  p.width = 4, p.height = 1, p.bitsPerSample = 2, p.samples = 3;
  // Four pixels of 6 bits are 24 bits, exactly these three bytes.
  p.data = {0xFC, 0x0F, 0xC0};
  const Bytes tif = filefix::MakeTiff({p});
  kit::PaletteEntry palette[256];
  // A fresh Read for each depth, so every attempt starts at byte 0 of the same file.
  for (int bits : {8, 24, 1}) {
    Read r(tif);
    r.pixels = kit::ReadTiff(r.src, &r.w, &r.h, bits, palette, 0);
    EXPECT_EQ(r.pixels, nullptr) << bits;
    EXPECT_NE(kit::GetLastKitError(), 0) << bits;
  }
}

TEST(KitGif, InterlacedLocalMapAndPlacement) {
  filefix::GifSpec spec;
  // A 3 × 9 interlaced frame with only a local colour map, placed at column 1, row 2 of a 5 × 12
  // screen.
  spec.width = 3, spec.height = 9, spec.interlace = true, spec.globalMap = false;
  spec.screenWidth = 5, spec.screenHeight = 12, spec.left = 1, spec.top = 2, spec.background = 3;
  spec.colours = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 40}};
  // Row y of the frame holds index y % 3 in all three columns, so each row shows where the
  // deinterlacing put it.
  for (unsigned y = 0; y < 9; ++y)
    for (unsigned x = 0; x < 3; ++x) spec.indices.push_back(static_cast<std::uint8_t>(y % 3));
  Read r(filefix::MakeGif(spec));
  kit::PaletteEntry palette[256];
  int transparent = -1;
  // The buffer returned covers the whole screen, one index byte per pixel, not just the frame.
  r.pixels = kit::ReadGif(r.src, &r.w, &r.h, &transparent, palette);
  ASSERT_NE(r.pixels, nullptr);
  EXPECT_EQ(r.w, 5u);
  EXPECT_EQ(r.h, 12u);
  EXPECT_EQ(transparent, -1);
  // Frame row y lands on screen row y + 2 at column 1; with 5 bytes per screen row the offset is
  // (y + 2) × 5 + 1.
  for (unsigned y = 0; y < 9; ++y) EXPECT_EQ(r.pixels[(y + 2) * 5 + 1], y % 3) << y;  // rows in order
  // Screen pixel (0, 0) lies outside the frame and carries the background index 3.
  EXPECT_EQ(r.pixels[0], 3);                                                          // background
  EXPECT_EQ(palette[2].blue, 30);
  EXPECT_EQ(palette[4].red, 0);  // beyond the map: cleared
}

TEST(KitGif, ReadsOnlyTheFirstFrame) {
  filefix::GifSpec spec;
  spec.frames = 3, spec.colours = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  spec.indices = Bytes(16, 0);
  Read r(filefix::MakeGif(spec));
  int transparent = -1;
  // A null palette pointer is accepted; only the pixels are checked.
  r.pixels = kit::ReadGif(r.src, &r.w, &r.h, &transparent, nullptr);
  ASSERT_NE(r.pixels, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.pixels[i], 0) << i;
}

}  // namespace
