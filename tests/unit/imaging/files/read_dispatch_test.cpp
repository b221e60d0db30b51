// What LoadFile and ReadByType leave in the image for each type: depth, palette, pixels,
// resolution, TIFF square pixels, stream positions and the fields a read keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"
#include "support/file_fixtures.h"

using filefix::Bytes;

namespace {

// Turns a braced list into the vector type the spec's samples field takes, so a plain list of
// numbers can be assigned to it.
std::vector<std::uint16_t> Fill(std::initializer_list<std::uint16_t> v) { return v; }

struct Pixel {
  int r, g, b;
  // The defaulted comparison lets EXPECT_EQ compare pixels field by field; the printer below makes
  // a failure show the three values.
  friend bool operator==(const Pixel&, const Pixel&) = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// The colour a pixel shows, whatever the depth.
Pixel Shown(const CRasterImage& img, unsigned x, unsigned y) {
  // The row starts at y times the image's row stride, not at y × width × bytes per pixel.
  const std::uint8_t* row = img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes();
  // At 24 bits the colour is stored in the pixel itself, three bytes in R, G, B order; every other
  // depth is looked up in the palette.
  if (img.m_bits == 24) return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  // An 8-bit pixel is its own byte; any other depth is read as 1 bit, most significant bit first,
  // so x = 9 takes byte 1 shifted right by 6.
  const int index = img.m_bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
  const kit::PaletteEntry& e = img.m_palette[index];
  return {e.red, e.green, e.blue};
}

TEST(ReadByType, JpegColourAndGrey) {
  filefix::TempDir dir;
  filefix::JpegSpec colour;
  colour.width = 16, colour.height = 8, colour.quality = 100;
  // Channel 0 is 250 in columns 0 to 7 and 10 in columns 8 to 15; channels 1 and 2 are 128.
  colour.sample = [](unsigned x, unsigned, int c) -> std::uint8_t { return c == 0 ? (x < 8 ? 250 : 10) : 128; };
  CRasterImage img;
  ASSERT_EQ(img.LoadFile(dir.Write("c.jpg", filefix::MakeJpeg(colour))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeJpeg);
  EXPECT_EQ(img.m_bits, 24);
  EXPECT_EQ(img.m_paletteCount, 0);
  EXPECT_TRUE(img.m_kitOwnsPixels);
  // Points (1, 1) and (14, 6) sit away from the column-8 edge, where compression blurs the step.
  EXPECT_NEAR(Shown(img, 1, 1).r, 250, 6);
  EXPECT_NEAR(Shown(img, 14, 6).r, 10, 6);

  // The grey spec copies the colour one, keeping 16 × 8 and quality 100, and switches to a single
  // component.
  filefix::JpegSpec grey = colour;
  grey.components = 1;
  grey.sample = [](unsigned x, unsigned, int) -> std::uint8_t { return static_cast<std::uint8_t>(x * 16); };
  ASSERT_EQ(img.LoadFile(dir.Write("g.jpg", filefix::MakeJpeg(grey))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeJpegGray);
  EXPECT_EQ(img.m_bits, 8);
  // A grey JPEG comes in as 8-bit indices over a 256-entry ramp where entry i holds i in all four
  // fields, reserved included.
  EXPECT_EQ(img.m_paletteCount, 256);
  for (int i : {0, 1, 77, 255}) {
    const kit::PaletteEntry e = img.m_palette[i];
    EXPECT_TRUE(e.red == i && e.green == i && e.blue == i && e.reserved == i) << i;
  }
  // Byte 3 is column 3 of row 0, written as 3 × 16 = 48.
  EXPECT_NEAR(img.GetBits()[3], 48, 3);
}

TEST(ReadByType, PngVariantsDepthPaletteAndPixels) {
  filefix::TempDir dir;
  CRasterImage img;

  filefix::PngSpec pal4;
  // A 4-bit palette picture comes in at 8 bits, one index byte per pixel, with the count set to
  // the file's three entries.
  pal4.width = 4, pal4.height = 1, pal4.colorType = 3, pal4.bitDepth = 4;
  pal4.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  pal4.samples = Fill({2, 1, 0, 2});
  ASSERT_EQ(img.LoadFile(dir.Write("p4.png", filefix::MakePng(pal4))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng8);
  EXPECT_EQ(img.m_bits, 8);
  EXPECT_EQ(img.m_paletteCount, 3);
  EXPECT_EQ(img.GetBits()[0], 2);
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{40, 50, 60}));
  EXPECT_EQ(img.m_palette[3].red, 0);  // entries past the count are cleared

  filefix::PngSpec pal1;
  // Ten 1-bit pixels take two bytes per row when kept at 1 bit.
  pal1.width = 10, pal1.height = 1, pal1.colorType = 3, pal1.bitDepth = 1;
  pal1.palette = {{200, 0, 0}, {0, 0, 200}};
  pal1.samples = Fill({1, 0, 0, 0, 0, 0, 0, 0, 1, 1});
  ASSERT_EQ(img.LoadFile(dir.Write("p1.png", filefix::MakePng(pal1))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng1);
  EXPECT_EQ(img.m_bits, 1);
  EXPECT_EQ(img.m_paletteCount, 2);
  // Pixels 0 to 7 are 1,0,0,0,0,0,0,0, giving 0x80; pixels 8 and 9 are both 1 and fill the top two
  // bits of the next byte, giving 0xC0.
  EXPECT_EQ(img.GetBits()[0], 0x80);
  EXPECT_EQ(img.GetBits()[1], 0xC0);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{0, 0, 200}));

  // A grey 1-bit PNG has no palette in the file: black and white are supplied.
  filefix::PngSpec grey1 = pal1;
  // With the same ten samples as grey, sample 1 shows white and sample 0 black.
  grey1.colorType = 0, grey1.palette.clear();
  ASSERT_EQ(img.LoadFile(dir.Write("g1.png", filefix::MakePng(grey1))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng1);
  EXPECT_EQ(img.m_paletteCount, 2);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{0, 0, 0}));

  // Grey 8-bit pictures come in at 24 bits.
  filefix::PngSpec grey8;
  // Two grey 8-bit pixels; unlike the 1- and 4-bit cases they are not kept as indices.
  grey8.width = 2, grey8.height = 1, grey8.colorType = 0;
  grey8.samples = Fill({0, 200});
  ASSERT_EQ(img.LoadFile(dir.Write("g8.png", filefix::MakePng(grey8))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng);
  EXPECT_EQ(img.m_bits, 24);
  EXPECT_EQ(img.m_paletteCount, 0);
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{200, 200, 200}));
}

TEST(ReadByType, TransparencyShowsThePaper) {
  filefix::TempDir dir;
  CRasterImage img;
  // A black line drawing on a fully transparent background must not come in black.
  filefix::PngSpec rgba;
  rgba.width = 3, rgba.height = 1, rgba.colorType = 6;
  // Pixel 0 is black at alpha 0, pixel 1 black at alpha 255, pixel 2 red at alpha 128.
  rgba.samples = Fill({0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 128});
  ASSERT_EQ(img.LoadFile(dir.Write("a.png", filefix::MakePng(rgba))), 0);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{0, 0, 0}));
  // Red at alpha 128 over white keeps red at 255, while green and blue keep 255 − 128 = 127 of the
  // paper.
  EXPECT_EQ(Shown(img, 2, 0), (Pixel{255, 127, 127}));

  // Palette transparency (tRNS) at 24 and at 8 bits.
  filefix::PngSpec pal;
  pal.width = 2, pal.height = 1, pal.colorType = 3, pal.bitDepth = 8;
  pal.palette = {{0, 0, 0}, {0, 0, 255}};
  // Only entry 0 gets an alpha, 0; entry 1 stays opaque.
  pal.trnsAlpha = {0};
  pal.samples = Fill({0, 1});
  ASSERT_EQ(img.LoadFile(dir.Write("t.png", filefix::MakePng(pal))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng8);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{0, 0, 255}));
  kit::SourceHandle src = kit::OpenFileSource(dir.File("t.png"));
  // The same file read again with the type forced to kFileTypePng instead of the 8-bit palette
  // type; the transparent entry must still show white.
  ASSERT_EQ(img.ReadByType(src, kFileTypePng, 0), 0);
  kit::CloseSource(src);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));

  // Grey key colour.
  filefix::PngSpec key;
  // Grey level 0 is the transparent key, so pixel 0 shows paper and pixel 1 its own 100.
  key.width = 2, key.height = 1, key.colorType = 0, key.trnsGrey = 0;
  key.samples = Fill({0, 100});
  ASSERT_EQ(img.LoadFile(dir.Write("k.png", filefix::MakePng(key))), 0);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{100, 100, 100}));

  // GIF transparent index.
  filefix::GifSpec gif;
  gif.width = 2, gif.height = 1, gif.colours = {{0, 0, 0}, {10, 20, 30}}, gif.transparent = 0;
  gif.indices = {0, 1};
  ASSERT_EQ(img.LoadFile(dir.Write("t.gif", filefix::MakeGif(gif))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeGif);
  // The GIF comes in with a 256-entry palette although its map has two colours.
  EXPECT_EQ(img.m_paletteCount, 256);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{10, 20, 30}));

  // TIFF with unassociated alpha.
  filefix::TiffPage t;
  // ExtraSamples value 2 marks the fourth sample as unassociated alpha; the 8 bytes are black at
  // alpha 0 and red at alpha 255.
  t.width = 2, t.height = 1, t.extraSamples = 2;
  t.data = {0, 0, 0, 0, 255, 0, 0, 255};
  ASSERT_EQ(img.LoadFile(dir.Write("a.tif", filefix::MakeTiff({t}))), 0);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{255, 0, 0}));
}

TEST(ReadByType, GammaAndProfilesAreIgnored) {
  filefix::PngSpec plain;
  plain.width = 3, plain.height = 1;
  plain.samples = Fill({10, 100, 200, 30, 60, 90, 255, 128, 1});
  filefix::PngSpec tagged = plain;
  // The tagged file adds gamma and text information to the same samples.
  tagged.gamma = true;
  tagged.text = true;
  filefix::TempDir dir;
  CRasterImage a, b;
  ASSERT_EQ(a.LoadFile(dir.Write("a.png", filefix::MakePng(plain))), 0);
  ASSERT_EQ(b.LoadFile(dir.Write("b.png", filefix::MakePng(tagged))), 0);
  // 3 × 1 pixels at 24 bits are 9 bytes.
  ASSERT_EQ(a.ImageBytes(), 9u);
  EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), 9), 0);
  // The second sample, 100, comes through unchanged, so neither file had a gamma correction
  // applied.
  EXPECT_EQ(a.GetBits()[1], 100);
}

TEST(ReadByType, TiffDepthsPalettesAndTheOneBitRule) {
  filefix::TempDir dir;
  CRasterImage img;

  filefix::TiffPage pal;
  pal.width = 4, pal.height = 1, pal.samples = 1, pal.photometric = 3, pal.bitsPerSample = 8;
  // The colour map is three planes of 256 16-bit values, red then green then blue, so index 5 is
  // the red of entry 5 and 256 + 6 the green of entry 6.
  pal.colormap = std::vector<std::uint16_t>(3 * 256, 0);
  pal.colormap[5] = 0xFFFF;        // entry 5 red
  pal.colormap[256 + 6] = 0x8080;  // entry 6 green 128
  pal.data = {5, 6, 0, 5};
  ASSERT_EQ(img.LoadFile(dir.Write("p.tif", filefix::MakeTiff({pal}))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeTiff8);
  EXPECT_EQ(img.m_bits, 8);
  EXPECT_EQ(img.m_paletteCount, 256);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 0, 0}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{0, 128, 0}));

  filefix::TiffPage grey;
  grey.width = 4, grey.height = 1, grey.samples = 1, grey.photometric = 0, grey.bitsPerSample = 4;
  // The four 4-bit pixels are 0, 15, 8 and 0; they come in at 8 bits through a palette.
  grey.data = {0x0F, 0x80};  // min-is-white: 0 white, 15 black
  ASSERT_EQ(img.LoadFile(dir.Write("g.tif", filefix::MakeTiff({grey}))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeTiff8);
  EXPECT_EQ(Shown(img, 0, 0), (Pixel{255, 255, 255}));
  EXPECT_EQ(Shown(img, 1, 0), (Pixel{0, 0, 0}));
  // Level 8 of 15 under min-is-white gives 255 − 8 × 17 = 119.
  EXPECT_EQ(Shown(img, 2, 0), (Pixel{119, 119, 119}));

  // The same drawing stored min-is-white and min-is-black gives the same bits: 1 = black.
  filefix::TiffPage white, black;
  white.width = black.width = 10;
  white.height = black.height = 2;
  white.samples = black.samples = 1;
  white.bitsPerSample = black.bitsPerSample = 1;
  white.photometric = 0;
  black.photometric = 1;
  // Rows are two bytes each (10 bits rounded up); the black file's bytes are the bitwise inverse
  // of the white file's, 0x5F = ~0xA0 and so on.
  white.data = {0xA0, 0x40, 0x0F, 0xC0};
  black.data = {0x5F, 0xBF, 0xF0, 0x3F};
  CRasterImage a, b;
  ASSERT_EQ(a.LoadFile(dir.Write("w.tif", filefix::MakeTiff({white}))), 0);
  ASSERT_EQ(b.LoadFile(dir.Write("b.tif", filefix::MakeTiff({black}))), 0);
  EXPECT_EQ(a.m_fileType, kFileTypeTiff1);
  EXPECT_EQ(a.m_bits, 1);
  EXPECT_EQ(a.m_paletteCount, 2);
  // Pixel 0 is bit 1 in the min-is-white file and shows black; pixel 1, bit 0, shows white.
  EXPECT_EQ(Shown(a, 0, 0), (Pixel{0, 0, 0}));
  EXPECT_EQ(Shown(a, 1, 0), (Pixel{255, 255, 255}));
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(Shown(a, x, y), Shown(b, x, y)) << x << "," << y;

  // G4, bit order reversed, tiles: all decode to the same bits.
  filefix::TiffPage g4 = white, lsb = white, tiled = white;
  g4.compression = 4;
  lsb.fillOrder = 2;
  tiled.tiled = true;
  for (const auto& [name, page] : {std::pair{"g4.tif", g4}, {"lsb.tif", lsb}, {"tiled.tif", tiled}}) {
    CRasterImage c;
    ASSERT_EQ(c.LoadFile(dir.Write(name, filefix::MakeTiff({page}))), 0) << name;
    // Equal buffer sizes are required first, so the pixel loop compares pictures of the same
    // shape.
    ASSERT_EQ(c.ImageBytes(), a.ImageBytes()) << name;
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(Shown(c, x, y), Shown(a, x, y)) << name << " " << x << "," << y;
  }
}

TEST(ReadByType, TiffPagesAndTiles) {
  filefix::TempDir dir;
  filefix::TiffPage p0, p1;
  // Page 0 is tiled RGB, 20 × 18, with bytes running i × 7; page 1 is 3 × 2 with every byte 99.
  p0.width = 20, p0.height = 18, p0.tiled = true;
  p0.data.resize(20 * 18 * 3);
  for (std::size_t i = 0; i < p0.data.size(); ++i) p0.data[i] = static_cast<std::uint8_t>(i * 7);
  p1.width = 3, p1.height = 2, p1.data = Bytes(18, 99);
  const std::string path = dir.Write("pages.tif", filefix::MakeTiff({p0, p1}));
  CRasterImage img;
  // A page number from before must be replaced by the one read.
  img.m_page = 7;
  ASSERT_EQ(img.LoadFile(path, kFileTypeTiff, 1), 0);
  EXPECT_EQ(img.m_page, 1);
  EXPECT_EQ(img.m_width, 3u);
  EXPECT_EQ(img.GetBits()[0], 99);
  ASSERT_EQ(img.LoadFile(path, kFileTypeTiff, 0), 0);
  EXPECT_EQ(img.m_width, 20u);
  // The tiles are reassembled into exactly the bytes the page was built from.
  EXPECT_EQ(0, std::memcmp(img.GetBits(), p0.data.data(), p0.data.size()));
  // There is no page 2: the read fails and the image holds no picture, though page 0 had loaded
  // just before.
  EXPECT_NE(img.LoadFile(path, kFileTypeTiff, 2), 0);
  EXPECT_FALSE(img.IsValid());
}

TEST(ReadResolution, PerTypeTable) {
  filefix::TempDir dir;
  filefix::JpegSpec j;
  filefix::PngSpec png;
  png.width = 1, png.height = 1, png.samples = Fill({1, 2, 3});
  filefix::TiffPage t;
  t.width = 2, t.height = 2, t.data = Bytes(12, 1);
  filefix::GifSpec gif;
  gif.indices = Bytes(16, 0);
  const auto jpeg = [&](int unit, int x, int y, bool jfif = true) {
    filefix::JpegSpec s = j;
    s.densityUnit = unit, s.xDensity = x, s.yDensity = y, s.jfif = jfif;
    return filefix::MakeJpeg(s);
  };
  const auto pngWith = [&](bool phys, unsigned x, unsigned y, int unit) {
    filefix::PngSpec s = png;
    s.pHYs = phys, s.physX = x, s.physY = y, s.physUnit = unit;
    return filefix::MakePng(s);
  };
  const auto tiff = [&](float x, float y, int unit) {
    filefix::TiffPage p = t;
    p.xRes = x, p.yRes = y, p.resUnit = unit;
    return filefix::MakeTiff({p});
  };
  // By type: JPEG density counts only with a JFIF header, else 1 × 1 with no unit; PNG pixels per
  // metre become per centimetre, truncated, so 11811 gives 118 and 5905 gives 59; the 24-bit BMP
  // does the same, while the 1-bit BMP and the GIF get 300 × 300 with no unit; TIFF values are cut
  // to whole numbers, unit 2 is inch, 3 centimetre, 1 none, and a missing unit (0) falls back to
  // inch.
  const struct {
    const char* name;
    Bytes bytes;
    unsigned x, y;
    int unit;
  } cases[] = {
      {"inch.jpg", jpeg(1, 300, 300), 300, 300, kResUnitInch},
      {"cm.jpg", jpeg(2, 118, 59), 118, 59, kResUnitCentimetre},
      {"none.jpg", jpeg(0, 1, 2), 1, 2, kResUnitNone},
      {"nojfif.jpg", jpeg(1, 300, 300, false), 1, 1, kResUnitNone},
      {"metre.png", pngWith(true, 11811, 5905, 1), 118, 59, kResUnitCentimetre},
      {"unknown.png", pngWith(true, 3, 2, 0), 3, 2, kResUnitNone},
      {"absent.png", pngWith(false, 0, 0, 0), 0, 0, kResUnitNone},
      {"bmp.bmp", filefix::MakeBmp(1, 1, 24, {1, 2, 3}, {}, 11811, 11811), 118, 118, kResUnitCentimetre},
      {"bmp1.bmp", filefix::MakeBmp(8, 1, 1, Bytes(8, 1), {{0, 0, 0}, {255, 255, 255}}, 11811, 11811), 300, 300,
       kResUnitNone},
      {"inch.tif", tiff(200, 100, 2), 200, 100, kResUnitInch},
      {"cm.tif", tiff(37.79f, 37.79f, 3), 37, 37, kResUnitCentimetre},
      {"nounit.tif", tiff(72, 72, 0), 72, 72, kResUnitInch},
      {"nores.tif", tiff(0, 0, 0), 0, 0, kResUnitInch},
      {"unitnone.tif", tiff(5, 5, 1), 5, 5, kResUnitNone},
      {"a.gif", filefix::MakeGif(gif), 300, 300, kResUnitNone},
  };
  // Each case gets a fresh image and its own file name.
  for (const auto& c : cases) {
    CRasterImage img;
    ASSERT_EQ(img.LoadFile(dir.Write(c.name, c.bytes)), 0) << c.name;
    EXPECT_EQ(img.m_xRes, c.x) << c.name;
    EXPECT_EQ(img.m_yRes, c.y) << c.name;
    EXPECT_EQ(img.m_resUnit, c.unit) << c.name;
  }
}

// 24-bit TIFF of w x h with the given resolution, pixels a horizontal gradient.
Bytes TiffWithRes(unsigned w, unsigned h, float xr, float yr, int samples = 3, int bits = 8) {
  filefix::TiffPage p;
  // Resolution unit 2 (inch) on every page; the caller sets the two resolutions.
  p.width = w, p.height = h, p.samples = samples, p.bitsPerSample = bits, p.xRes = xr, p.yRes = yr, p.resUnit = 2;
  // One 8-bit sample makes a palette picture whose map is a grey ramp: i × 257 has i in both
  // bytes, so entry i shows grey i.
  if (samples == 1 && bits == 8) {
    p.photometric = 3;
    p.colormap = std::vector<std::uint16_t>(3 * 256, 0);
    for (int i = 0; i < 256; ++i) p.colormap[i] = static_cast<std::uint16_t>(i * 257);
  }
  // One 1-bit sample is stored min-is-white.
  if (samples == 1 && bits == 1) p.photometric = 0;
  // Each row rounds up to whole bytes: 40 pixels of one 1-bit sample are 5 bytes, and 10 rows make
  // 50.
  p.data.assign((static_cast<std::size_t>(w) * samples * bits + 7) / 8 * h, 0);
  // Bytes run from 0 to 250 and then wrap, giving the gradient described above.
  for (std::size_t i = 0; i < p.data.size(); ++i) p.data[i] = static_cast<std::uint8_t>(i % 251);
  return filefix::MakeTiff({p});
}

TEST(ReadByType, TiffSquarePixels) {
  filefix::TempDir dir;
  // Rows are scaled by the x/y resolution ratio when it is large enough: 200:100 doubles 500 rows
  // to 1000, and 204:98 gives 1100 × 204 / 98 = 2289.8, cut to 2289, while 200:160 (1.25) and
  // 200:150 (1.33) stay as read. A palette page is squared too and keeps its type; a 1-bit page
  // and a page with x resolution 0 are not squared.
  const struct {
    const char* name;
    Bytes bytes;
    unsigned w, h;
    int type;
  } cases[] = {
      {"double.tif", TiffWithRes(1000, 500, 200, 100), 1000, 1000, kFileTypeTiff},
      {"close.tif", TiffWithRes(1000, 500, 200, 160), 1000, 500, kFileTypeTiff},
      {"exactly-quarter.tif", TiffWithRes(100, 100, 200, 150), 100, 100, kFileTypeTiff},
      {"fax.tif", TiffWithRes(1728, 1100, 204, 98), 1728, 2289, kFileTypeTiff},
      {"palette.tif", TiffWithRes(40, 10, 100, 50, 1, 8), 40, 20, kFileTypeTiff8},
      {"bits.tif", TiffWithRes(40, 10, 100, 50, 1, 1), 40, 10, kFileTypeTiff1},
      {"x-zero.tif", TiffWithRes(40, 10, 0, 50), 40, 10, kFileTypeTiff},
  };
  for (const auto& c : cases) {
    CRasterImage img;
    ASSERT_EQ(img.LoadFile(dir.Write(c.name, c.bytes)), 0) << c.name;
    EXPECT_TRUE(img.IsValid()) << c.name;
    EXPECT_EQ(img.m_fileType, c.type) << c.name;
    EXPECT_EQ(img.m_width, c.w) << c.name;
    EXPECT_EQ(img.m_height, c.h) << c.name;
  }
  // The squared palette picture keeps its palette; the resolution stays the file's.
  CRasterImage pal;
  ASSERT_EQ(pal.LoadFile(dir.File("palette.tif")), 0);
  EXPECT_EQ(pal.m_bits, 8);
  EXPECT_EQ(pal.m_paletteCount, 256);
  // Entry 200 of the ramp is still 200 after squaring.
  EXPECT_EQ(pal.m_palette[200].red, 200);
  EXPECT_EQ(pal.m_xRes, 100u);
  EXPECT_EQ(pal.m_yRes, 50u);
  EXPECT_EQ(pal.m_path, dir.File("palette.tif"));
}

TEST(ReadByType, TiffSquarePixelsBeyondTheLimitKeepThePicture) {
  filefix::TempDir dir;
  // 65535 : 1 asks for 65535 times the rows: far beyond the limit. The picture comes in
  // unsquared and the read succeeds, never "success without pixels".
  CRasterImage img;
  ASSERT_EQ(img.LoadFile(dir.Write("wild.tif", TiffWithRes(40, 30, 1, 65535))), 0);
  EXPECT_TRUE(img.IsValid());
  EXPECT_EQ(img.m_width, 40u);
  EXPECT_EQ(img.m_height, 30u);
  // 1 : 65535 the other way round asks for 30 x 65535 rows: beyond the side limit.
  ASSERT_EQ(img.LoadFile(dir.Write("tall.tif", TiffWithRes(40, 30, 65535, 1))), 0);
  EXPECT_TRUE(img.IsValid());
  EXPECT_EQ(img.m_height, 30u);
  // A resample that cannot get its memory also keeps the picture as read.
  {
    kit::KitLimits limits = kit::GetKitLimits();
    // 40 × 30 × 4 + 10 = 4810 bytes, while 100:50 asks for 60 rows and 40 × 60 × 3 = 7200 bytes is
    // over that.
    limits.maxBytes = 40 * 30 * 4 + 10;  // enough to decode, not for twice the rows
    kit::ScopedKitLimits scoped(limits);
    ASSERT_EQ(img.LoadFile(dir.Write("double.tif", TiffWithRes(40, 30, 100, 50))), 0);
    EXPECT_TRUE(img.IsValid());
    EXPECT_EQ(img.m_height, 30u);
  }
  // Outside the block the same file squares to 60 rows, so the limit ended with the scope and the
  // 30 rows above came from the limit alone.
  ASSERT_EQ(img.LoadFile(dir.File("double.tif")), 0);
  EXPECT_EQ(img.m_height, 60u);
}

TEST(ReadByType, StopsRightAfterEachEmbeddedPicture) {
  // The pattern file's layout: a head, a PNG, an int32, another PNG, a tail.
  filefix::PngSpec a, b;
  a.width = 3, a.height = 2, a.samples = std::vector<std::uint16_t>(18, 40);
  b.width = 1, b.height = 1, b.samples = Fill({1, 2, 3});
  // The head is 16 bytes of 0xAB, so the first PNG starts at byte 16, where the source is placed
  // below.
  Bytes file(16, 0xAB);
  const Bytes pa = filefix::MakePng(a), pb = filefix::MakePng(b);
  file.insert(file.end(), pa.begin(), pa.end());
  filefix::PutLe32(file, 123456);
  file.insert(file.end(), pb.begin(), pb.end());
  filefix::PutLe32(file, 0xCAFEBABE);

  kit::SourceHandle src = kit::OpenMemorySource(file.data(), file.size());
  kit::SeekSource(src, 16, 0);
  CRasterImage first, second;
  ASSERT_EQ(first.ReadByType(src, kFileTypePng, 0), 0);
  // The reader leaves the source on the first byte after the PNG, the start of the int32.
  EXPECT_EQ(kit::TellSource(src), static_cast<std::int64_t>(16 + pa.size()));
  std::uint8_t word[4];
  ASSERT_EQ(kit::ReadSource(src, word, 4), 4u);
  // 123456 is 0x01E240 and fits in the low three bytes, read back little-endian.
  EXPECT_EQ(word[0] | (word[1] << 8) | (word[2] << 16), 123456 & 0xFFFFFF);
  // The second PNG is read straight from where the int32 ended.
  ASSERT_EQ(second.ReadByType(src, kFileTypePng, 0), 0);
  ASSERT_EQ(kit::ReadSource(src, word, 4), 4u);
  // 0xCAFEBABE is written little-endian, so its top byte 0xCA is the fourth byte read.
  EXPECT_EQ(word[3], 0xCA);
  EXPECT_EQ(first.m_width, 3u);
  EXPECT_EQ(second.GetBits()[2], 3);
  kit::CloseSource(src);

  // The same for JPEG: the read-ahead is given back.
  const Bytes jpg = filefix::MakeJpeg({});
  Bytes mixed = jpg;
  filefix::PutLe32(mixed, 77);
  src = kit::OpenMemorySource(mixed.data(), mixed.size());
  CRasterImage j;
  ASSERT_EQ(j.ReadByType(src, kFileTypeJpeg, 0), 0);
  // The position is the JPEG's own end, four bytes short of the buffer's end.
  EXPECT_EQ(kit::TellSource(src), static_cast<std::int64_t>(jpg.size()));
  kit::CloseSource(src);
}

TEST(ReadByType, FieldsAReadKeepsAndSets) {
  filefix::TempDir dir;
  filefix::PngSpec png;
  png.width = 2, png.height = 2, png.samples = std::vector<std::uint16_t>(12, 9);
  const std::string pngPath = dir.Write("a.png", filefix::MakePng(png));
  CRasterImage img;
  // A page number and one palette entry are set before the read, to see which fields it leaves
  // alone.
  img.m_page = 3;
  img.m_palette[200].red = 77;
  ASSERT_EQ(img.LoadFile(pngPath), 0);
  EXPECT_EQ(img.m_page, 3);               // not a TIFF: the page stays
  EXPECT_EQ(img.m_palette[200].red, 77);  // entries a read does not set stay
  EXPECT_EQ(img.m_path, pngPath);

  // A failed read still records the path, and leaves no pixels.
  const std::string bad = dir.Write("bad.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
  EXPECT_NE(img.LoadFile(bad), 0);
  EXPECT_FALSE(img.IsValid());
  EXPECT_EQ(img.m_path, bad);
}

TEST(ReadByType, ReplacesPixelsAlreadyHeldAndRefusesTypesItCannotRead) {
  filefix::PngSpec png;
  png.width = 2, png.height = 1, png.samples = Fill({1, 2, 3, 4, 5, 6});
  const Bytes bytes = filefix::MakePng(png);
  CRasterImage img;
  // The image starts out owning a 50 × 50 buffer of its own; the read must release it when it
  // installs the kit's buffer.
  ASSERT_EQ(img.Create(50, 50, 24), 0);  // an own buffer: leak-checked under the sanitizer
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  ASSERT_EQ(img.ReadByType(src, kFileTypePng, 0), 0);
  EXPECT_EQ(img.m_width, 2u);
  EXPECT_TRUE(img.m_kitOwnsPixels);
  kit::SeekSource(src, 0, 0);
  ASSERT_EQ(img.ReadByType(src, kFileTypePng, 0), 0);  // a kit buffer replaced by another
  // ReadByType refuses WMF and EMF, which LoadFile draws itself as the metafile test shows, and
  // also None and out-of-range values; int{} gives the list one element type.
  for (int type : {int{kFileTypeWmf}, int{kFileTypeEmf}, int{kFileTypeNone}, 23, -1}) {
    kit::SeekSource(src, 0, 0);
    EXPECT_NE(img.ReadByType(src, type, 0), 0) << type;
    EXPECT_FALSE(img.IsValid()) << type;
  }
  kit::CloseSource(src);
}

TEST(ReadByType, ReaderFailureCodesPassThrough) {
  const Bytes truncated = [] {
    Bytes b = filefix::MakeJpeg({});
    b.resize(b.size() / 2);
    return b;
  }();
  kit::SourceHandle src = kit::OpenMemorySource(truncated.data(), truncated.size());
  CRasterImage img;
  const int rc = img.ReadByType(src, kFileTypeJpeg, 0);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 1);
  EXPECT_NE(rc, 2);
  // The status is the kit's own error code, passed through unchanged rather than replaced by one
  // of the image's statuses.
  EXPECT_EQ(rc, kit::GetLastKitError());
  EXPECT_FALSE(img.IsValid());
  kit::CloseSource(src);
}

}  // namespace

namespace {

// A placeable metafile of w x h units at 96 units per inch holding no drawing at all.
Bytes EmptyPlaceableWmf(unsigned w, unsigned h) {
  Bytes b;
  filefix::PutLe32(b, 0x9AC6CDD7u);
  filefix::PutLe16(b, 0);   // handle
  filefix::PutLe16(b, 0);   // left
  filefix::PutLe16(b, 0);   // top
  // Right and bottom give the picture's size in metafile units, since left and top are 0.
  filefix::PutLe16(b, w);   // right
  filefix::PutLe16(b, h);   // bottom
  filefix::PutLe16(b, 96);  // units per inch
  filefix::PutLe32(b, 0);
  unsigned checksum = 0;
  // The checksum is the XOR of the ten little-endian 16-bit words written so far, bytes 0 to 19.
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= static_cast<unsigned>(b[i] | (b[i + 1] << 8));
  filefix::PutLe16(b, checksum);
  filefix::PutLe16(b, 1);       // memory metafile
  filefix::PutLe16(b, 9);       // header words
  filefix::PutLe16(b, 0x0300);  // version
  // Nine header words plus the three-word end record.
  filefix::PutLe32(b, 9 + 3);   // size in words
  filefix::PutLe16(b, 0);       // objects
  filefix::PutLe32(b, 3);       // largest record
  filefix::PutLe16(b, 0);
  filefix::PutLe32(b, 3);  // end-of-file record
  filefix::PutLe16(b, 0);
  return b;
}

TEST(LoadFile, MetafilesAreDrawnOnWhitePaperAndKeepTheResolution) {
  filefix::TempDir dir;
  CRasterImage img;
  // Resolution, unit and page are set beforehand, to see which of them the metafile read replaces.
  img.m_xRes = 123;
  img.m_yRes = 45;
  img.m_resUnit = kResUnitInch;
  img.m_page = 4;
  const std::string path = dir.Write("empty.wmf", EmptyPlaceableWmf(96, 48));
  ASSERT_EQ(img.LoadFile(path), 0);
  EXPECT_EQ(img.m_fileType, kFileTypeWmf);
  EXPECT_EQ(img.m_bits, 24);
  // 96 × 48 units at 96 units per inch come in as 96 × 48 pixels.
  EXPECT_EQ(img.m_width, 96u);
  EXPECT_EQ(img.m_height, 48u);
  // The page is reset to 0, unlike a PNG read, which keeps it.
  EXPECT_EQ(img.m_page, 0);
  EXPECT_EQ(img.m_path, path);
  // A metafile says nothing about resolution: the old values stay.
  EXPECT_EQ(img.m_xRes, 123u);
  EXPECT_EQ(img.m_yRes, 45u);
  EXPECT_EQ(img.m_resUnit, kResUnitInch);
  // Nothing is drawn, so every byte is the white paper, 255.
  for (std::size_t i = 0; i < img.ImageBytes(); ++i) ASSERT_EQ(img.GetBits()[i], 255) << "byte " << i;
}

}  // namespace
