// BMP files and packed DIBs: one small drawing stored in every encoding the reader knows
// must decode to the same pixels; the depths, palettes, resolution and DIB entry points;
// and a table of hostile headers, each named for the fault it guards.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/kit/kit_bmp.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;
using kit_test::Read;

// The drawing, top row first: 1 = white, 0 = black.
constexpr int kW = 5, kH = 3;
// Row y of this table is row y of the decoded picture counted from the top; StoredRows turns the
// order round for bottom-up files, so every encoding must come back to this same grid.
constexpr int kDrawing[kH][kW] = {{1, 0, 1, 1, 0}, {0, 0, 1, 0, 1}, {1, 1, 0, 0, 0}};

// The defaults give a 40-byte header, 8 bits, no compression, bottom-up rows and a two-entry
// table. Brace lists such as {40, 4, 0, false, 16} fill headerSize, bitCount, compression, topDown
// and colours in that order.
struct BmpSpec {
  BmpSpec(std::uint32_t hs = 40, int bits = 8, std::uint32_t comp = 0, bool td = false, std::uint32_t n = 2,
          std::vector<std::uint32_t> m = {})
      : headerSize(hs), bitCount(bits), compression(comp), topDown(td), colours(n), masks(std::move(m)) {}
  // 12 selects the OS/2 layout, with 16-bit sides and 3-byte table entries; sizes above 40 carry
  // the masks inside the header.
  std::uint32_t headerSize;
  int bitCount;
  std::uint32_t compression;
  bool topDown;
  std::uint32_t colours;             // table entries written (and declared)
  std::vector<std::uint32_t> masks;  // written after a 40-byte header, or inside a larger one
  // Written as both the horizontal and the vertical resolution, which
  // DimensionsReportDepthAndPixelsPerMetre expects to read back.
  std::int32_t ppm = 11811;
};

// Packs the drawing in stored row order at the fixture's depth (uncompressed).
std::vector<std::uint8_t> StoredRows(const BmpSpec& s) {
  std::vector<std::uint8_t> out;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 1 bit give (5 + 31) / 32 * 4 = 4 bytes,
  // and at 24 bits (120 + 31) / 32 * 4 = 16 bytes.
  const int stride = ((kW * s.bitCount + 31) / 32) * 4;
  for (int r = 0; r < kH; ++r) {
    // Top-down files store the top row first; otherwise r = 0 writes kDrawing[2], the bottom row.
    const int y = s.topDown ? r : kH - 1 - r;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < kW; ++x) {
      const int v = kDrawing[y][x];
      switch (s.bitCount) {
        // The leftmost pixel takes the most significant bit, and value 1 is index 1, which
        // MakeBmp's table makes white.
        case 1: row[x / 8] |= v << (7 - x % 8); break;
        // Even x goes in the high nibble, odd x in the low one.
        case 4: row[x / 2] |= v << (x % 2 ? 0 : 4); break;
        case 8: row[x] = v; break;
        // Both bytes at 0xFF set every bit of the little-endian 16-bit word, so white comes out
        // full under whatever masks cover it.
        case 16:
          row[2 * x] = v ? 0xFF : 0;
          row[2 * x + 1] = v ? 0xFF : 0;
          break;  // 565 white
        case 24: row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v ? 255 : 0; break;
        // Byte 3 is left zero here; AlphaBitFieldsAreCompositedOverWhiteUnlessAllZero overwrites
        // it with an alpha value.
        case 32:
          row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = v ? 255 : 0;
          row[4 * x + 3] = 0;
          break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Encodes the drawing as an RLE8 stream, bottom row first. The first stored row is one absolute
// run and the others are runs of length 1, so both kinds of code are exercised. Each row ends with
// the 0,0 end-of-line code, and 0,1 ends the bitmap.
std::vector<std::uint8_t> Rle8Rows() {
  Bytes b;
  for (int r = 0; r < kH; ++r) {
    const int y = kH - 1 - r;
    if (r == 0) {  // an absolute run (5 indices, padded to a word)
      b.U8(0).U8(kW);
      for (int x = 0; x < kW; ++x) b.U8(kDrawing[y][x]);
      // An absolute run's data must end on a 16-bit boundary: five index bytes need one pad byte
      // to make six.
      b.U8(0);
    } else {
      for (int x = 0; x < kW; ++x) b.U8(1).U8(kDrawing[y][x]);
    }
    b.U8(0).U8(0);
  }
  b.U8(0).U8(1);
  return b.Get();
}

std::vector<std::uint8_t> Rle4Rows() {
  Bytes b;
  for (int r = 0; r < kH; ++r) {
    const int y = kH - 1 - r;
    // A run of length 1 uses only the high nibble, so the index is shifted into it.
    for (int x = 0; x < kW; ++x) b.U8(1).U8(kDrawing[y][x] << 4);
    b.U8(0).U8(0);
  }
  b.U8(0).U8(1);
  return b.Get();
}

// Builds a complete file: the 14-byte file header, the info header, any masks, the colour table
// and then the pixels. The pixel offset is 14 + info.Size(). Table entry 1 is white and every
// other entry black, so stored value 1 decodes as white.
std::vector<std::uint8_t> MakeBmp(const BmpSpec& s, const std::vector<std::uint8_t>& pixels) {
  Bytes info;
  if (s.headerSize == 12) {
    // The OS/2 header has 16-bit width and height and no compression or resolution fields.
    info.Le32(12).Le16(kW).Le16(kH).Le16(1).Le16(s.bitCount);
  } else {
    info.Le32(s.headerSize)
        .Le32(kW)
        .Le32(s.topDown ? static_cast<std::uint32_t>(-kH) : kH)
        .Le16(1)
        .Le16(s.bitCount)
        .Le32(s.compression)
        .Le32(static_cast<std::uint32_t>(pixels.size()))
        .Le32(s.ppm)
        .Le32(s.ppm)
        .Le32(s.bitCount <= 8 ? s.colours : 0)
        .Le32(0);
    // Larger headers hold four masks at bytes 40 to 55 (red, green, blue, alpha), with the rest
    // zero-filled: 124 gives 68 zero bytes and 108 gives 52. The sizes used here are all at least
    // 56. The "8-bit V5 header" case passes no masks, so all four are zero.
    if (s.headerSize > 40) {
      for (std::size_t i = 0; i < 4; ++i) info.Le32(i < s.masks.size() ? s.masks[i] : 0);
      info.Fill(s.headerSize - 56, 0);
    } else {
      // With a 40-byte header, bit-field masks follow the header directly, three of them in the
      // 16-bit case.
      for (std::uint32_t m : s.masks) info.Le32(m);
    }
  }
  // OS/2 entries take 3 bytes and the others 4, the fourth being a zero reserved byte. All three
  // colour bytes are equal, so their order does not matter.
  if (s.bitCount <= 8) {
    for (std::uint32_t i = 0; i < s.colours; ++i) {
      const unsigned v = i == 1 ? 255 : 0;
      info.U8(v).U8(v).U8(v);
      if (s.headerSize != 12) info.U8(0);
    }
  }
  Bytes file;
  // File header: the magic, the total size, a zero reserved word and the pixel offset. An 8-bit
  // file with a 40-byte header and 2 colours puts its pixels at 14 + 40 + 8 = 62.
  file.Text("BM")
      .Le32(static_cast<std::uint32_t>(14 + info.Size() + pixels.size()))
      .Le32(0)
      .Le32(static_cast<std::uint32_t>(14 + info.Size()));
  file.Raw(info.Get()).Raw(pixels);
  return file.Get();
}

// The lambda forwards the requested depth to ReadBmp, so the same bytes can be read at 24, 8 or 1
// bits.
Read ReadBmpBytes(const std::vector<std::uint8_t>& bytes, int bits) {
  return kit_test::ReadBytes(bytes, bits, [bits](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry* p) {
    return kit::ReadBmp(s, w, h, bits, p);
  });
}

// The expected 24-bit result: top row first, with three equal bytes per pixel, so channel order
// does not matter.
std::vector<std::uint8_t> DrawingRgb() {
  std::vector<std::uint8_t> rgb;
  for (const auto& row : kDrawing)
    for (int v : row) rgb.insert(rgb.end(), 3, static_cast<std::uint8_t>(v ? 255 : 0));
  return rgb;
}

TEST(BmpReader, EveryEncodingOfOneDrawingGivesTheSamePixels) {
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, BmpSpec s, std::vector<std::uint8_t> px = {}) {
    // An empty pixel list means uncompressed rows made from the spec; the RLE cases pass their own
    // streams.
    if (px.empty()) px = StoredRows(s);
    cases.push_back({name, s, px});
  };
  add("1-bit", {40, 1});
  add("4-bit", {40, 4, 0, false, 16});
  add("8-bit", {40, 8, 0, false, 256});
  add("8-bit top-down", {40, 8, 0, true, 2});
  add("8-bit OS/2 12-byte header", {12, 8, 0, false, 256});
  add("8-bit V5 header", {124, 8});
  add("24-bit", {40, 24});
  add("32-bit", {40, 32});
  // Compression 3 (bit fields) with the three masks after a 40-byte header; colours is 0 because
  // the table applies only to indexed depths.
  add("16-bit 5-6-5 bit fields after the header", {40, 16, 3, false, 0, {0xF800, 0x07E0, 0x001F}});
  add("32-bit bit fields in a V4 header", {108, 32, 3, false, 0, {0xFF0000, 0xFF00, 0xFF, 0}});
  // Compression 1 is RLE8 and 2 is RLE4, the latter with a 16-entry table.
  add("RLE8", {40, 8, 1}, Rle8Rows());
  add("RLE4", {40, 4, 2, false, 16}, Rle4Rows());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = ReadBmpBytes(MakeBmp(c.spec, c.pixels), 24);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.width, kW);
    EXPECT_EQ(r.height, kH);
    EXPECT_EQ(r.pixels, DrawingRgb());
    // A good read must also leave the kit's last error at zero.
    EXPECT_EQ(kit::GetLastKitError(), 0);
  }
}

// A 4-bit file read at 8 bits must give one index per byte, kW bytes a row with no padding, top
// row first.
TEST(BmpReader, EightBitReadGivesIndicesAndTheTableWithTheRestZeroed) {
  std::vector<std::uint8_t> bytes = MakeBmp({40, 4, 0, false, 2}, StoredRows({40, 4}));
  kit::PaletteEntry palette[256];
  // Filling the table with 9s shows which entries the reader wrote.
  for (auto& e : palette) e = {9, 9, 9, 9};
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  int w = 0, h = 0;
  std::uint8_t* px = kit::ReadBmp(src, &w, &h, 8, palette);
  ASSERT_NE(px, nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(px[y * kW + x], kDrawing[y][x]);
  kit::KitFree(px);
  // GetBmpPalette reads from the start of the file, while ReadBmp left the source past the pixels,
  // so the source is rewound first.
  ASSERT_TRUE(kit::SeekSource(src, 0, 0));
  int count = -1;
  for (auto& e : palette) e = {9, 9, 9, 9};
  ASSERT_TRUE(kit::GetBmpPalette(src, &count, palette));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(palette[0].red, 0);
  EXPECT_EQ(palette[1].red, 255);
  EXPECT_EQ(palette[1].reserved, 0);
  for (int i = 2; i < 256; ++i)
    EXPECT_EQ(palette[i].blue + palette[i].green + palette[i].red + palette[i].reserved, 0) << i;
  kit::CloseSource(src);
}

// At 1 bit each 5-pixel row packs into one byte with no padding, so three rows give 3 bytes.
TEST(BmpReader, OneBitReadGivesPackedRowsTopFirstWithTailBitsClear) {
  std::vector<std::uint8_t> px = StoredRows({40, 1});
  // i steps over the 4-byte stored rows, and 0x07 sets the bits of x = 5 to 7, which lie beyond
  // the width; the reader must clear them. The top row 1,0,1,1,0 must come back as 0b10110000.
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] |= 0x07;  // junk in the unused tail bits
  const Read r = ReadBmpBytes(MakeBmp({40, 1}, px), 1);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.pixels.size(), 3u);
  EXPECT_EQ(r.pixels[0], 0b10110000);
  EXPECT_EQ(r.pixels[1], 0b00101000);
  EXPECT_EQ(r.pixels[2], 0b11000000);
}

TEST(BmpReader, DimensionsReportDepthAndPixelsPerMetre) {
  const std::vector<std::uint8_t> bytes = MakeBmp({40, 24}, StoredRows({40, 24}));
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  int w = 0, h = 0, bpp = 0;
  kit::ResolutionRecord res;
  ASSERT_TRUE(kit::GetBmpDimensions(src, &w, &h, &bpp, &res));
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(bpp, 24);
  EXPECT_EQ(res.x, 11811);
  EXPECT_EQ(res.y, 11811);
  // Unit 1 goes with resolution fields being present; the OS/2 file below reports unit 0.
  EXPECT_EQ(res.unit, 1);
  kit::CloseSource(src);

  // The 12-byte OS/2 header has no resolution fields.
  const std::vector<std::uint8_t> os2 = MakeBmp({12, 8, 0, false, 256}, StoredRows({12, 8}));
  src = kit::OpenMemorySource(os2.data(), os2.size());
  ASSERT_TRUE(kit::GetBmpDimensions(src, &w, &h, &bpp, &res));
  EXPECT_EQ(bpp, 8);
  EXPECT_EQ(res.unit, 0);
  kit::CloseSource(src);
}

TEST(BmpReader, AlphaBitFieldsAreCompositedOverWhiteUnlessAllZero) {
  // A 56-byte header whose fourth mask takes the top byte of each pixel as alpha.
  BmpSpec s{56, 32, 3, false, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  std::vector<std::uint8_t> px = StoredRows(s);
  // Black pixels at half alpha come out mid grey on white paper.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 128;
  Read r = ReadBmpBytes(MakeBmp(s, px), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels[3], 127);  // drawing(0,1) is black: 0 * 128/255 + 255 * 127/255
  // White at any alpha stays white over white: 255 * 128/255 + 255 * 127/255 = 255.
  EXPECT_EQ(r.pixels[0], 255);
  // Alpha zero everywhere: the writer left it unfilled, the picture is opaque.
  r = ReadBmpBytes(MakeBmp(s, StoredRows(s)), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, DrawingRgb());
}

TEST(BmpReader, LeavesTheSourceJustAfterThePixels) {
  std::vector<std::uint8_t> bytes = MakeBmp({40, 24}, StoredRows({40, 24}));
  const std::size_t end = bytes.size();
  // The four extra bytes after the pixels must not be consumed: the reported position is the end
  // of the pixel data, not the end of the source.
  bytes.insert(bytes.end(), {1, 2, 3, 4});
  const Read r = ReadBmpBytes(bytes, 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.position, static_cast<std::int64_t>(end));
}

TEST(BmpReader, PackedDibsGiveSizeAndRgb) {
  // A top-down 8-bit DIB and a bottom-up 16-bit DIB with its masks after the header.
  for (const BmpSpec& s : {BmpSpec{40, 8, 0, true, 2}, BmpSpec{40, 16, 3, false, 0, {0xF800, 0x07E0, 0x001F}}}) {
    std::vector<std::uint8_t> file = MakeBmp(s, StoredRows(s));
    // A packed DIB is the file without its 14-byte file header.
    const std::vector<std::uint8_t> dib(file.begin() + 14, file.end());
    int w = 0, h = 0;
    ASSERT_TRUE(kit::GetDibWidth(dib.data(), dib.size(), &w));
    ASSERT_TRUE(kit::GetDibHeight(dib.data(), dib.size(), &h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);  // positive for top-down too
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3));
    // rgb holds exactly w * h * 3 = 45 bytes; the next two calls check that one byte less is
    // refused as a bad argument and that bits cut short give some error.
    ASSERT_TRUE(kit::DibToRgb(dib.data(), dib.size(), rgb.data(), rgb.size()));
    EXPECT_EQ(rgb, DrawingRgb());
    EXPECT_FALSE(kit::DibToRgb(dib.data(), dib.size(), rgb.data(), rgb.size() - 1));  // destination too small
    EXPECT_EQ(kit::GetLastKitError(), kit::kErrBadArgument);
    EXPECT_FALSE(kit::DibToRgb(dib.data(), dib.size() - 4, rgb.data(), rgb.size()));  // bits cut off
    EXPECT_NE(kit::GetLastKitError(), 0);
  }
  // Width and height need at least a 40-byte header.
  const std::vector<std::uint8_t> os2 = MakeBmp({12, 8, 0, false, 256}, StoredRows({12, 8}));
  int v = 0;
  // A 12-byte header has no 32-bit width or height, and 20 bytes cannot hold a 40-byte header
  // either.
  EXPECT_FALSE(kit::GetDibWidth(os2.data() + 14, os2.size() - 14, &v));
  EXPECT_FALSE(kit::GetDibHeight(os2.data() + 14, 20, &v));
}

// ---- hostile headers ----

std::vector<std::uint8_t> Good8() { return MakeBmp({40, 8}, StoredRows({40, 8})); }
// Field offsets from here: +4 width, +8 height, +14 bit count, +16 compression, +32 colours used.
// File offset 10 holds the pixel offset.
constexpr std::size_t kInfo = 14;  // offset of the info header

// bytes builds the damaged file when the case runs, and bits is the depth asked of ReadBmp.
struct HostileCase {
  const char* fault;
  std::function<std::vector<std::uint8_t>()> bytes;
  int bits;
  int expected;  // 0: reads (the damage is clipped), else the error code
};

TEST(BmpReader, HostileHeadersFailCleanlyWithTheirCodes) {
  const std::vector<HostileCase> cases = {
      {"file_shorter_than_its_header",
       [] {
         auto b = Good8();
         // Ten bytes do not even hold the 14-byte file header.
         return kit_test::Truncated(b, 10);
       },
       24, kit::kErrRead},
      {"not_bm_magic",
       [] {
         auto b = Good8();
         b[0] = 'X';
         return b;
       },
       24, kit::kErrUnsupported},
      {"info_header_size_7",
       [] {
         Bytes b;
         b.Raw(Good8());
         // Seven is smaller than the 12-byte OS/2 header, the smallest layout the reader knows.
         b.PutLe32(kInfo, 7);
         return b.Get();
       },
       24, kit::kErrCorrupt},
      {"info_header_size_past_the_file",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe32(kInfo, 250);
         return b.Get();
       },
       24, kit::kErrRead},
      {"zero_width",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe32(kInfo + 4, 0);
         return b.Get();
       },
       24, kit::kErrCorrupt},
      {"negative_width",
       [] {
         Bytes b;
         b.Raw(Good8());
         // 0xFFFFFFF0 is -16 as a signed width.
         b.PutLe32(kInfo + 4, 0xFFFFFFF0u);
         return b.Get();
       },
       24, kit::kErrCorrupt},
      {"zero_height",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe32(kInfo + 8, 0);
         return b.Get();
       },
       24, kit::kErrCorrupt},
      {"most_negative_height",
       [] {
         Bytes b;
         b.Raw(Good8());
         // 0x80000000 is the most negative 32-bit value, whose negation does not fit in 32 bits;
         // it must be refused as too large.
         b.PutLe32(kInfo + 8, 0x80000000u);
         return b.Get();
       },
       24, kit::kErrTooLarge},
      {"huge_sides_in_a_small_file",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe32(kInfo + 4, 70000);
         b.PutLe32(kInfo + 8, 70000);
         return b.Get();
       },
       24, kit::kErrTooLarge},
      {"claim_within_the_limits_in_a_small_file",
       [] {
         Bytes b;
         b.Raw(Good8());
         // 9000 by 9000 passes the size check that 70000 sides fail, so the short file shows up as
         // a read error instead.
         b.PutLe32(kInfo + 4, 9000);
         b.PutLe32(kInfo + 8, 9000);
         return b.Get();
       },
       24, kit::kErrRead},
      {"widest_32_bit_rows_times_most_rows",
       [] {
         Bytes b;
         b.Raw(MakeBmp({40, 32}, StoredRows({40, 32})));
         // At 32 bits a row of 0x7FFFFFFF pixels alone needs more than 2^32 bytes, and there are
         // 2^31 rows.
         b.PutLe32(kInfo + 4, 0x7FFFFFFF);
         b.PutLe32(kInfo + 8, 0x80000000u);
         return b.Get();
       },
       24, kit::kErrTooLarge},
      {"rle8_huge_sides",
       [] {
         Bytes b;
         b.Raw(MakeBmp({40, 8, 1}, Rle8Rows()));
         // Compressed pictures have their sides checked as well, although the stream itself is
         // short.
         b.PutLe32(kInfo + 4, 2000000);
         return b.Get();
       },
       24, kit::kErrTooLarge},
      {"bit_count_3",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe16(kInfo + 14, 3);
         return b.Get();
       },
       24, kit::kErrUnsupported},
      {"embedded_jpeg",
       [] {
         Bytes b;
         b.Raw(Good8());
         // Compression 4 is JPEG data inside a BMP.
         b.PutLe32(kInfo + 16, 4);
         return b.Get();
       },
       24, kit::kErrUnsupported},
      {"rle8_declared_on_24_bits",
       [] {
         Bytes b;
         b.Raw(MakeBmp({40, 24}, StoredRows({40, 24})));
         b.PutLe32(kInfo + 16, 1);
         return b.Get();
       },
       24, kit::kErrCorrupt},
      {"bitfields_on_8_bits",
       [] {
         Bytes b;
         b.Raw(Good8());
         b.PutLe32(kInfo + 16, 3);
         return b.Get();
       },
       24, kit::kErrUnsupported},
      {"pixels_cut_off",
       [] {
         auto b = Good8();
         return kit_test::Truncated(b, b.size() - 4);
       },
       24, kit::kErrRead},
      {"colour_count_beyond_256",
       [] {
         Bytes b;
         b.Raw(Good8());
         // A declared count far beyond 256 must still read; the count is clipped.
         b.PutLe32(kInfo + 32, 100000);
         return b.Get();
       },
       24, 0},
      {"colour_table_missing",
       [] {
         // With colours 0 MakeBmp writes no table, and the writes keep the declared count at zero
         // and the pixel offset at 54, right after the header. An 8-bit picture with no table at
         // all must be refused.
         auto b = MakeBmp({40, 8, 0, false, 0}, StoredRows({40, 8}));
         Bytes c;
         c.Raw(b);
         c.PutLe32(kInfo + 32, 0);
         c.PutLe32(10, 14 + 40);
         return c.Get();
       },
       24, kit::kErrCorrupt},
      {"pixel_offset_past_the_file",
       [] {
         Bytes b;
         b.Raw(Good8());
         // An offset far past the end of the file is still expected to read.
         b.PutLe32(10, 0x7FFFFFF0);
         return b.Get();
       },
       24, 0},
      {"rle8_run_past_the_row",
       [] {
         Bytes r;
         // A run of 200 pixels of index 1 in a 5-wide row, then end of bitmap.
         r.U8(200).U8(1).U8(0).U8(1);
         return MakeBmp({40, 8, 1}, r.Get());
       },
       24, 0},
      {"rle8_delta_past_the_picture",
       [] {
         Bytes r;
         // The delta escape 0,2 moves 255 right and 255 up, far outside the picture, then a
         // 1-pixel run follows.
         r.U8(0).U8(2).U8(255).U8(255).U8(1).U8(1);
         return MakeBmp({40, 8, 1}, r.Get());
       },
       24, 0},
      {"rle8_literal_cut_off",
       [] {
         Bytes r;
         // An absolute run announces 40 indices but only one byte follows.
         r.U8(0).U8(40).U8(1);
         return MakeBmp({40, 8, 1}, r.Get());
       },
       24, kit::kErrRead},
      {"rle8_ends_before_the_picture",
       [] {
         Bytes r;
         // Two pixels and an end-of-line, then the stream stops without an end-of-bitmap code.
         r.U8(2).U8(1).U8(0).U8(0);
         return MakeBmp({40, 8, 1}, r.Get());
       },
       24, kit::kErrRead},
      {"rle4_odd_literal_run",
       [] {
         Bytes r;
         // Five nibbles take three bytes, odd, so a pad byte follows before 0,1 ends the bitmap.
         r.U8(0).U8(5).U8(0x10).U8(0x10).U8(0x10).U8(0).U8(0).U8(1);
         return MakeBmp({40, 4, 2, false, 16}, r.Get());
       },
       24, 0},
      {"index_beyond_the_table",
       [] {
         auto px = StoredRows({40, 8});
         // Index 200 lies beyond the two-entry table.
         px[0] = 200;
         return MakeBmp({40, 8}, px);
       },
       24, 0},
      {"true_colour_read_at_8_bits",
       [] {
         return MakeBmp({40, 24}, StoredRows({40, 24}));
       },
       8, kit::kErrUnsupported},
      {"eight_bit_read_at_1_bit", [] { return Good8(); }, 1, kit::kErrUnsupported},
      {"depth_4_asked", [] { return Good8(); }, 4, kit::kErrBadArgument},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const Read r = ReadBmpBytes(c.bytes(), c.bits);
    // Zero means the damage is clipped: the read must succeed and leave no error.
    if (c.expected == 0) {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.error, 0);
    } else {
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error, c.expected);
    }
  }
}

TEST(BmpReader, IndexBeyondTheTableReadsBlackAndRunsAreClipped) {
  auto px = StoredRows({40, 8});
  // px[0] is the first stored byte of a bottom-up file, so it lands at row 2, x 0 of the output.
  // The drawing has white there, so reading 0 shows the out-of-range index became black.
  px[0] = 200;  // bottom-left pixel: the last row of the picture
  Read r = ReadBmpBytes(MakeBmp({40, 8}, px), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels[2 * kW * 3], 0);
  // A run of 200 pixels fills the bottom row only.
  Bytes rle;
  rle.U8(200).U8(1).U8(0).U8(1);
  r = ReadBmpBytes(MakeBmp({40, 8, 1}, rle.Get()), 24);
  ASSERT_TRUE(r.ok());
  // Index 1 is white, so the run fills the bottom row; rows the stream never reaches stay 0,
  // black.
  for (int x = 0; x < kW; ++x) EXPECT_EQ(r.pixels[(2 * kW + x) * 3], 255) << x;
  for (int x = 0; x < kW; ++x) EXPECT_EQ(r.pixels[x * 3], 0) << x;
}

TEST(BmpReader, PictureBeyondTheLimitIsRefusedBeforeAllocating) {
  // While small is in scope the kit's limits are lowered far enough that even the 5 by 3 picture
  // must be refused with kErrTooLarge.
  kit::ScopedKitLimits small(kit::KitLimits{4, 1 << 20});
  const Read r = ReadBmpBytes(Good8(), 24);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, kit::kErrTooLarge);
}

}  // namespace
