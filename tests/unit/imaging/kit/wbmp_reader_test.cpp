// WBMP type 0: multi-byte sizes, bits to 0/1 indices with {black, white}, and hostile
// headers (overlong integers, sizes the file cannot hold).
#include <gtest/gtest.h>

#include <functional>

#include "imaging/kit/kit_wbmp.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;
using kit_test::Read;

// Runs the reader through kit_test::ReadBytes with 8 as its fixed second argument; only the depth
// handed to ReadWbmp varies, which lets the depth_24_asked case ask for 24.
Read ReadWbmpBytes(const std::vector<std::uint8_t>& bytes, int bits = 8) {
  return kit_test::ReadBytes(bytes, 8, [bits](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry* p) {
    return kit::ReadWbmp(s, w, h, p, bits);
  });
}

// 130 x 2: the width needs a two-byte integer (0x81 0x02).
std::vector<std::uint8_t> Wide() {
  Bytes b;
  // Type 0, fixed header 0, then the width as a 7-bit-per-byte integer: 0x81 has the high bit set,
  // so 1 * 128 + 0x02 = 130. The height is 2.
  b.U8(0).U8(0).U8(0x81).U8(0x02).U8(2);
  for (int r = 0; r < 2; ++r) {
    // Each 130-pixel row takes 17 bytes, most significant bit first: 0x80 sets pixel 0 of row 0,
    // 0x01 sets pixel 7 of row 1.
    b.U8(r == 0 ? 0x80 : 0x01);
    b.Fill(15, 0);
    b.U8(r == 0 ? 0x00 : 0x40);  // the 130th pixel of row 1 (bit 6 of the last byte)
  }
  return b.Get();
}

TEST(WbmpReader, ReadsOneBytePerPixelWithBlackAndWhite) {
  std::vector<std::uint8_t> bytes = Wide();
  bytes.push_back(0xEE);  // trailing byte: not part of the picture
  const Read r = ReadWbmpBytes(bytes);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.width, 130);
  EXPECT_EQ(r.height, 2);
  // A set bit reads as index 1, and the palette puts black at 0 and white at 1.
  EXPECT_EQ(r.pixels[0], 1);
  EXPECT_EQ(r.pixels[1], 0);
  EXPECT_EQ(r.pixels[130 + 7], 1);
  EXPECT_EQ(r.pixels[130 + 129], 1);
  EXPECT_EQ(r.pixels[130 + 128], 0);
  EXPECT_EQ(r.palette[0].red, 0);
  EXPECT_EQ(r.palette[1].red, 255);
  EXPECT_EQ(r.palette[1].blue, 255);
  EXPECT_EQ(r.palette[2].red, 0);
  // The reader stops right after the last row byte, leaving the trailing byte unread.
  EXPECT_EQ(r.position, static_cast<std::int64_t>(bytes.size() - 1));
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  int w = 0, h = 0;
  // A fresh source is opened so the sizes come from the header alone, apart from the full read.
  ASSERT_TRUE(kit::GetWbmpDimensions(src, &w, &h));
  EXPECT_EQ(w, 130);
  EXPECT_EQ(h, 2);
  kit::CloseSource(src);
}

TEST(WbmpReader, HostileHeadersFailCleanlyWithTheirCodes) {
  struct Case {
    const char* fault;
    std::vector<std::uint8_t> bytes;
    int bits;
    int expected;
  };
  // Sides of 0xFF 0xFF 0x7F are 2097151 each, far more than the file holds; a 9-wide row needs 2
  // bytes, so two rows need 4, not 3.
  const std::vector<Case> cases = {
      {"empty_file", {}, 8, kit::kErrRead},
      {"type_1", {1, 0, 1, 1, 0}, 8, kit::kErrUnsupported},
      {"extension_headers", {0, 0x80, 1, 1, 0}, 8, kit::kErrUnsupported},
      {"width_integer_five_bytes_long", {0, 0, 0x81, 0x81, 0x81, 0x81, 0x01, 1, 0}, 8, kit::kErrCorrupt},
      {"height_cut_off", {0, 0, 0x05, 0x81}, 8, kit::kErrRead},
      {"zero_width", {0, 0, 0, 1, 0}, 8, kit::kErrCorrupt},
      {"sides_beyond_the_file", {0, 0, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0x7F, 0}, 8, kit::kErrRead},
      {"last_row_cut_off", {0, 0, 9, 2, 0xFF, 0xFF, 0xFF}, 8, kit::kErrRead},
      {"depth_24_asked", {0, 0, 1, 1, 0x80}, 24, kit::kErrBadArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Read r = ReadWbmpBytes(c.bytes, c.bits);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, c.expected);
  }
}

}  // namespace
