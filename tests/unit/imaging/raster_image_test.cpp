#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <type_traits>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

static_assert(!std::is_copy_constructible_v<CRasterImage>);
static_assert(!std::is_copy_assignable_v<CRasterImage>);

namespace {

// A picture whose pixels belong to the kit, as a reader would hand it over.
void MakeKitImage(CRasterImage& img, unsigned w, unsigned h, int bits) {
  std::size_t bytes = 0;
  ASSERT_TRUE(kit::CheckedImageBytes(w, h, bits, &bytes));
  std::uint8_t* p = kit::KitAlloc(bytes);
  ASSERT_NE(p, nullptr);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 1);
  img.AdoptKitBuffer(p, w, h, bits);
}

TEST(RasterImage, NewImageHasNoPixelsAndDefaults) {
  CRasterImage img;
  EXPECT_FALSE(img.IsValid());
  EXPECT_EQ(img.GetBits(), nullptr);
  EXPECT_EQ(img.m_fileType, 22);
  EXPECT_EQ(img.m_xRes, 0u);
  EXPECT_EQ(img.m_yRes, 0u);
  EXPECT_EQ(img.m_resUnit, 0);
  EXPECT_EQ(img.GetRowBytes(), 0u);
  EXPECT_TRUE(img.m_kitOwnsPixels);
  EXPECT_EQ(img.m_saveOptions.jpegQuality, 75);
  EXPECT_EQ(img.m_saveOptions.exportXRes, 300);
  EXPECT_EQ(img.m_tiffCompression, 1);
}

TEST(RasterImage, SizeArithmetic) {
  struct Case {
    unsigned w, h;
    int bits;
    unsigned bytes;
  };
  const Case cases[] = {{10, 3, 1, 6}, {10, 3, 8, 30}, {10, 3, 24, 90},
                        {10, 3, 4, 0}, {9, 1, 1, 2},   {70000, 70000, 24, 0xFFFFFFFFu}};
  for (const auto& c : cases)
    EXPECT_EQ(CRasterImage::CalcImageSize(c.w, c.h, c.bits), c.bytes) << c.w << "x" << c.h << "@" << c.bits;
  CRasterImage img;
  ASSERT_EQ(img.Create(9, 2, 1), 0);
  EXPECT_EQ(img.GetRowBytes(), 2u);
}

TEST(RasterImage, CreateOwnsBufferAndClearsPaletteCount) {
  CRasterImage img;
  img.m_paletteCount = 17;
  ASSERT_EQ(img.Create(10, 3, 24), 0);
  EXPECT_TRUE(img.IsValid());
  EXPECT_FALSE(img.m_kitOwnsPixels);
  EXPECT_NE(img.m_ownPixels, nullptr);
  EXPECT_EQ(img.m_kitPixels, nullptr);
  EXPECT_EQ(img.m_paletteCount, 0);
  // The 3 spare bytes exist: touching byte 92 is inside the allocation (ASan checks).
  img.GetBits()[92] = 1;
}

TEST(RasterImage, CreateRefusesHostileSizesAndLeavesImageAsItWas) {
  CRasterImage img;
  ASSERT_EQ(img.Create(4, 4, 24), 0);
  const std::uint8_t* before = img.GetBits();
  EXPECT_EQ(img.Create(70000, 70000, 24), 1);  // would wrap 32-bit arithmetic
  EXPECT_EQ(img.Create(0xFFFFFFFFu, 2, 24), 1);
  EXPECT_EQ(img.Create(0, 10, 24), 5);  // not a picture
  EXPECT_EQ(img.Create(10, 10, 4), 5);  // not a depth we hold
  EXPECT_EQ(img.GetBits(), before);
  EXPECT_EQ(img.m_width, 4u);
  {
    kit::ScopedKitLimits small({1000, 1000});
    EXPECT_EQ(img.Create(100, 100, 24), 1);
  }
  EXPECT_EQ(img.GetBits(), before);
}

// The test hook refuses the n-th buffer as a real shortage would (after the old pixels are
// gone), counts what it refused, and lets everything through again once its scope ends.
TEST(RasterImage, AllocationTestHookRefusesTheNthBuffer) {
  CRasterImage a, b;
  ASSERT_EQ(a.Create(4, 4, 24), 0);
  {
    kit::ScopedKitAllocationFailure gate(1);
    EXPECT_EQ(b.Create(8, 8, 8), 0);
    EXPECT_EQ(a.Create(4, 4, 24), 1);
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(kit::KitAlloc(16), nullptr);
    EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoMemory);
    EXPECT_EQ(gate.Refused(), 2);
  }
  EXPECT_EQ(a.Create(4, 4, 24), 0);
}

TEST(RasterImage, TakeOverMovesBufferAndOwnership) {
  CRasterImage src;
  MakeKitImage(src, 5, 4, 8);
  src.m_paletteCount = 2;
  src.m_palette[1].red = 200;
  src.m_path = "source.png";
  src.m_xRes = 72;
  src.m_resUnit = 2;
  src.m_fileType = 6;
  std::uint8_t* pixels = src.GetBits();

  CRasterImage dst;
  dst.m_path = "mine.kvp";
  dst.m_page = 3;
  ASSERT_EQ(dst.TakeOver(src), 0);
  EXPECT_EQ(dst.GetBits(), pixels);
  EXPECT_TRUE(dst.m_kitOwnsPixels);  // so it is released with KitFree, not delete[]
  EXPECT_EQ(dst.m_width, 5u);
  EXPECT_EQ(dst.m_bits, 8);
  EXPECT_EQ(dst.m_paletteCount, 2);
  EXPECT_EQ(dst.m_palette[1].red, 200);
  EXPECT_EQ(dst.m_xRes, 72u);
  EXPECT_EQ(dst.m_resUnit, 2);
  EXPECT_EQ(dst.m_fileType, 6);
  EXPECT_EQ(dst.m_path, "mine.kvp");
  EXPECT_EQ(dst.m_page, 3);
  // The source keeps its description, only its pixels are gone.
  EXPECT_FALSE(src.IsValid());
  EXPECT_EQ(src.m_width, 5u);
  EXPECT_EQ(src.m_height, 4u);
  EXPECT_EQ(src.m_path, "source.png");
  EXPECT_FALSE(src.m_kitOwnsPixels);
}

TEST(RasterImage, TakeOverFromEmptyEmptiesTarget) {
  CRasterImage src, dst;
  ASSERT_EQ(dst.Create(3, 3, 24), 0);
  EXPECT_EQ(dst.TakeOver(src), 5);
  EXPECT_FALSE(dst.IsValid());
  ASSERT_EQ(dst.Create(3, 3, 24), 0);
  EXPECT_EQ(dst.TakeOver(dst), 0);  // onto itself: nothing happens
  EXPECT_TRUE(dst.IsValid());
}

TEST(RasterImage, CopyFromKitImageIsDeepAndSurvivesSource) {
  CRasterImage copy;
  std::vector<std::uint8_t> expected;
  {
    CRasterImage src;
    MakeKitImage(src, 7, 3, 24);
    src.m_paletteCount = 0;
    src.m_xRes = 300;
    src.m_yRes = 150;
    src.m_resUnit = 3;
    src.m_fileType = 8;
    src.m_path = "a.tif";
    src.m_page = 2;
    src.m_saveOptions.jpegQuality = 10;
    expected.assign(src.GetBits(), src.GetBits() + src.ImageBytes());
    ASSERT_EQ(copy.CopyFrom(src), 0);
    EXPECT_NE(copy.GetBits(), src.GetBits());
  }
  EXPECT_FALSE(copy.m_kitOwnsPixels);
  EXPECT_EQ(std::memcmp(copy.GetBits(), expected.data(), expected.size()), 0);
  EXPECT_EQ(copy.m_xRes, 300u);
  EXPECT_EQ(copy.m_yRes, 150u);
  EXPECT_EQ(copy.m_resUnit, 3);
  EXPECT_EQ(copy.m_fileType, 8);
  EXPECT_EQ(copy.m_path, "a.tif");
  EXPECT_EQ(copy.m_page, 2);
  EXPECT_EQ(copy.m_saveOptions.jpegQuality, 75);  // save settings are not copied
}

TEST(RasterImage, CopyFromAPictureOfManyMegabytesIsExactToTheLastByte) {
  // Large copies are made in parts side by side; sizes that do not divide evenly leave the
  // remainder to the last part. 3 x 2897 x 2901 bytes is about 24 MB, not a multiple of 4.
  for (unsigned w : {2897u, 4000u}) {
    CRasterImage src, copy;
    MakeKitImage(src, w, 2901, 24);
    // A pattern that does not repeat every 256 bytes, so a part copied to the wrong place shows.
    for (std::size_t i = 0; i < src.ImageBytes(); ++i)
      src.GetBits()[i] = static_cast<std::uint8_t>(i ^ (i >> 8) ^ (i >> 16));
    ASSERT_EQ(copy.CopyFrom(src), 0);
    EXPECT_EQ(std::memcmp(copy.GetBits(), src.GetBits(), src.ImageBytes()), 0) << w;
  }
}

TEST(RasterImage, CopyFromEmptySourceIsNotAPicture) {
  CRasterImage src, dst;
  ASSERT_EQ(dst.Create(2, 2, 8), 0);
  EXPECT_EQ(dst.CopyFrom(src), 5);
  EXPECT_FALSE(dst.IsValid());
}

TEST(RasterImage, FreeKeepsDescription) {
  CRasterImage img;
  ASSERT_EQ(img.Create(4, 4, 8), 0);
  img.m_paletteCount = 3;
  img.m_palette[2].green = 9;
  img.m_xRes = 96;
  img.m_yRes = 97;
  img.m_resUnit = 2;
  img.m_fileType = 3;
  img.m_path = "p";
  img.m_page = 1;
  img.Free();
  EXPECT_FALSE(img.IsValid());
  EXPECT_EQ(img.m_width, 0u);
  EXPECT_EQ(img.m_height, 0u);
  EXPECT_EQ(img.m_bits, 0);
  EXPECT_EQ(img.m_paletteCount, 0);
  EXPECT_EQ(img.m_palette[2].green, 9);
  EXPECT_EQ(img.m_xRes, 96u);
  EXPECT_EQ(img.m_yRes, 97u);
  EXPECT_EQ(img.m_resUnit, 2);
  EXPECT_EQ(img.m_fileType, 3);
  EXPECT_EQ(img.m_path, "p");
  EXPECT_EQ(img.m_page, 1);
  EXPECT_FALSE(img.m_kitOwnsPixels);
}

TEST(RasterImage, PixelAccessUsesColorRefLayout) {
  CRasterImage img;
  ASSERT_EQ(img.Create(3, 2, 24), 0);
  std::memset(img.GetBits(), 0, img.ImageBytes());
  img.SetPixel(0x0000FF, 0, 0);
  EXPECT_EQ(img.GetBits()[0], 255);
  EXPECT_EQ(img.GetBits()[1], 0);
  EXPECT_EQ(img.GetBits()[2], 0);
  EXPECT_EQ(img.GetPixel24(0, 0), 255u);
  img.SetPixel(0x123456, 2, 1);  // the very last pixel
  EXPECT_EQ(img.GetPixel24(2, 1), 0x123456u);
  const std::uint8_t* last = img.GetBits() + img.ImageBytes() - 3;
  EXPECT_EQ(last[0], 0x56);
  EXPECT_EQ(last[2], 0x12);

  CRasterImage kitImg;
  MakeKitImage(kitImg, 3, 2, 24);
  kitImg.SetPixel(0xABCDEF, 2, 1);
  EXPECT_EQ(kitImg.GetPixel24(2, 1), 0xABCDEFu);
}

TEST(RasterImage, ContainerOfImagesFilledByCopyAndMove) {
  std::deque<CRasterImage> history;
  CRasterImage work;
  ASSERT_EQ(work.Create(8, 8, 24), 0);
  std::memset(work.GetBits(), 0x42, work.ImageBytes());
  for (int i = 0; i < 20; ++i) {
    history.emplace_back();
    ASSERT_EQ(history.back().CopyFrom(work), 0);
  }
  CRasterImage moved;
  ASSERT_EQ(moved.TakeOver(history.back()), 0);
  history.pop_back();
  history.pop_front();
  EXPECT_EQ(moved.GetBits()[63], 0x42);
  EXPECT_EQ(history.size(), 18u);
}

}  // namespace
