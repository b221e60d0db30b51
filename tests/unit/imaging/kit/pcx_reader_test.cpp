// PCX: 8-bit with the trailing palette, 24-bit planes, 1-bit, 2-bit and EGA planes with
// the header palette, runs carried across scanlines, and hostile headers.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/kit/kit_pcx.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;
using kit_test::Read;

// Builds the 128-byte PCX header: manufacturer 0x0A at byte 0, version 5, encoding at byte 2, bits
// per plane at byte 3, the window Xmin, Ymin, Xmax, Ymax as 16-bit values at 4..11 (so Xmax is w -
// 1), two 16-bit resolutions, 48 bytes of header palette at 16..63, a zero byte, the plane count
// at 65 and bytes per line at 66..67. The hostile cases patch these offsets.
Bytes Header(int bitsPerPlane, int planes, int w, int h, int bytesPerLine, int encoding = 1) {
  Bytes b;
  b.U8(0x0A).U8(5).U8(encoding).U8(bitsPerPlane).Le16(0).Le16(0).Le16(w - 1).Le16(h - 1).Le16(300).Le16(300);
  // Entry i is (i * 16, 255 - i * 16, i), so entry 5 is (80, 175, 5), which the EGA check expects.
  for (int i = 0; i < 16; ++i) b.U8(i * 16).U8(255 - i * 16).U8(i);  // header palette
  b.U8(0).U8(planes).Le16(bytesPerLine).Le16(1);
  // So far 70 bytes are written, so 58 zero bytes bring the header to 128, where the image data
  // starts.
  b.Fill(128 - b.Size(), 0);
  return b;
}

// Run-length codes bytes: runs of 2+ as C0|n v, lone bytes >= 0xC0 as C1 v.
void Encode(Bytes* b, const std::vector<std::uint8_t>& data) {
  // Greedy runs of equal bytes capped at 63, the most the low six bits of a count byte hold; 0xC0
  // | 63 is 0xFF. For example {5, 5, 200, 0} encodes as C2 05, C1 C8, 00.
  for (std::size_t i = 0; i < data.size();) {
    std::size_t n = 1;
    while (i + n < data.size() && data[i + n] == data[i] && n < 63) ++n;
    // A lone byte below 0xC0 goes out bare; one at or above 0xC0 needs a count of 1, or the reader
    // would take it as a count.
    if (n > 1 || data[i] >= 0xC0) b->U8(0xC0 | n);
    b->U8(data[i]);
    i += n;
  }
}

// The requested depth goes both to the shared helper and to ReadPcx, so 8 asks for indices and 24
// for RGB.
Read ReadPcxBytes(const std::vector<std::uint8_t>& bytes, int bits) {
  return kit_test::ReadBytes(bytes, bits, [bits](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry* p) {
    return kit::ReadPcx(s, w, h, bits, p);
  });
}

// A 3 x 2 picture, 8 bits in one plane. With the palette, the marker 0x0C is followed by 256
// triples (i, 255 - i, i / 2), so entry 200 is (200, 55, 100).
std::vector<std::uint8_t> EightBit(bool withPalette) {
  Bytes b = Header(8, 1, 3, 2, 4);
  Encode(&b, {5, 5, 200, 0, 7, 7, 7, 0});  // two scanlines of 4 bytes (one padding byte each)
  if (withPalette) {
    b.U8(0x0C);
    for (int i = 0; i < 256; ++i) b.U8(i).U8(255 - i).U8(i / 2);
  }
  return b.Get();
}

TEST(PcxReader, EightBitReadsIndicesAndTheTrailingPalette) {
  const Read r = ReadPcxBytes(EightBit(true), 8);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.height, 2);
  // The padding byte closing each 4-byte scanline is dropped, which leaves 5, 5, 200 and 7, 7, 7.
  EXPECT_EQ(r.pixels, kit_test::Rgb({5, 5, 200, 7, 7, 7}));
  EXPECT_EQ(r.palette[200].red, 200);
  EXPECT_EQ(r.palette[200].green, 55);
  EXPECT_EQ(r.palette[200].blue, 100);
  // At 24 bits each index goes through the trailing palette; the third pixel, index 200, fills
  // bytes 6..8.
  const Read rgb = ReadPcxBytes(EightBit(true), 24);
  ASSERT_TRUE(rgb.ok());
  EXPECT_EQ(rgb.pixels[6], 200);
  EXPECT_EQ(rgb.pixels[7], 55);
  EXPECT_EQ(rgb.pixels[8], 100);
  // The position ends after the palette, the last thing of the file.
  EXPECT_EQ(rgb.position, static_cast<std::int64_t>(EightBit(true).size()));
}

// With no 0x0C marker after the data, GetPcxPalette reports 256 entries in which entry 200 has red
// and blue both 200.
TEST(PcxReader, EightBitWithoutAPaletteIsGrey) {
  const std::vector<std::uint8_t> bytes = EightBit(false);
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  int count = 0;
  kit::PaletteEntry palette[256];
  ASSERT_TRUE(kit::GetPcxPalette(src, &count, palette));
  EXPECT_EQ(count, 256);
  EXPECT_EQ(palette[200].red, 200);
  EXPECT_EQ(palette[200].blue, 200);
  kit::CloseSource(src);
}

TEST(PcxReader, TwentyFourBitPlanesAndRunsAcrossScanlines) {
  // 2 x 2, planes R, G, B per scanline; the second scanline is one run of 6 bytes that a
  // writer let run on from the first scanline's last plane.
  Bytes b = Header(8, 3, 2, 2, 2);
  // Each scanline holds 2 bytes per plane. Row 0 is R 10, 20, then G 30, 40, then B 50 and one
  // more byte.
  b.U8(10).U8(20).U8(30).U8(40).U8(50);  // R row 0, G row 0, B row 0 first byte
  // 0xC7 is a run of 7 of 99: one byte ends row 0's blue plane and six fill row 1. Pixel 1 of row
  // 0 is therefore (20, 40, 99).
  b.U8(0xC7).U8(99);                     // B row 0 second byte, then the whole of row 1
  const Read r = ReadPcxBytes(b.Get(), 24);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.pixels, kit_test::Rgb({10, 30, 50, 20, 40, 99, 99, 99, 99, 99, 99, 99}));
  kit::SourceHandle src = kit::OpenMemorySource(b.Get().data(), b.Size());
  int w = 0, h = 0, bpp = 0;
  // Three 8-bit planes are reported as 24 bits per pixel.
  ASSERT_TRUE(kit::GetPcxDimensions(src, &w, &h, &bpp));
  EXPECT_EQ(bpp, 24);
  kit::CloseSource(src);
}

TEST(PcxReader, OneBitIsBlackAndWhiteAndPlanesUseTheHeaderPalette) {
  // Ten 1-bit pixels are read most significant bit first: 10100000 then 01000000 gives 1, 0, 1, 0,
  // 0, 0, 0, 0, 0, 1. The remaining 6 bits of the second byte are padding.
  Bytes one = Header(1, 1, 10, 1, 2);
  Encode(&one, {0b10100000, 0b01000000});
  Read r = ReadPcxBytes(one.Get(), 8);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
  // Entry 1 has red 255 rather than the header palette's 16, so 1-bit pictures get black and white
  // instead of the header colours.
  EXPECT_EQ(r.palette[1].red, 255);
  EXPECT_EQ(r.palette[0].red, 0);

  // EGA: four 1-bit planes; pixel 0 has planes 0 and 2 set (index 5), pixel 1 plane 3 (8).
  Bytes ega = Header(1, 4, 2, 1, 2);
  // Four planes of two bytes each in plane order 0, 1, 2, 3; the second byte of each plane is
  // padding.
  Encode(&ega, {0x80, 0, 0, 0, 0x80, 0, 0x40, 0});
  r = ReadPcxBytes(ega.Get(), 8);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({5, 8}));
  // Index 5 takes header palette entry 5, which is (80, 175, 5).
  EXPECT_EQ(r.palette[5].red, 80);
  EXPECT_EQ(r.palette[5].green, 175);
  EXPECT_EQ(r.palette[16].red + r.palette[16].green, 0);  // zeroed beyond the 16 entries

  // 2 bits in one plane.
  Bytes two = Header(2, 1, 4, 1, 2);
  // Two bits per pixel, high bits first: 00 01 10 11. The zero byte pads the line to 2 bytes.
  Encode(&two, {0b00011011, 0});
  r = ReadPcxBytes(two.Get(), 8);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({0, 1, 2, 3}));
}

// A corrupt input: its name for the trace, a builder for its bytes, the depth asked for, and the
// error code expected. A code of 0 means the read must succeed.
struct HostileCase {
  const char* fault;
  std::function<std::vector<std::uint8_t>()> bytes;
  int bits;
  int expected;
};

TEST(PcxReader, HostileHeadersFailCleanlyWithTheirCodes) {
  const std::vector<HostileCase> cases = {
      {"header_cut_off",
       [] {
         auto b = EightBit(true);
         // 100 bytes is short of the 128-byte header.
         return kit_test::Truncated(b, 100);
       },
       8, kit::kErrRead},
      {"not_a_pcx_manufacturer",
       [] {
         auto b = EightBit(true);
         // Byte 0 is the manufacturer, 0x0A in a good file.
         b[0] = 0x0B;
         return b;
       },
       8, kit::kErrUnsupported},
      {"encoding_2",
       [] {
         auto b = EightBit(true);
         // Byte 2 is the encoding; only 1, run-length, is read.
         b[2] = 2;
         return b;
       },
       8, kit::kErrUnsupported},
      {"window_inverted",
       [] {
         Bytes b;
         b.Raw(EightBit(true));
         // Xmin is set to 9, past Xmax 2, so the width comes out negative.
         b.PutLe16(4, 9);
         return b.Get();
       },
       8, kit::kErrCorrupt},
      {"line_shorter_than_the_picture",
       [] {
         Bytes b;
         b.Raw(EightBit(true));
         // Bytes per line becomes 2, fewer than the 3 pixels of a row.
         b.PutLe16(66, 2);
         return b.Get();
       },
       8, kit::kErrCorrupt},
      {"sixteen_bits_per_plane",
       [] {
         auto b = EightBit(true);
         b[3] = 16;
         return b;
       },
       8, kit::kErrUnsupported},
      {"five_planes",
       [] {
         auto b = EightBit(true);
         b[65] = 5;
         return b;
       },
       8, kit::kErrUnsupported},
      {"data_cut_off",
       [] {
         Bytes b = Header(8, 1, 3, 2, 4);
         // The run gives 5 of the 8 bytes the two scanlines need, and then the file ends.
         b.U8(0xC5).U8(1);
         return b.Get();
       },
       8, kit::kErrRead},
      {"run_byte_without_its_value",
       [] {
         Bytes b = Header(8, 1, 3, 2, 4);
         // Seven literal bytes, then a count byte whose value byte is missing.
         b.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(0xC2);
         return b.Get();
       },
       8, kit::kErrRead},
      {"huge_window_in_a_small_file",
       [] {
         Bytes b;
         b.Raw(EightBit(true));
         // Xmax and Ymax of 65000 with 65002 bytes per line pass the header checks. The data is
         // absent, so the code is a read error rather than a size error.
         b.PutLe16(8, 65000);
         b.PutLe16(10, 65000);
         b.PutLe16(66, 65002);
         return b.Get();
       },
       8, kit::kErrRead},
      {"last_run_past_the_picture",
       [] {
         Bytes b = Header(8, 1, 3, 2, 4);
         // A run of 63 threes where only 8 bytes are needed; the surplus is ignored and the read
         // succeeds.
         b.U8(0xFF).U8(3);
         return b.Get();
       },
       8, 0},
      {"true_colour_read_at_8_bits",
       [] {
         // Three 8-bit planes make a true-colour picture, which cannot be given as indices.
         Bytes b = Header(8, 3, 1, 1, 1);
         b.U8(1).U8(2).U8(3);
         return b.Get();
       },
       8, kit::kErrUnsupported},
      {"depth_1_asked", [] { return EightBit(true); }, 1, kit::kErrBadArgument},
  };
  // A succeeding case shows its error code on failure; a failing case must fail with exactly its
  // own code.
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const Read r = ReadPcxBytes(c.bytes(), c.bits);
    if (c.expected == 0) {
      EXPECT_TRUE(r.ok()) << r.error;
    } else {
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error, c.expected);
    }
  }
}

}  // namespace
