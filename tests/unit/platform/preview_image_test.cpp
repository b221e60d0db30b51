#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "platform/PreviewImage.h"
#include "support/file_fixtures.h"
#include "unit/document/doc_test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::PreviewPlacement;
using platform::PreviewRect;

TEST(PreviewPlacement, SmallPicturesCentreAndOthersFitWidthOrHeight) {
  struct Case {
    int w, h, cw, ch;
    PreviewRect expected;
  } cases[] = {
      {40, 30, 170, 140, {65, 55, 40, 30}},     // smaller both ways: own size, centred
      {400, 100, 170, 140, {0, 49, 170, 42}},   // 1.4 >= 0.425: fit the width
      {100, 400, 170, 140, {67, 0, 35, 140}},   // 0.35 < 1.7: fit the height
      {170, 100, 170, 140, {0, 20, 170, 100}},  // as wide as the area: the fit rule, own size
      {100, 140, 170, 140, {35, 0, 100, 140}},  // as high as the area: fit the height, own size
      {1, 1, 170, 140, {84, 69, 1, 1}},
      {1, 1, 1, 1, {0, 0, 1, 1}},
      {170, 140, 170, 140, {0, 0, 170, 140}},
      {10000, 1, 170, 140, {0, 70, 170, 0}},     // thinner than a pixel once fitted: truncated to 0
      {999, 1000, 170, 140, {15, 0, 139, 140}},  // 999 * 140 / 1000 = 139.86, truncated
      {1, 1, 0, 0, {}},                          // zero-size area
      {40, 30, 0, 140, {}},
      {0, 30, 170, 140, {}},                                  // no picture
      {60000, 50000, 32767, 32767, {0, 2731, 32767, 27305}},  // no overflow in w * ch
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewPlacement(c.w, c.h, c.cw, c.ch), c.expected) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
}

TEST(PreviewPlacement, PatternExtensionInAnyCaseOnlyAtTheEnd) {
  EXPECT_TRUE(platform::IsPatternFileName("/p/rose.kvp"));
  EXPECT_TRUE(platform::IsPatternFileName("/p/rose.KVP"));
  EXPECT_TRUE(platform::IsPatternFileName("/p/r\xc3\xb6se.kVp"));
  EXPECT_TRUE(platform::IsPatternFileName(".kvp"));
  EXPECT_FALSE(platform::IsPatternFileName("/p/rose.kvp.bak"));
  EXPECT_FALSE(platform::IsPatternFileName("/p/rose.png"));
  EXPECT_FALSE(platform::IsPatternFileName("kvp"));
}

class LoadPreviewTest : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("korvalis-preview-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    g_nextPieceId = 0;
  }
  void TearDown() override {
    fs::remove_all(dir);
    g_nextPieceId = 0;
  }

  // A finished pattern saved by the document: two boxes outlined in black on white,
  // one piece filled with red glass, so the piece map's green and blue carry ids.
  fs::path SavePattern(DocEnv& env, const std::string& name) {
    CKorvalisDoc& doc = env.doc;
    const int w = 40, h = 20;
    MakePicture(doc.m_work, w, h, 0xFFFFFF);
    for (int x = 0; x < w; ++x) doc.m_work.SetPixel(0, x, 0), doc.m_work.SetPixel(0, x, h - 1);
    for (int y = 0; y < h; ++y) {
      doc.m_work.SetPixel(0, 0, y);
      doc.m_work.SetPixel(0, w / 2, y);
      doc.m_work.SetPixel(0, w - 1, y);
    }
    EXPECT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
    doc.BuildPieceMap();
    doc.m_step = kStepSizeColor;
    doc.m_width = 4.0f;
    doc.m_height = 2.0f;
    CGlass red;
    red.m_color = kit::MakeColorRef(200, 0, 0);
    EXPECT_TRUE(doc.FillPiece({5, 5}, red, 32));
    const fs::path file = dir / name;
    EXPECT_TRUE(doc.OnSaveDocument(file.string()));
    return file;
  }

  fs::path SavePicture(CRasterImage& img, const std::string& name, int type) {
    const fs::path file = dir / name;
    EXPECT_EQ(img.SaveFile(file.string(), type), 0);
    return file;
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  fs::path dir;
};

TEST_F(LoadPreviewTest, PatternFileShowsThePieceMapsLineGreyInAllChannels) {
  DocEnv env;
  const fs::path file = SavePattern(env, "rose.kvp");
  const CRasterImage& map = env.doc.m_pieceMap;
  ASSERT_TRUE(map.IsValid());

  // Upper-case extension: still read as a pattern file.
  fs::copy_file(file, dir / "ROSE.KVP");
  for (const fs::path& p : {file, dir / "ROSE.KVP"}) {
    CRasterImage preview;
    ASSERT_TRUE(platform::LoadPreview(p.string(), preview)) << p;
    ASSERT_EQ(preview.m_bits, 24);
    ASSERT_EQ(preview.m_width, map.m_width);
    ASSERT_EQ(preview.m_height, map.m_height);
    bool sawIds = false, sawLine = false;
    for (unsigned y = 0; y < map.m_height; ++y) {
      for (unsigned x = 0; x < map.m_width; ++x) {
        const std::uint32_t m = map.GetPixel24(x, y);
        const std::uint32_t grey = m & 0xFF;
        ASSERT_EQ(preview.GetPixel24(x, y), grey | grey << 8 | grey << 16) << x << "," << y;
        sawIds |= (m >> 8) != 0;
        sawLine |= grey < 128;
      }
    }
    // The map really carried piece ids beside its lines, and the preview dropped them.
    EXPECT_TRUE(sawIds);
    EXPECT_TRUE(sawLine);
  }
}

TEST_F(LoadPreviewTest, BackupOfAPatternIsReadByContent) {
  DocEnv env;
  const fs::path pattern = SavePattern(env, "rose.kvp");
  // A pattern file under another name is no picture.
  fs::copy_file(pattern, dir / "rose.kvp.bak");
  CRasterImage preview;
  EXPECT_FALSE(platform::LoadPreview((dir / "rose.kvp.bak").string(), preview));
  EXPECT_FALSE(preview.IsValid());

  // A picture named so is shown in its own colours, not turned grey.
  CRasterImage blue;
  MakePicture(blue, 12, 7, kit::MakeColorRef(10, 20, 230));
  const fs::path png = SavePicture(blue, "pic.png", kFileTypePng);
  fs::rename(png, dir / "pic.kvp.bak");
  ASSERT_TRUE(platform::LoadPreview((dir / "pic.kvp.bak").string(), preview));
  EXPECT_EQ(preview.m_width, 12u);
  EXPECT_EQ(preview.GetPixel24(3, 3), kit::MakeColorRef(10, 20, 230));
}

TEST_F(LoadPreviewTest, PalettePictureIsShownInItsOwnColoursIn24Bits) {
  // 1 bit, two colours that are neither black nor white, rows padded to four bytes.
  const unsigned w = 127, h = 64;
  const std::vector<filefix::Rgb> palette = {{64, 64, 255}, {64, 255, 64}};
  std::vector<std::uint8_t> indices;
  std::vector<std::uint8_t> expected;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const std::uint8_t index = ((x / 5 + y / 3) % 3 == 0) ? 0 : 1;
      indices.push_back(index);
      expected.insert(expected.end(), {palette[index].r, palette[index].g, palette[index].b});
    }
  const filefix::Bytes bmp = filefix::MakeBmp(w, h, 1, indices, palette);
  const fs::path file = Write("two colours.bmp", std::string(bmp.begin(), bmp.end()));
  CRasterImage preview;
  ASSERT_TRUE(platform::LoadPreview(file.string(), preview));
  EXPECT_EQ(preview.m_bits, 24);
  ASSERT_EQ(preview.m_width, w);
  ASSERT_EQ(preview.m_height, h);
  EXPECT_EQ(std::vector<std::uint8_t>(preview.GetBits(), preview.GetBits() + preview.ImageBytes()), expected);
}

TEST_F(LoadPreviewTest, WhatIsNoPictureGivesNothingAndFreesTheOldOne) {
  CRasterImage old;
  MakePicture(old, 4, 4);
  const fs::path oldFile = SavePicture(old, "old.png", kFileTypePng);
  const fs::path text = Write("notes.txt", "just some words\n");
  const fs::path textAsPng = Write("fake.png", "just some words\n");
  const fs::path textAsPattern = Write("fake.kvp", "KVP1 and then no picture at all");
  const fs::path shortPattern = Write("short.kvp", "KV");
  const fs::path fifo = dir / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& p : {text, textAsPng, textAsPattern, shortPattern, fifo, dir / "missing.png", dir,
                            dir / "missing.kvp", fs::path()}) {
    CRasterImage preview;
    ASSERT_TRUE(platform::LoadPreview(oldFile.string(), preview));
    EXPECT_FALSE(platform::LoadPreview(p.string(), preview)) << p;
    EXPECT_FALSE(preview.IsValid()) << p;
  }
}

// A PNG whose header claims a size; the data after it is not a real picture.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  chunk(png, "IHDR", ihdr);
  // A deflate stream of zeros: would decode to as many rows as asked for.
  std::vector<Bytef> zeros(1 << 16, 0), packed(compressBound(zeros.size()));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, zeros.data(), zeros.size());
  chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  chunk(png, "IEND", "");
  return png;
}

TEST_F(LoadPreviewTest, HeaderBeyondTheCapIsRefusedBeforeDecoding) {
  const fs::path huge = Write("huge.png", PngClaiming(100000, 100000));
  // Just over the pixel cap, though well inside what the kit would allocate for a document.
  const fs::path over = Write("over.png", PngClaiming(8193, 8193));
  CRasterImage preview;
  EXPECT_FALSE(platform::LoadPreview(huge.string(), preview));
  EXPECT_FALSE(platform::LoadPreview(over.string(), preview));
  EXPECT_FALSE(preview.IsValid());

  // The same stream inside a pattern file.
  DocEnv env;
  std::string pattern = std::string("KVP1") + std::string(12, '\0') + PngClaiming(100000, 100000);
  EXPECT_FALSE(platform::LoadPreview(Write("huge.kvp", pattern).string(), preview));
  // The caps were only for the preview: the kit's own limits are back.
  EXPECT_GT(kit::GetKitLimits().maxBytes, platform::kPreviewMaxBytes);
}

TEST_F(LoadPreviewTest, LargePhotoStillPreviews) {
  CRasterImage photo;
  MakePicture(photo, 6000, 8000, kit::MakeColorRef(90, 140, 200));
  const fs::path file = SavePicture(photo, "photo.jpg", kFileTypeJpeg);
  photo.Free();
  CRasterImage preview;
  ASSERT_TRUE(platform::LoadPreview(file.string(), preview));
  EXPECT_EQ(preview.m_width, 6000u);
  EXPECT_EQ(preview.m_height, 8000u);
  const std::uint32_t c = preview.GetPixel24(3000, 4000);
  EXPECT_NEAR(static_cast<int>(c & 0xFF), 90, 3);
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 200, 3);
}

}  // namespace
