// Photo CD image packs, synthesised: the Base image (and its two smaller siblings) at their
// fixed offsets, PhotoYCC to RGB with the published coefficients, chroma shared by 2 x 2
// pixels, and packs that are short or not packs at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/kit/kit_photocd.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Read;

struct Level {
  std::size_t offset;
  int width, height;
};
constexpr Level kLevels[] = {{0x2000, 192, 128}, {0xB800, 384, 256}, {0x30000, 768, 512}};

// A pack whose pictures have luma y0 everywhere but in the top-left pixel (y1), and chroma
// (c1, c2) everywhere.
std::vector<std::uint8_t> Pack(int levels, std::uint8_t y0, std::uint8_t y1, std::uint8_t c1, std::uint8_t c2) {
  const Level& last = kLevels[levels - 1];
  std::vector<std::uint8_t> b(last.offset + static_cast<std::size_t>(last.width) * last.height * 3 / 2, 0);
  std::memcpy(b.data() + 0x800, "PCD_IPI", 7);
  for (int l = 0; l < levels; ++l) {
    const Level& v = kLevels[l];
    const std::size_t w = static_cast<std::size_t>(v.width);
    for (int pair = 0; pair < v.height / 2; ++pair) {
      std::uint8_t* base = b.data() + v.offset + pair * w * 3;
      std::memset(base, y0, 2 * w);
      std::memset(base + 2 * w, c1, w / 2);
      std::memset(base + 2 * w + w / 2, c2, w / 2);
    }
    b[v.offset] = y1;
  }
  return b;
}

std::uint8_t Expected(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

Read ReadPcdBytes(const std::vector<std::uint8_t>& bytes, int index) {
  return kit_test::ReadBytes(bytes, 24, [index](kit::SourceHandle s, int* w, int* h, kit::PaletteEntry*) {
    return kit::ReadPhotoCd(s, w, h, index);
  });
}

TEST(PhotoCdReader, BaseImageIs768By512WithThePublishedConversion) {
  const std::vector<std::uint8_t> pack = Pack(3, 100, 200, 180, 120);
  const Read r = ReadPcdBytes(pack, 3);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.width, 768);
  EXPECT_EQ(r.height, 512);
  EXPECT_EQ(r.position, static_cast<std::int64_t>(pack.size()));
  const double c1 = 2.2179 * (180 - 156), c2 = 1.8215 * (120 - 137);
  for (int y : {100, 200}) {
    const std::size_t at = y == 200 ? 0 : 3 * (5 * 768 + 7);
    const double l = 1.3584 * y;
    EXPECT_EQ(r.pixels[at], Expected(l + c2)) << y;
    EXPECT_EQ(r.pixels[at + 1], Expected(l - 0.194 * c1 - 0.509 * c2)) << y;
    EXPECT_EQ(r.pixels[at + 2], Expected(l + c1)) << y;
  }
  // Neutral chroma and a bright luma clamp to white.
  const Read w = ReadPcdBytes(Pack(3, 250, 250, 156, 137), 3);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.pixels[0], 255);
  EXPECT_EQ(w.pixels[3 * 768 * 512 - 1], 255);
}

TEST(PhotoCdReader, SmallerLevelsSitAtTheirOwnOffsets) {
  const std::vector<std::uint8_t> pack = Pack(2, 50, 60, 156, 137);
  Read r = ReadPcdBytes(pack, 1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.width, 192);
  EXPECT_EQ(r.height, 128);
  EXPECT_EQ(r.pixels[0], Expected(1.3584 * 60));
  r = ReadPcdBytes(pack, 2);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.width, 384);
  EXPECT_EQ(r.pixels[3], Expected(1.3584 * 50));
}

TEST(PhotoCdReader, ShortOrForeignPacksFailCleanly) {
  std::vector<std::uint8_t> pack = Pack(3, 1, 1, 1, 1);
  std::vector<std::uint8_t> cut(pack.begin(), pack.end() - 1);  // one byte short of the Base image
  Read r = ReadPcdBytes(cut, 3);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, kit::kErrRead);
  std::vector<std::uint8_t> foreign = pack;
  std::memcpy(foreign.data() + 0x800, "PCD_OPA", 7);  // an overview pack, not an image pack
  r = ReadPcdBytes(foreign, 3);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, kit::kErrUnsupported);
  r = ReadPcdBytes(std::vector<std::uint8_t>(100, 0), 3);
  EXPECT_FALSE(r.ok());
  for (int index : {0, 4, -1}) {
    r = ReadPcdBytes(pack, index);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, kit::kErrUnsupported) << index;
  }
}

}  // namespace
