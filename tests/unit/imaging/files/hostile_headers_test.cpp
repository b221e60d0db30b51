// Hand-made hostile files for the JPEG, PNG, TIFF and GIF readers: zero and huge sizes,
// truncations, broken tables, offsets past the end, loops. Each must end in a non-zero
// status with no pixels, without allocating what the header claims.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gif.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_tiff.h"
#include "imaging/raster_image.h"
#include "support/file_fixtures.h"

using filefix::Bytes;

namespace {

struct Case {
  std::string what;
  Bytes bytes;
  int type;      // read as this type
  int code = 0;  // expected status when it matters, else any non-zero
};

void ExpectCleanFailure(const Case& c) {
  SCOPED_TRACE(c.what);
  kit::SourceHandle src = kit::OpenMemorySource(c.bytes.data(), c.bytes.size());
  CRasterImage img;
  ASSERT_EQ(img.Create(2, 2, 24), 0);  // a reused image: its old pixels must go too
  const auto start = std::chrono::steady_clock::now();
  const int status = img.ReadByType(src, c.type, 0);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  kit::CloseSource(src);
  EXPECT_NE(status, 0);
  if (c.code) {
    EXPECT_EQ(status, c.code);
  }
  EXPECT_FALSE(img.IsValid());
  // A lying header costs no more than reading the bytes that are there.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
}

// ---- PNG ----

Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes c;
  filefix::PutBe32(c, static_cast<std::uint32_t>(data.size()));
  c.insert(c.end(), type.begin(), type.end());
  c.insert(c.end(), data.begin(), data.end());
  const std::uint32_t crc = static_cast<std::uint32_t>(
      crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4), data.data(), static_cast<uInt>(data.size())));
  filefix::PutBe32(c, crc);
  return c;
}

Bytes Ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType) {
  Bytes d;
  filefix::PutBe32(d, w);
  filefix::PutBe32(d, h);
  d.push_back(static_cast<std::uint8_t>(depth));
  d.push_back(static_cast<std::uint8_t>(colorType));
  d.push_back(0);
  d.push_back(0);
  d.push_back(0);
  return PngChunk("IHDR", d);
}

Bytes Idat(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(size);
  compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(size);
  return PngChunk("IDAT", z);
}

Bytes Png(std::initializer_list<Bytes> chunks) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  return b;
}

TEST(HostileHeaders, Png) {
  const Bytes iend = PngChunk("IEND", {});
  const Bytes row2x1 = {0, 10, 20, 30, 40, 50, 60};  // filter byte + 2 RGB pixels
  Bytes badCrc = Ihdr(2, 1, 8, 2);
  badCrc.back() ^= 0xFF;
  Bytes longPlte(300 * 3, 7);
  const Bytes headerOnly = Png({Ihdr(2, 1, 8, 2)});
  const Bytes cutHeader(headerOnly.begin(), headerOnly.begin() + 20);
  const std::vector<Case> cases = {
      {"zero width", Png({Ihdr(0, 1, 8, 2), Idat(row2x1), iend}), kFileTypePng},
      {"sides beyond any limit", Png({Ihdr(0x7FFFFFFF, 0x7FFFFFFF, 8, 2), Idat(row2x1), iend}), kFileTypePng},
      {"within the side limit, far beyond the byte limit", Png({Ihdr(1000000, 1000000, 8, 2), Idat(row2x1), iend}),
       kFileTypePng, kit::kErrTooLarge},
      {"bad header checksum", Png({badCrc, Idat(row2x1), iend}), kFileTypePng},
      {"ends after the header", Png({Ihdr(2, 1, 8, 2)}), kFileTypePng, kit::kErrRead},
      {"ends inside the header", cutHeader, kFileTypePng, kit::kErrRead},
      {"no IEND", Png({Ihdr(2, 1, 8, 2), Idat(row2x1)}), kFileTypePng, kit::kErrRead},
      {"palette picture without a palette", Png({Ihdr(2, 1, 8, 3), Idat({0, 0, 1}), iend}), kFileTypePng8},
      {"palette of 300 entries", Png({Ihdr(2, 1, 8, 3), PngChunk("PLTE", longPlte), Idat({0, 0, 1}), iend}),
       kFileTypePng8},
      {"bit depth 3", Png({Ihdr(2, 1, 3, 0), Idat({0, 0}), iend}), kFileTypePng},
      {"colour type 5", Png({Ihdr(2, 1, 8, 5), Idat(row2x1), iend}), kFileTypePng},
      {"compressed data that is not zlib", Png({Ihdr(2, 1, 8, 2), PngChunk("IDAT", Bytes(40, 0x5A)), iend}),
       kFileTypePng},
      {"too few rows", Png({Ihdr(2, 50, 8, 2), Idat(row2x1), iend}), kFileTypePng},
      {"1-bit read of an 8-bit picture", Png({Ihdr(2, 1, 8, 0), Idat({0, 1, 2}), iend}), kFileTypePng1,
       kit::kErrUnsupported},
      {"not a PNG at all", Bytes(64, 'x'), kFileTypePng},
  };
  for (const Case& c : cases) ExpectCleanFailure(c);

  // Indices beyond the palette read as the zeroed entries, never outside the table.
  const Bytes outOfRange = Png({Ihdr(2, 1, 8, 3), PngChunk("PLTE", {255, 0, 0, 0, 255, 0}), Idat({0, 1, 200}), iend});
  for (int type : {int{kFileTypePng}, int{kFileTypePng8}}) {
    kit::SourceHandle src = kit::OpenMemorySource(outOfRange.data(), outOfRange.size());
    CRasterImage img;
    const int status = img.ReadByType(src, type, 0);
    kit::CloseSource(src);
    if (status == 0 && type == kFileTypePng8) {
      EXPECT_EQ(img.m_paletteCount, 2);
      EXPECT_EQ(img.m_palette[200].red, 0);
    }
  }
}

// ---- JPEG ----

// Offset of the first byte after marker `m` (its length field), or npos.
std::size_t MarkerAt(const Bytes& j, std::uint8_t m) {
  for (std::size_t i = 2; i + 1 < j.size(); ++i)
    if (j[i] == 0xFF && j[i + 1] == m) return i + 2;
  return std::string::npos;
}

TEST(HostileHeaders, Jpeg) {
  filefix::JpegSpec spec;
  spec.width = 32, spec.height = 32;
  const Bytes good = filefix::MakeJpeg(spec);
  const std::size_t sof = MarkerAt(good, 0xC0);
  const std::size_t dht = MarkerAt(good, 0xC4);
  const std::size_t sos = MarkerAt(good, 0xDA);
  ASSERT_NE(sof, std::string::npos);
  ASSERT_NE(dht, std::string::npos);
  ASSERT_NE(sos, std::string::npos);
  auto withSize = [&](unsigned w, unsigned h) {
    Bytes b = good;
    b[sof + 3] = static_cast<std::uint8_t>(h >> 8), b[sof + 4] = static_cast<std::uint8_t>(h);
    b[sof + 5] = static_cast<std::uint8_t>(w >> 8), b[sof + 6] = static_cast<std::uint8_t>(w);
    return b;
  };
  Bytes badHuffman = good;
  for (int i = 0; i < 16; ++i) badHuffman[dht + 3 + i] = 0xFF;  // 16 x 255 codes: impossible
  Bytes cutWithEnd(good.begin(), good.begin() + static_cast<long>(sos + 40));
  cutWithEnd.push_back(0xFF);
  cutWithEnd.push_back(0xD9);
  Bytes badComponents = good;
  badComponents[sof + 7] = 0;  // zero components
  const std::vector<Case> cases = {
      {"zero width", withSize(0, 32), kFileTypeJpeg},
      {"65500 x 65500", withSize(65500, 65500), kFileTypeJpeg, kit::kErrTooLarge},
      {"only the start marker", Bytes(good.begin(), good.begin() + 2), kFileTypeJpeg, kit::kErrRead},
      {"start and end markers", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, kFileTypeJpeg},
      {"cut inside the tables", Bytes(good.begin(), good.begin() + static_cast<long>(dht + 10)), kFileTypeJpeg,
       kit::kErrRead},
      {"cut inside the scan", Bytes(good.begin(), good.begin() + static_cast<long>(sos + 40)), kFileTypeJpeg,
       kit::kErrRead},
      {"cut before the end marker", Bytes(good.begin(), good.end() - 2), kFileTypeJpeg, kit::kErrRead},
      {"scan cut short, end marker appended", cutWithEnd, kFileTypeJpeg, kit::kErrCorrupt},
      {"impossible Huffman table", badHuffman, kFileTypeJpeg},
      {"no components", badComponents, kFileTypeJpegGray},
      {"not a JPEG", Bytes(100, 0x00), kFileTypeJpeg},
  };
  for (const Case& c : cases) ExpectCleanFailure(c);
}

// ---- TIFF ----

// A little-endian TIFF with one directory of the given entries (tag, type, count, value)
// followed by `tail` bytes; values that do not fit four bytes point into the tail.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};
Bytes Tiff(std::vector<Entry> entries, const Bytes& tail, std::uint32_t nextIfd = 0) {
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  Bytes b = {'I', 'I', 42, 0};
  filefix::PutLe32(b, 8);
  filefix::PutLe16(b, static_cast<unsigned>(entries.size()));
  for (const Entry& e : entries) {
    filefix::PutLe16(b, e.tag);
    filefix::PutLe16(b, e.type);
    filefix::PutLe32(b, e.count);
    filefix::PutLe32(b, e.value);
  }
  filefix::PutLe32(b, nextIfd);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}
// Where the tail starts for a directory of n entries.
std::uint32_t TailAt(std::size_t n) { return static_cast<std::uint32_t>(8 + 2 + 12 * n + 4); }

std::vector<Entry> Grey(std::uint32_t w, std::uint32_t h, std::uint32_t stripOffset, std::uint32_t stripBytes) {
  return {{256, 4, 1, w},           {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 1},         {262, 3, 1, 1},
          {273, 4, 1, stripOffset}, {277, 3, 1, 1}, {278, 4, 1, h}, {279, 4, 1, stripBytes}};
}

TEST(HostileHeaders, Tiff) {
  const std::uint32_t tail = TailAt(9);
  const Bytes pixels(16, 0x80);
  const Bytes good = Tiff(Grey(4, 4, tail, 16), pixels);
  {
    kit::SourceHandle src = kit::OpenMemorySource(good.data(), good.size());
    CRasterImage img;
    ASSERT_EQ(img.ReadByType(src, kFileTypeTiff8, 0), 0) << "the well-formed base case must read";
    kit::CloseSource(src);
  }
  auto without = [&](std::uint16_t tag) {
    std::vector<Entry> e = Grey(4, 4, TailAt(8), 16);
    e.erase(std::remove_if(e.begin(), e.end(), [tag](const Entry& x) { return x.tag == tag; }), e.end());
    return Tiff(e, pixels);
  };
  auto with = [&](std::uint16_t tag, std::uint32_t value, std::uint32_t w = 4, std::uint32_t h = 4) {
    std::vector<Entry> e = Grey(w, h, tail, 16);
    for (Entry& x : e)
      if (x.tag == tag) x.value = value;
    return Tiff(e, pixels);
  };
  // A 4-bit palette picture without its colour map (at 8 bits the library itself reads such
  // a file as grey, which is a fair reading).
  std::vector<Entry> palette = Grey(4, 4, tail, 8);
  for (Entry& x : palette) {
    if (x.tag == 262) x.value = 3;
    if (x.tag == 258) x.value = 4;
  }
  // Bits per sample and samples per pixel near 65535 each: their product overflows an int.
  std::vector<Entry> wideSamples = Grey(4, 4, tail, 16);
  for (Entry& x : wideSamples) {
    if (x.tag == 258) x.value = 65287;
    if (x.tag == 277) x.value = 65532;
  }
  const Bytes wide = Tiff(wideSamples, pixels);
  const std::vector<Case> cases = {
      {"zero width", with(256, 0, 0, 4), kFileTypeTiff8},
      {"bits per sample beyond any sample format", wide, kFileTypeTiff, kit::kErrCorrupt},
      {"bits per sample beyond any sample format, as 8 bits", wide, kFileTypeTiff8, kit::kErrCorrupt},
      {"million by million", with(256, 1000000, 1000000, 1000000), kFileTypeTiff, kit::kErrTooLarge},
      {"strip beyond the end", with(273, 1u << 30), kFileTypeTiff8},
      {"strip running past the end of the file", with(273, tail + 12), kFileTypeTiff8},
      {"no strip offsets", without(273), kFileTypeTiff8},
      {"unknown compression", with(259, 12345), kFileTypeTiff8},
      {"zero bits per sample", with(258, 0), kFileTypeTiff8},
      {"palette without a colour map", Tiff(palette, pixels), kFileTypeTiff8},
      {"directory offset beyond the end", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F}, kFileTypeTiff},
      {"cut inside the directory", Bytes(good.begin(), good.begin() + 40), kFileTypeTiff8},
      {"cut inside the pixels", Bytes(good.end() - 30, good.end()), kFileTypeTiff8},
      {"not a TIFF", Bytes(64, 'I'), kFileTypeTiff},
  };
  for (const Case& c : cases) ExpectCleanFailure(c);

  // The header alone is refused too: type detection and the file dialog's preview read it.
  for (const Bytes& bytes : {wide, with(258, 0), with(258, 65)}) {
    kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
    unsigned w = 0, h = 0;
    int bits = 0;
    EXPECT_FALSE(kit::GetTiffDimensions(src, 0, &w, &h, &bits, nullptr));
    EXPECT_EQ(kit::GetLastKitError(), kit::kErrCorrupt);
    kit::CloseSource(src);
  }
  {
    // The widest sample format there is still reads as a header.
    const Bytes widest = with(258, 64);
    kit::SourceHandle src = kit::OpenMemorySource(widest.data(), widest.size());
    unsigned w = 0, h = 0;
    int bits = 0;
    EXPECT_TRUE(kit::GetTiffDimensions(src, 0, &w, &h, &bits, nullptr));
    EXPECT_EQ(bits, 64);
    kit::CloseSource(src);
  }

  // A byte count far beyond the file is cut to what the file holds; the picture is all
  // there, so it reads, and nothing of the claimed size is allocated.
  {
    const Bytes overstated = with(279, 0x7FFFFFFF);
    kit::SourceHandle src = kit::OpenMemorySource(overstated.data(), overstated.size());
    CRasterImage img;
    EXPECT_EQ(img.ReadByType(src, kFileTypeTiff8, 0), 0);
    kit::CloseSource(src);
  }

  // A directory chain that loops onto itself: page 1 does not exist and the walk ends.
  const Bytes loop = Tiff(Grey(4, 4, tail, 16), pixels, 8);
  kit::SourceHandle src = kit::OpenMemorySource(loop.data(), loop.size());
  CRasterImage img;
  EXPECT_NE(img.ReadByType(src, kFileTypeTiff8, 1), 0);
  EXPECT_NE(img.ReadByType(src, kFileTypeTiff8, -1), 0);
  EXPECT_FALSE(img.IsValid());
  kit::CloseSource(src);
}

// ---- GIF ----

TEST(HostileHeaders, Gif) {
  filefix::GifSpec spec;
  spec.indices = Bytes(16, 1);
  const Bytes good = filefix::MakeGif(spec);
  auto screen = [&](unsigned w, unsigned h) {
    Bytes b = good;
    b[6] = static_cast<std::uint8_t>(w), b[7] = static_cast<std::uint8_t>(w >> 8);
    b[8] = static_cast<std::uint8_t>(h), b[9] = static_cast<std::uint8_t>(h >> 8);
    return b;
  };
  // Image descriptor: ',' left top width height flags, then the LZW code size.
  std::size_t desc = 0;
  for (std::size_t i = 13; i < good.size(); ++i)
    if (good[i] == ',') {
      desc = i;
      break;
    }
  ASSERT_GT(desc, 0u);
  auto image = [&](unsigned w, unsigned h) {
    Bytes b = good;
    b[desc + 5] = static_cast<std::uint8_t>(w), b[desc + 6] = static_cast<std::uint8_t>(w >> 8);
    b[desc + 7] = static_cast<std::uint8_t>(h), b[desc + 8] = static_cast<std::uint8_t>(h >> 8);
    return b;
  };
  Bytes codeSize = good;
  codeSize[desc + 10] = 12;
  filefix::GifSpec noMap = spec;
  noMap.noColourMap = true;
  const std::vector<Case> cases = {
      {"huge screen", screen(65535, 65535), kFileTypeGif, kit::kErrTooLarge},
      {"zero-sized image", image(0, 0), kFileTypeGif},
      {"image far bigger than its data", image(60000, 60000), kFileTypeGif},
      {"no colour map", filefix::MakeGif(noMap), kFileTypeGif},
      {"LZW code size 12", codeSize, kFileTypeGif},
      {"cut inside the image data", Bytes(good.begin(), good.begin() + static_cast<long>(desc + 12)), kFileTypeGif},
      {"cut inside the screen descriptor", Bytes(good.begin(), good.begin() + 9), kFileTypeGif},
      {"no image at all", Bytes{'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'}, kFileTypeGif},
      {"not a GIF", Bytes(32, 'G'), kFileTypeGif},
  };
  for (const Case& c : cases) ExpectCleanFailure(c);

  // An image placed beyond the stated screen grows the picture instead of writing outside it.
  filefix::GifSpec outside = spec;
  outside.left = 10, outside.top = 3, outside.screenWidth = 4, outside.screenHeight = 4;
  const Bytes grown = filefix::MakeGif(outside);
  kit::SourceHandle src = kit::OpenMemorySource(grown.data(), grown.size());
  CRasterImage img;
  ASSERT_EQ(img.ReadByType(src, kFileTypeGif, 0), 0);
  kit::CloseSource(src);
  EXPECT_EQ(img.m_width, 14u);
  EXPECT_EQ(img.m_height, 7u);
  EXPECT_EQ(img.GetBits()[6 * 14 + 13], 1);
}

}  // namespace
