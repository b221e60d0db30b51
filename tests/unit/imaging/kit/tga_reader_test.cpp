// TGA: every origin corner, raw and run-length pixels (runs crossing rows), 15/16/24/32-bit
// colour, colour maps with a first index, grey, alpha on white paper, and hostile headers.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "imaging/kit/kit_tga.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;
using kit_test::Read;

// The 3 x 2 picture used by the origin tests and the hostile cases.
constexpr int kW = 3, kH = 2;
// Picture, top row first, as R,G,B.
const std::uint8_t kPicture[kH][kW][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                          {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};

// Flattens kPicture top row first into R, G, B bytes, the output expected at 24 bits whatever the
// stored order.
std::vector<std::uint8_t> PictureRgb() {
  std::vector<std::uint8_t> out;
  for (const auto& row : kPicture)
    for (const auto& p : row) out.insert(out.end(), p, p + 3);
  return out;
}

// Builds the 18-byte header: ID length, map type and image type at 0..2, map first index at 3..4,
// map length at 5..6, map entry bits at 7, origin at 8..11, width at 12..13, height at 14..15,
// depth at 16 and descriptor at 17. It then writes idLength 'I' bytes. Any colour map is left for
// the caller to append.
Bytes Header(int type, int depth, int descriptor, int w = kW, int h = kH, int mapType = 0, int mapFirst = 0,
             int mapLength = 0, int mapBits = 0, int idLength = 0) {
  Bytes b;
  b.U8(idLength)
      .U8(mapType)
      .U8(type)
      .Le16(mapFirst)
      .Le16(mapLength)
      .U8(mapBits)
      .Le16(0)
      .Le16(0)
      .Le16(w)
      .Le16(h)
      .U8(depth)
      .U8(descriptor);
  b.Fill(idLength, 'I');
  return b;
}

// Pixels of the picture in the stored order the descriptor's origin bits give.
std::vector<std::array<std::uint8_t, 3>> StoredOrder(int descriptor) {
  std::vector<std::array<std::uint8_t, 3>> out;
  // Bit 0x20 puts row 0 at the top and bit 0x10 puts column 0 at the right.
  const bool top = descriptor & 0x20, right = descriptor & 0x10;
  for (int sr = 0; sr < kH; ++sr)
    for (int sc = 0; sc < kW; ++sc) {
      // Bottom-origin files store the last picture row first, and right-origin files reverse each
      // row. For descriptor 0x10, the first stored pixel is kPicture[1][2], the grey 128.
      const auto& p = kPicture[top ? sr : kH - 1 - sr][right ? kW - 1 - sc : sc];
      out.push_back({p[0], p[1], p[2]});
    }
  return out;
}

Read ReadTgaBytes(const std::vector<std::uint8_t>& bytes, int bits) {
  return kit_test::ReadBytes(bytes, bits, [bits](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry* p) {
    return kit::ReadTga(s, w, h, bits, p);
  });
}

TEST(TgaReader, EveryOriginCornerAndRawOrRunLengthGiveTheSamePicture) {
  for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
    for (bool rle : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "descriptor " << descriptor << (rle ? " RLE" : " raw"));
      // Type 2 is raw true colour and type 10 is its run-length form. Pixels are stored B, G, R.
      Bytes b = Header(rle ? 10 : 2, 24, descriptor);
      const auto stored = StoredOrder(descriptor);
      if (rle) {
        // One raw packet of 4 pixels crossing into the second row, one of 2.
        b.U8(0x03);
        for (int i = 0; i < 4; ++i) b.U8(stored[i][2]).U8(stored[i][1]).U8(stored[i][0]);
        b.U8(0x01);
        for (int i = 4; i < 6; ++i) b.U8(stored[i][2]).U8(stored[i][1]).U8(stored[i][0]);
      } else {
        for (const auto& p : stored) b.U8(p[2]).U8(p[1]).U8(p[0]);
      }
      const Read r = ReadTgaBytes(b.Get(), 24);
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.pixels, PictureRgb());
      EXPECT_EQ(r.position, static_cast<std::int64_t>(b.Size()));
    }
  }
}

TEST(TgaReader, RunPacketsMayCrossRowsAndAreClippedAtTheEnd) {
  Bytes b = Header(10, 24, 0x20, 4, 2);
  // The picture is 4 x 2, so the run covers it and the reader drops the remaining 120. Blue is 10
  // and red 30.
  b.U8(0x80 | 127).U8(10).U8(20).U8(30);  // 128 pixels claimed, 8 exist
  const Read r = ReadTgaBytes(b.Get(), 24);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.pixels.size(), 24u);
  for (std::size_t i = 0; i < 24; i += 3) EXPECT_EQ(r.pixels[i], 30);
}

TEST(TgaReader, FiveBitChannelsScaleToFullRange) {
  Bytes b = Header(2, 16, 0x20, 2, 1);
  // 16-bit pixels are little-endian with 5 bits each of red, green and blue from bit 10 down. The
  // maximum 31 scales to 255, and bit 15 is the attribute bit.
  b.Le16(0x7C00).Le16(0x801F);  // red; blue with the attribute bit set (ignored)
  const Read r = ReadTgaBytes(b.Get(), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({255, 0, 0, 0, 0, 255}));
}

TEST(TgaReader, AlphaIsCompositedOverWhiteUnlessZeroEverywhere) {
  // Descriptor 0x28 is top origin with 8 alpha bits. The pixels are stored B, G, R, A.
  Bytes b = Header(2, 32, 0x28, 2, 1);
  b.U8(0).U8(0).U8(0).U8(128).U8(0).U8(0).U8(255).U8(255);  // black at half alpha; opaque red
  Read r = ReadTgaBytes(b.Get(), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({127, 127, 127, 255, 0, 0}));
  // A writer that never filled alpha (zero throughout, attribute bits 0): opaque.
  Bytes z = Header(2, 32, 0x20, 2, 1);
  // Only the alpha bytes are zero, and the descriptor gives no attribute bits.
  z.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(255).U8(0);
  r = ReadTgaBytes(z.Get(), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({0, 0, 0, 255, 0, 0}));
  // Grey plus alpha.
  Bytes g = Header(3, 16, 0x28, 1, 1);
  g.U8(0).U8(64);
  r = ReadTgaBytes(g.Get(), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels[0], 191);  // 255 * (255 - 64) / 255, rounded
}

TEST(TgaReader, ColourMapWithAFirstIndexLinesUpWithTheIndices) {
  // Map entries for indices 2 and 3 (24-bit BGR), pixels using both.
  Bytes b = Header(1, 8, 0x20, 2, 1, 1, 2, 2, 24, 3);
  // Entry 2 is stored B 0, G 0, R 255 (red), and entry 3 is B 255, G 0, R 0 (blue).
  b.U8(0).U8(0).U8(255).U8(255).U8(0).U8(0);
  b.U8(2).U8(3);
  Read r = ReadTgaBytes(b.Get(), 8);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({2, 3}));
  EXPECT_EQ(r.palette[2].red, 255);
  EXPECT_EQ(r.palette[3].blue, 255);
  kit::SourceHandle src = kit::OpenMemorySource(b.Get().data(), b.Size());
  int count = 0;
  kit::PaletteEntry palette[256];
  // Filling with 7 first shows that entries outside the map are zeroed, including reserved.
  for (auto& e : palette) e = {7, 7, 7, 7};
  ASSERT_TRUE(kit::GetTgaPalette(src, &count, palette));
  // The count is first index plus map length, 2 + 2.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(palette[0].red + palette[1].red + palette[4].red + palette[255].reserved, 0);
  EXPECT_EQ(palette[2].red, 255);
  kit::CloseSource(src);
  r = ReadTgaBytes(b.Get(), 24);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({255, 0, 0, 0, 0, 255}));
}

TEST(TgaReader, GreyPicturesReadAsLevelsWithARamp) {
  // Type 11 is run-length grey; 0x82 is a run of 3 pixels of the value 77.
  Bytes b = Header(11, 8, 0x20, 3, 1);
  b.U8(0x82).U8(77);  // run of 3
  const Read r = ReadTgaBytes(b.Get(), 8);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pixels, kit_test::Rgb({77, 77, 77}));
  EXPECT_EQ(r.palette[77].red, 77);
  EXPECT_EQ(r.palette[255].blue, 255);
  kit::SourceHandle src = kit::OpenMemorySource(b.Get().data(), b.Size());
  int w = 0, h = 0, bpp = 0;
  ASSERT_TRUE(kit::GetTgaDimensions(src, &w, &h, &bpp));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(bpp, 8);
  kit::CloseSource(src);
}

struct HostileCase {
  const char* fault;
  std::function<std::vector<std::uint8_t>()> bytes;
  int bits;
  int expected;
};

// A valid 3 x 2 raw 24-bit file whose every pixel byte is 0x40.
std::vector<std::uint8_t> Good24() {
  Bytes b = Header(2, 24, 0x20);
  b.Fill(kW * kH * 3, 0x40);
  return b.Get();
}

TEST(TgaReader, HostileHeadersFailCleanlyWithTheirCodes) {
  const std::vector<HostileCase> cases = {
      {"header_cut_off",
       [] {
         auto b = Good24();
         // Seventeen bytes are one short of the 18-byte header.
         return kit_test::Truncated(b, 17);
       },
       24, kit::kErrRead},
      {"image_type_4",
       [] {
         auto b = Good24();
         b[2] = 4;
         return b;
       },
       24, kit::kErrUnsupported},
      {"no_image_data_type_0",
       [] {
         auto b = Good24();
         // Type 0 declares no image data.
         b[2] = 0;
         return b;
       },
       24, kit::kErrUnsupported},
      {"colour_map_type_2",
       [] {
         auto b = Good24();
         b[1] = 2;
         return b;
       },
       24, kit::kErrUnsupported},
      {"depth_12",
       [] {
         auto b = Good24();
         // Byte 16 is the depth.
         b[16] = 12;
         return b;
       },
       24, kit::kErrUnsupported},
      {"zero_width",
       [] {
         auto b = Good24();
         // Bytes 12..13 are the width.
         b[12] = b[13] = 0;
         return b;
       },
       24, kit::kErrCorrupt},
      {"sides_65535_in_a_small_file",
       [] {
         auto b = Good24();
         // Both sides become 65535, but only 18 bytes of pixels follow.
         b[12] = b[13] = b[14] = b[15] = 0xFF;
         return b;
       },
       24, kit::kErrRead},
      {"raw_pixels_cut_off",
       [] {
         auto b = Good24();
         b.pop_back();
         return b;
       },
       24, kit::kErrRead},
      {"rle_packet_cut_off",
       [] {
         Bytes b = Header(10, 24, 0x20);
         // 0x85 is a run of 6 pixels, but only one of its three colour bytes follows.
         b.U8(0x85).U8(1);
         return b.Get();
       },
       24, kit::kErrRead},
      {"rle_raw_packet_longer_than_picture",
       [] {
         Bytes b = Header(10, 24, 0x20);
         // A raw packet of 128 pixels is followed by only 18 bytes. Those 6 pixels fill the
         // picture, so the read succeeds.
         b.U8(0x7F);
         b.Fill(18, 9);
         return b.Get();
       },
       24, 0},
      {"colour_map_cut_off",
       [] {
         // 200 entries of 3 bytes need 600 bytes, but only 30 follow.
         Bytes b = Header(1, 8, 0x20, kW, kH, 1, 0, 200, 24);
         b.Fill(30, 0);
         return b.Get();
       },
       8, kit::kErrRead},
      {"colour_map_entry_7_bits",
       [] {
         Bytes b = Header(1, 8, 0x20, kW, kH, 1, 0, 2, 7);
         b.Fill(10, 0);
         return b.Get();
       },
       8, kit::kErrCorrupt},
      {"colour_mapped_without_a_map",
       [] {
         // Type 1 is colour-mapped, but map type 0 gives no map.
         Bytes b = Header(1, 8, 0x20);
         b.Fill(6, 0);
         return b.Get();
       },
       8, kit::kErrUnsupported},
      {"colour_map_starting_past_256",
       [] {
         // A first index of 300 puts the map past the 256 indices an 8-bit pixel can reach.
         Bytes b = Header(1, 8, 0x20, kW, kH, 1, 300, 1, 24);
         b.Fill(3 + 6, 0);
         return b.Get();
       },
       8, kit::kErrCorrupt},
      {"index_beyond_the_map",
       [] {
         Bytes b = Header(1, 8, 0x20, kW, kH, 1, 0, 1, 24);
         // The single map entry, which covers index 0 only.
         b.Fill(3, 200);
         // Every pixel uses index 250. The read at 24 bits still succeeds.
         b.Fill(6, 250);
         return b.Get();
       },
       24, 0},
      {"id_field_past_the_end",
       [] {
         Bytes b = Header(2, 24, 0x20);
         // An ID length of 255, with only 10 bytes after the header.
         b.Get()[0] = 255;
         b.Fill(10, 0);
         return b.Get();
       },
       24, kit::kErrRead},
      {"true_colour_read_at_8_bits", [] { return Good24(); }, 8, kit::kErrUnsupported},
      {"depth_1_asked", [] { return Good24(); }, 1, kit::kErrBadArgument},
  };
  // A succeeding case shows its error code on failure; a failing case must fail with exactly its
  // own code.
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const Read r = ReadTgaBytes(c.bytes(), c.bits);
    if (c.expected == 0) {
      EXPECT_TRUE(r.ok()) << r.error;
    } else {
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.error, c.expected);
    }
  }
}

}  // namespace
