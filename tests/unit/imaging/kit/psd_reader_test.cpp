// PSD: the merged image in every colour mode the loader reads (RGB, grey 8/16-bit,
// bitmap, indexed, duotone, CMYK, Lab), raw and PackBits, PSB's wider fields, merged
// transparency only where the layer count says so, and hostile headers.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/kit/kit_psd.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;
using kit_test::Read;

// By default a 2 x 1, 8-bit, three-channel RGB picture in version 1, stored raw, with no colour
// data and no layer section.
struct PsdSpec {
  int version = 1;
  int channels = 3;
  int width = 2;
  int height = 1;
  int depth = 8;
  int mode = kit::kPsdRgb;
  std::vector<std::uint8_t> colourData;
  int layerCount = 0;  // 0: no layer section; negative: merged transparency
  // 0 writes raw planes; any other value writes the PackBits layout.
  int compression = 0;
};

// `planes`: each channel's rows, already at the file's depth.
std::vector<std::uint8_t> MakePsd(const PsdSpec& s, const std::vector<std::vector<std::uint8_t>>& planes) {
  // Layout: "8BPS", a 16-bit version at 4..5, six zero bytes, channels at 12..13, height at
  // 14..17, width at 18..21, depth at 22..23, mode at 24..25, then the colour data length at
  // 26..29. The hostile cases patch the low or high bytes of these.
  Bytes b;
  b.Text("8BPS").Be16(s.version).Fill(6, 0).Be16(s.channels).Be32(s.height).Be32(s.width).Be16(s.depth).Be16(s.mode);
  b.Be32(static_cast<std::uint32_t>(s.colourData.size())).Raw(s.colourData);
  b.Be32(0);  // image resources
  Bytes layers;
  if (s.layerCount != 0) {
    // Layer info: its length, then the count (no records follow: enough for the sign).
    if (s.version == 2)
      layers.Be32(0).Be32(2);
    else
      layers.Be32(2);
    layers.Be16(static_cast<std::uint16_t>(s.layerCount));
  }
  // The length of the whole layer and mask section, likewise 64-bit in PSB. It is 0 when no layer
  // info was built.
  if (s.version == 2)
    b.Be32(0).Be32(static_cast<std::uint32_t>(layers.Size()));
  else
    b.Be32(static_cast<std::uint32_t>(layers.Size()));
  b.Raw(layers.Get());
  b.Be16(s.compression);
  // A 1-bit row packs 8 pixels per byte, rounded up. Otherwise a row is width * depth / 8 bytes,
  // so 2 pixels at 16 bits take 4.
  const std::size_t rowBytes = s.depth == 1 ? (s.width + 7) / 8 : s.width * s.depth / 8;
  if (s.compression == 0) {
    for (const auto& p : planes) b.Raw(p);
  } else {
    // PackBits: each row as one literal run; the table of row lengths first.
    for (std::size_t c = 0; c < planes.size(); ++c)
      for (int y = 0; y < s.height; ++y) {
        // One length per row of each channel, channel by channel, and each is rowBytes + 1 for the
        // literal header byte. The entries are 16-bit in PSD and 32-bit in PSB.
        if (s.version == 2)
          b.Be32(static_cast<std::uint32_t>(rowBytes + 1));
        else
          b.Be16(static_cast<unsigned>(rowBytes + 1));
      }
    for (const auto& p : planes)
      for (int y = 0; y < s.height; ++y) {
        // A PackBits header n below 128 means n + 1 literal bytes follow, so a whole row is
        // rowBytes - 1.
        b.U8(static_cast<unsigned>(rowBytes - 1));
        b.Raw(std::vector<std::uint8_t>(p.begin() + y * rowBytes, p.begin() + (y + 1) * rowBytes));
      }
  }
  return b.Get();
}

Read ReadPsdBytes(const std::vector<std::uint8_t>& bytes, int bits) {
  return kit_test::ReadBytes(bytes, bits, [bits](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry* p) {
    return kit::ReadPsd(s, w, h, bits, p);
  });
}

TEST(PsdReader, RgbRawPackBitsAndPsbGiveTheSamePixels) {
  // The planes are R, G, B across two pixels, so pixel 0 is (255, 0, 0) and pixel 1 is (10, 20,
  // 30).
  const std::vector<std::vector<std::uint8_t>> planes = {{255, 10}, {0, 20}, {0, 30}};
  for (int version : {1, 2})
    for (int compression : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "version " << version << " compression " << compression);
      PsdSpec s;
      s.version = version;
      s.compression = compression;
      const Read r = ReadPsdBytes(MakePsd(s, planes), 24);
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.pixels, kit_test::Rgb({255, 0, 0, 10, 20, 30}));
    }
}

TEST(PsdReader, ExtraChannelIsTransparencyOnlyWithANegativeLayerCount) {
  // The fourth plane holds alpha 128 and 255 over black colour.
  const std::vector<std::vector<std::uint8_t>> planes = {{0, 0}, {0, 0}, {0, 0}, {128, 255}};
  PsdSpec s;
  s.channels = 4;
  s.layerCount = -1;
  Read r = ReadPsdBytes(MakePsd(s, planes), 24);
  ASSERT_TRUE(r.ok());
  // With a negative layer count, black at alpha 128 over white gives 255 * (255 - 128) / 255 =
  // 127, and opaque black stays 0.
  EXPECT_EQ(r.pixels, kit_test::Rgb({127, 127, 127, 0, 0, 0}));
  s.layerCount = 2;  // the fourth channel is a saved selection
  r = ReadPsdBytes(MakePsd(s, planes), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({0, 0, 0, 0, 0, 0}));
}

TEST(PsdReader, EightBitModesGiveLevelsOrIndicesWithTheirPalettes) {
  // `plane` is the stored channel, `indices` the expected 8-bit output, `count` the palette size
  // reported, and `entry1` the expected palette entry 1.
  struct Case {
    const char* name;
    PsdSpec spec;
    std::vector<std::uint8_t> plane;
    std::vector<std::uint8_t> indices;
    int count;
    kit::PaletteEntry entry1;
  };
  // Indexed colour data is 768 bytes: 256 reds, then 256 greens, then 256 blues. Entry 1 is red
  // 200, green 100, blue 50, and the indexed case's entry1 initialiser {50, 100, 200, 0} must
  // match those.
  std::vector<std::uint8_t> table(768, 0);
  table[1] = 200;        // red of entry 1
  table[256 + 1] = 100;  // green
  table[512 + 1] = 50;   // blue
  PsdSpec grey;
  grey.channels = 1;
  grey.mode = kit::kPsdGrayscale;
  PsdSpec grey16 = grey;
  grey16.depth = 16;
  PsdSpec duotone = grey;
  duotone.mode = kit::kPsdDuotone;
  // Duotone colour data is given but its contents do not affect the result; the case expects grey
  // levels and a grey ramp.
  duotone.colourData = std::vector<std::uint8_t>(24, 1);
  PsdSpec bitmap = grey;
  bitmap.mode = kit::kPsdBitmap;
  bitmap.depth = 1;
  PsdSpec indexed = grey;
  indexed.mode = kit::kPsdIndexed;
  indexed.colourData = table;
  const std::vector<Case> cases = {
      {"grey 8-bit", grey, {1, 254}, {1, 254}, 256, {1, 1, 1, 0}},
      {"grey 16-bit", grey16, {0x01, 0x01, 0xFF, 0xFF}, {1, 255}, 256, {1, 1, 1, 0}},
      {"duotone", duotone, {1, 9}, {1, 9}, 256, {1, 1, 1, 0}},
      {"bitmap", bitmap, {0x80}, {1, 0}, 2, {0, 0, 0, 0}},
      {"indexed", indexed, {1, 0}, {1, 0}, 256, {50, 100, 200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = MakePsd(c.spec, {c.plane});
    const Read r = ReadPsdBytes(bytes, 8);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.pixels, c.indices);
    kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
    int count = 0, w = 0, h = 0, mode = -1;
    kit::PaletteEntry palette[256];
    ASSERT_TRUE(kit::GetPsdPalette(src, &count, palette));
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(palette[1].blue, c.entry1.blue);
    EXPECT_EQ(palette[1].green, c.entry1.green);
    EXPECT_EQ(palette[1].red, c.entry1.red);
    // Rewinds before the second query so that GetPsdDimensions starts reading the header from byte
    // 0.
    ASSERT_TRUE(kit::SeekSource(src, 0, 0));
    ASSERT_TRUE(kit::GetPsdDimensions(src, &w, &h, &mode));
    EXPECT_EQ(mode, c.spec.mode);
    kit::CloseSource(src);
  }
}

TEST(PsdReader, CmykAndLabComeOutAsRgb) {
  PsdSpec cmyk;
  cmyk.channels = 4;
  cmyk.mode = kit::kPsdCmyk;
  // Stored inverted: 255 = no ink. Pixel 0 no ink (white); pixel 1 full cyan (0 stored).
  Read r = ReadPsdBytes(MakePsd(cmyk, {{255, 0}, {255, 255}, {255, 255}, {255, 255}}), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({255, 255, 255, 0, 255, 255}));
  PsdSpec lab;
  lab.mode = kit::kPsdLab;
  // L is 255 for pixel 0 and 0 for pixel 1; a and b at 128 are neutral.
  r = ReadPsdBytes(MakePsd(lab, {{255, 0}, {128, 128}, {128, 128}}), 24);
  ASSERT_TRUE(r.ok());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.pixels[i], 255, 1);  // L 100: white
  for (int i = 3; i < 6; ++i) EXPECT_EQ(r.pixels[i], 0);         // L 0: black
  // Lab has no index form, so asking for 8 bits fails.
  EXPECT_FALSE(ReadPsdBytes(MakePsd(lab, {{255, 0}, {128, 128}, {128, 128}}), 8).ok());
}

struct HostileCase {
  const char* fault;
  std::function<std::vector<std::uint8_t>()> bytes;
  int bits;
  int expected;
};

// A 2 x 1 RGB picture with distinct bytes, raw by default or PackBits when compression is 1.
std::vector<std::uint8_t> GoodRgb(int compression = 0) {
  PsdSpec s;
  s.compression = compression;
  return MakePsd(s, {{1, 2}, {3, 4}, {5, 6}});
}
// 26 header bytes, then the colour data, resource and layer lengths of 4 bytes each, all zero, put
// compression at bytes 38..39.
constexpr std::size_t kImageData = 26 + 4 + 4 + 4;  // compression field of a file without sections

TEST(PsdReader, HostileHeadersFailCleanlyWithTheirCodes) {
  const std::vector<HostileCase> cases = {
      {"header_cut_off",
       [] {
         auto b = GoodRgb();
         // Twenty bytes stop inside the 26-byte header.
         return kit_test::Truncated(b, 20);
       },
       24, kit::kErrRead},
      {"bad_signature",
       [] {
         auto b = GoodRgb();
         b[0] = '9';
         return b;
       },
       24, kit::kErrUnsupported},
      {"version_3",
       [] {
         auto b = GoodRgb();
         // Byte 5 is the low byte of the version; only 1 and 2 are read.
         b[5] = 3;
         return b;
       },
       24, kit::kErrUnsupported},
      {"zero_channels",
       [] {
         auto b = GoodRgb();
         // Byte 13 is the low byte of the channel count.
         b[13] = 0;
         return b;
       },
       24, kit::kErrCorrupt},
      {"57_channels",
       [] {
         auto b = GoodRgb();
         b[13] = 57;
         return b;
       },
       24, kit::kErrCorrupt},
      {"fewer_channels_than_rgb_needs",
       [] {
         auto b = GoodRgb();
         // Two channels cannot carry the three that RGB mode needs.
         b[13] = 2;
         return b;
       },
       24, kit::kErrCorrupt},
      {"depth_7",
       [] {
         auto b = GoodRgb();
         // Byte 23 is the low byte of the depth.
         b[23] = 7;
         return b;
       },
       24, kit::kErrUnsupported},
      {"zero_width",
       [] {
         auto b = GoodRgb();
         // Byte 21 is the low byte of the width, so the width of 2 becomes 0.
         b[21] = 0;
         return b;
       },
       24, kit::kErrCorrupt},
      {"multichannel_mode",
       [] {
         auto b = GoodRgb();
         // Byte 25 is the low byte of the mode.
         b[25] = 7;
         return b;
       },
       24, kit::kErrUnsupported},
      {"bitmap_mode_at_8_bits_depth",
       [] {
         auto b = GoodRgb();
         // Mode 0, which the case names bitmap, is paired with the file's depth of 8.
         b[25] = 0;
         return b;
       },
       24, kit::kErrUnsupported},
      {"colour_mode_data_longer_than_file",
       [] {
         auto b = GoodRgb();
         // The high byte of the colour data length makes it about 2 GB.
         b[26] = 0x7F;
         return b;
       },
       24, kit::kErrRead},
      {"layer_section_longer_than_file",
       [] {
         auto b = GoodRgb();
         // The high byte of the version 1 layer section length.
         b[34] = 0x7F;
         return b;
       },
       24, kit::kErrRead},
      {"zip_compression",
       [] {
         auto b = GoodRgb();
         // The low byte of the compression field; 2 is not read.
         b[kImageData + 1] = 2;
         return b;
       },
       24, kit::kErrUnsupported},
      {"raw_data_cut_off",
       [] {
         auto b = GoodRgb();
         b.pop_back();
         return b;
       },
       24, kit::kErrRead},
      {"row_length_table_cut_off",
       [] {
         auto b = GoodRgb(1);
         // Keeps only the first of the three 16-bit row lengths that start at byte 40.
         return kit_test::Truncated(b, kImageData + 4);
       },
       24, kit::kErrRead},
      {"row_lengths_past_the_file",
       [] {
         auto b = GoodRgb(1);
         // The high byte of the first row length, making it about 32 KB.
         b[kImageData + 2] = 0x7F;
         return b;
       },
       24, kit::kErrRead},
      {"packbits_row_shorter_than_the_picture",
       [] {
         auto b = GoodRgb(1);
         // The table of three 2-byte lengths ends at 46, so byte 46 is the first row's PackBits
         // header. 0 gives one literal byte instead of two.
         b[kImageData + 2 + 6] = 0;
         return b;
       },
       24, kit::kErrCorrupt},
      {"huge_sides_in_a_small_file",
       [] {
         auto b = GoodRgb();
         // The high bytes of height and width make each side over 16 million pixels, so the size
         // check fires before any data is read.
         b[14] = b[18] = 0x01;
         return b;
       },
       24, kit::kErrTooLarge},
      {"indexed_without_its_table",
       [] {
         PsdSpec s;
         s.channels = 1;
         s.mode = kit::kPsdIndexed;
         // Indexed mode with an empty colour data section has no 768-byte table.
         return MakePsd(s, {{0, 1}});
       },
       8, kit::kErrCorrupt},
      {"rgb_read_at_8_bits", [] { return GoodRgb(); }, 8, kit::kErrUnsupported},
  };
  // A succeeding case shows its error code on failure; a failing case must fail with exactly its
  // own code.
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const Read r = ReadPsdBytes(c.bytes(), c.bits);
    if (c.expected == 0) {
      EXPECT_TRUE(r.ok()) << r.error;
    } else {
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error, c.expected);
    }
  }
}

}  // namespace
