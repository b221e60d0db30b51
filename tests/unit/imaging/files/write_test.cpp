// Writing pictures: what the JPEG and PNG files hold, round trips, the embedded form the
// pattern file uses, and what a failed or impossible save leaves behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"
#include "support/file_fixtures.h"

using filefix::Bytes;

namespace {

// Makes a 24-bit picture and fills every byte with (i*53 + i/7) & 0xFF, so neighbouring bytes
// differ and a swapped row or shifted byte shows in a compare; for example byte 1 is 53 and byte 7
// is (371 + 1) & 0xFF = 116. The ASSERT leaves only this helper on failure, not the calling test.
void FillRgb(CRasterImage& img, unsigned w, unsigned h) {
  ASSERT_EQ(img.Create(w, h, 24), 0);
  std::uint8_t* p = img.GetBits();
  for (std::size_t i = 0; i < img.ImageBytes(); ++i) p[i] = static_cast<std::uint8_t>((i * 53 + i / 7) & 0xFF);
}

// Reads four bytes as a big-endian number, the order PNG uses for lengths and fields; bytes 00 00
// 01 2C give 300.
std::uint32_t Be32At(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// One PNG chunk: its four-letter type and its payload, without the length field and the CRC.
struct Chunk {
  std::string type;
  Bytes data;
};

// Walks the chunks after the 8-byte signature; each takes 4 length bytes, 4 type bytes, the
// payload and a 4-byte CRC, hence the step of 12 + length. It stops after IEND or when fewer than
// 12 bytes remain, and does not check the CRCs.
std::vector<Chunk> PngChunks(const Bytes& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Be32At(png, at);
    Chunk c;
    c.type.assign(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
    c.data.assign(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
    chunks.push_back(c);
    at += 12 + length;
    if (c.type == "IEND") break;
  }
  return chunks;
}

// Returns the first chunk of the type, as a pointer into the vector, so it is valid only while
// that vector lives.
const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks)
    if (c.type == type) return &c;
  return nullptr;
}

std::time_t FixedClock() { return 1700000000; }  // 2023-11-14 22:13:20 UTC

// Writes the picture into a memory destination and copies out whatever bytes it holds before
// closing it, so a failed write still returns what reached the destination; the write status comes
// back through the pointer.
Bytes WriteToMemory(CRasterImage& img, int type, int* status) {
  kit::DestinationHandle dest = kit::OpenMemoryDestination();
  *status = img.WriteByType(dest, type);
  Bytes bytes = kit::GetMemoryDestinationBytes(dest);
  kit::CloseDestination(dest);
  return bytes;
}

TEST(WritePng, ChunksAndRoundTrip) {
  // The fixed clock makes the tIME chunk predictable; it is put back to the real clock right after
  // the save so later tests see the real time.
  kit::SetKitClockForTesting(FixedClock);
  filefix::TempDir dir;
  CRasterImage img;
  FillRgb(img, 3, 2);
  const std::string path = dir.File("out.png");
  ASSERT_EQ(img.SaveFile(path, kFileTypePng), 0);
  kit::SetKitClockForTesting(nullptr);

  const Bytes png = filefix::ReadFileBytes(path);
  const std::vector<Chunk> chunks = PngChunks(png);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  const Chunk& ihdr = chunks.front();
  EXPECT_EQ(Be32At(ihdr.data, 0), 3u);
  EXPECT_EQ(Be32At(ihdr.data, 4), 2u);
  EXPECT_EQ(ihdr.data[8], 8);   // bit depth
  EXPECT_EQ(ihdr.data[9], 2);   // RGB
  EXPECT_EQ(ihdr.data[12], 0);  // not interlaced
  const Chunk* gama = Find(chunks, "gAMA");
  ASSERT_NE(gama, nullptr);
  // The gAMA payload is a single four-byte value.
  EXPECT_EQ(Be32At(gama->data, 0), 34500u);
  const Chunk* phys = Find(chunks, "pHYs");
  ASSERT_NE(phys, nullptr);
  // pHYs holds pixels per unit for x and y, then one unit byte, where 0 means no unit is given.
  EXPECT_EQ(Be32At(phys->data, 0), 300u);
  EXPECT_EQ(Be32At(phys->data, 4), 300u);
  EXPECT_EQ(phys->data[8], 0);
  const Chunk* time = Find(chunks, "tIME");
  ASSERT_NE(time, nullptr);
  // The fixed time split into PNG tIME fields: year 2023 as the two big-endian bytes 07 E7, then
  // month 11, day 14, hour 22, minute 13, second 20, all in UTC.
  const Bytes expected = {0x07, 0xE7, 11, 14, 22, 13, 20};
  EXPECT_EQ(time->data, expected);
  // No text chunk of any of the three kinds may be written.
  EXPECT_EQ(Find(chunks, "tEXt"), nullptr);
  EXPECT_EQ(Find(chunks, "zTXt"), nullptr);
  EXPECT_EQ(Find(chunks, "iTXt"), nullptr);

  CRasterImage back;
  ASSERT_EQ(back.LoadFile(path), 0);
  EXPECT_EQ(back.m_fileType, kFileTypePng);
  EXPECT_EQ(back.m_width, 3u);
  EXPECT_EQ(back.m_height, 2u);
  ASSERT_EQ(back.ImageBytes(), img.ImageBytes());
  // PNG is lossless, so the pixels read back must equal the written ones byte for byte.
  EXPECT_EQ(0, std::memcmp(back.GetBits(), img.GetBits(), img.ImageBytes()));
  // pHYs without a unit comes back as the two values with no unit.
  EXPECT_EQ(back.m_xRes, 300u);
  EXPECT_EQ(back.m_resUnit, kResUnitNone);
}

TEST(WritePng, OddGeometriesRoundTripExactly) {
  // One pixel, a single column, a single row, and a width of 3001 whose row of 9003 bytes is not a
  // multiple of four; all are written and read in memory only.
  for (auto [w, h] : {std::pair{1u, 1u}, {1u, 1000u}, {1000u, 1u}, {3001u, 7u}}) {
    CRasterImage img;
    FillRgb(img, w, h);
    int status = -1;
    const Bytes png = WriteToMemory(img, kFileTypePng, &status);
    ASSERT_EQ(status, 0);
    kit::SourceHandle src = kit::OpenMemorySource(png.data(), png.size());
    CRasterImage back;
    ASSERT_EQ(back.ReadByType(src, kFileTypePng, 0), 0) << w << "x" << h;
    kit::CloseSource(src);
    ASSERT_EQ(back.m_width, w);
    ASSERT_EQ(back.m_height, h);
    EXPECT_EQ(0, std::memcmp(back.GetBits(), img.GetBits(), img.ImageBytes())) << w << "x" << h;
  }
}

// The marker segments of a JPEG up to the first scan.
std::map<int, Bytes> JpegSegments(const Bytes& j) {
  std::map<int, Bytes> segments;
  // Starts after the two-byte FF D8 start-of-image marker.
  std::size_t at = 2;
  while (at + 4 <= j.size() && j[at] == 0xFF) {
    const int marker = j[at + 1];
    // A segment length counts its own two bytes but not the marker, so the payload runs from at +
    // 4 to at + 2 + length.
    const std::size_t length = (static_cast<std::size_t>(j[at + 2]) << 8) | j[at + 3];
    // Only the first segment of each marker is kept, so the map holds the first DQT, which carries
    // table 0 here.
    if (!segments.count(marker))
      segments[marker] = Bytes(j.begin() + static_cast<long>(at) + 4, j.begin() + static_cast<long>(at + 2 + length));
    // Entropy-coded data follows the start-of-scan marker DA, so the walk ends there; it also ends
    // at any byte that is not FF.
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return segments;
}

TEST(WriteJpeg, BaselineJfifWithTheExportDensity) {
  filefix::TempDir dir;
  CRasterImage img;
  ASSERT_EQ(img.Create(16, 16, 24), 0);
  std::memset(img.GetBits(), 0, img.ImageBytes());
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x)
      img.SetPixel(x < 8 ? kit::MakeColorRef(200, 30, 30) : kit::MakeColorRef(20, 20, 220), x, y);
  const std::string path = dir.File("out.jpg");
  ASSERT_EQ(img.SaveFile(path, kFileTypeJpeg), 0);
  const Bytes jpg = filefix::ReadFileBytes(path);
  ASSERT_GE(jpg.size(), 20u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  const auto segments = JpegSegments(jpg);
  ASSERT_TRUE(segments.count(0xE0));
  const Bytes& app0 = segments.at(0xE0);
  // The JFIF APP0 payload is the identifier with its zero byte, two version bytes, the unit at 7
  // and the big-endian x and y densities at 8 and 10.
  EXPECT_EQ(std::string(app0.begin(), app0.begin() + 5), std::string("JFIF\0", 5));
  EXPECT_EQ(app0[7], 0);                       // density unit: none
  EXPECT_EQ((app0[8] << 8) | app0[9], 300);    // x density
  EXPECT_EQ((app0[10] << 8) | app0[11], 300);  // y density
  EXPECT_TRUE(segments.count(0xC0));           // baseline frame
  EXPECT_FALSE(segments.count(0xC2));          // not progressive
  // In the SOF0 payload byte 0 is the precision, bytes 1 to 4 height and width, and byte 5 the
  // number of components.
  EXPECT_EQ(segments.at(0xC0)[5], 3);          // three components
  // Quality 75 scales the standard luminance table by one half: its first entries 16, 11, 10.
  ASSERT_TRUE(segments.count(0xDB));
  const Bytes& dqt = segments.at(0xDB);
  // Byte 0 packs precision in the high nibble and the table number in the low one, then 64 entries
  // follow in zigzag order.
  EXPECT_EQ(dqt[0], 0);  // 8-bit table 0
  // The first standard entry 16 halved gives 8.
  EXPECT_EQ(dqt[1], 8);
  EXPECT_EQ(dqt[2], 6);  // zigzag order: (0,1) = 11 -> 6
  EXPECT_EQ(dqt[3], 6);  // (1,0) = 12 -> 6

  CRasterImage back;
  ASSERT_EQ(back.LoadFile(path), 0);
  EXPECT_EQ(back.m_fileType, kFileTypeJpeg);
  EXPECT_EQ(back.m_xRes, 300u);
  EXPECT_EQ(back.m_resUnit, kResUnitNone);
  // The samples lie well inside each half, away from x = 8 where lossy coding blurs the edge; the
  // tolerance of 12 allows for that loss.
  const std::uint32_t left = back.GetPixel24(2, 8), right = back.GetPixel24(13, 8);
  EXPECT_NEAR(kit::RedOf(left), 200, 12);
  EXPECT_NEAR(kit::BlueOf(right), 220, 12);

  // The progressive setting is honoured when set.
  img.m_saveOptions.jpegProgressive = true;
  int status = -1;
  const Bytes progressive = WriteToMemory(img, kFileTypeJpeg, &status);
  ASSERT_EQ(status, 0);
  // Progressive output is marked by an SOF2 segment, marker C2.
  EXPECT_TRUE(JpegSegments(progressive).count(0xC2));
}

TEST(GetExportResolution, PerTypeAndUnit) {
  CRasterImage img;
  kit::ResolutionRecord r;
  img.GetExportResolution(kFileTypeJpeg, r);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.y, 300);
  // Without an export unit both types report 300 by 300 with unit 0.
  EXPECT_EQ(r.unit, 0);
  img.GetExportResolution(kFileTypePng, r);
  EXPECT_EQ(r.x, 300);
  EXPECT_EQ(r.unit, 0);
  img.m_saveOptions.exportUnit = kResUnitInch;
  img.GetExportResolution(kFileTypeJpeg, r);
  // JFIF unit 1 is dots per inch, so the 300 stands unchanged.
  EXPECT_EQ(r.unit, 1);
  img.GetExportResolution(kFileTypePng, r);
  // PNG counts only per metre, unit 1, so 300 per inch becomes 300 / 0.0254 = 11811.02, kept as
  // 11811.
  EXPECT_EQ(r.x, 11811);
  EXPECT_EQ(r.unit, 1);
  img.m_saveOptions.exportUnit = kResUnitCentimetre;
  img.GetExportResolution(kFileTypeJpeg, r);
  // JFIF unit 2 is dots per centimetre.
  EXPECT_EQ(r.unit, 2);
  img.GetExportResolution(kFileTypePng, r);
  // 300 per centimetre becomes 300 * 100 = 30000 per metre, again with PNG unit 1.
  EXPECT_EQ(r.x, 30000);
  EXPECT_EQ(r.unit, 1);
}

// Builds a 16-byte head, a PNG, a 4-byte count and a second PNG in one destination, then reads
// them back in that order.
TEST(WriteByType, PatternFileShapeInOneDestination) {
  CRasterImage map, work;
  FillRgb(map, 5, 4);
  FillRgb(work, 2, 3);
  // Makes the two pictures differ in their first byte so a mix-up shows.
  work.GetBits()[0] = 0x42;
  kit::DestinationHandle dest = kit::OpenMemoryDestination();
  const Bytes head(16, 0x11);
  ASSERT_TRUE(kit::WriteDestination(dest, head.data(), head.size()));
  ASSERT_EQ(map.WriteByType(dest, kFileTypePng), 0);
  const std::int32_t count = 7;
  // The count is written and read in native byte order, so the two sides match only on the same
  // machine.
  ASSERT_TRUE(kit::WriteDestination(dest, &count, 4));
  ASSERT_EQ(work.WriteByType(dest, kFileTypePng), 0);
  const Bytes file = kit::GetMemoryDestinationBytes(dest);
  ASSERT_TRUE(kit::CloseDestination(dest));

  kit::SourceHandle src = kit::OpenMemorySource(file.data(), file.size());
  kit::SeekSource(src, 16, 0);
  CRasterImage a, b;
  ASSERT_EQ(a.ReadByType(src, kFileTypePng, 0), 0);
  std::int32_t got = 0;
  ASSERT_EQ(kit::ReadSource(src, &got, 4), 4u);
  EXPECT_EQ(got, 7);
  ASSERT_EQ(b.ReadByType(src, kFileTypePng, 0), 0);
  // Ending exactly at the file size shows each read stops right after its own PNG, which the count
  // read between them also needs.
  EXPECT_EQ(kit::TellSource(src), static_cast<std::int64_t>(file.size()));
  kit::CloseSource(src);
  EXPECT_EQ(a.m_width, 5u);
  EXPECT_EQ(0, std::memcmp(a.GetBits(), map.GetBits(), map.ImageBytes()));
  EXPECT_EQ(0, std::memcmp(b.GetBits(), work.GetBits(), work.ImageBytes()));
}

TEST(WriteByType, PaletteAndBitPicturesAreWrittenInTheirColours) {
  CRasterImage indexed;
  ASSERT_EQ(indexed.Create(3, 1, 8), 0);
  indexed.m_paletteCount = 3;
  indexed.m_palette[0] = kit::PaletteEntry{0, 0, 255, 0};  // red
  indexed.m_palette[1] = kit::PaletteEntry{255, 0, 0, 0};  // blue
  indexed.m_palette[2] = kit::PaletteEntry{0, 255, 0, 0};  // green
  // Pixel indices 2, 0, 1 give green, red and blue from left to right.
  indexed.GetBits()[0] = 2, indexed.GetBits()[1] = 0, indexed.GetBits()[2] = 1;
  const Bytes before(indexed.GetBits(), indexed.GetBits() + 3);
  int status = -1;
  const Bytes png = WriteToMemory(indexed, kFileTypePng, &status);
  ASSERT_EQ(status, 0);
  // The writer turns the palette picture into RGB, colour type 2 in IHDR, yet the picture in
  // memory keeps its depth, indices and palette.
  EXPECT_EQ(indexed.m_bits, 8);  // unchanged in memory
  EXPECT_EQ(Bytes(indexed.GetBits(), indexed.GetBits() + 3), before);
  EXPECT_EQ(indexed.m_paletteCount, 3);
  EXPECT_EQ(PngChunks(png).front().data[9], 2);  // written as RGB
  kit::SourceHandle src = kit::OpenMemorySource(png.data(), png.size());
  CRasterImage back;
  ASSERT_EQ(back.ReadByType(src, kFileTypePng, 0), 0);
  kit::CloseSource(src);
  EXPECT_EQ(back.GetPixel24(0, 0), kit::MakeColorRef(0, 255, 0));
  EXPECT_EQ(back.GetPixel24(1, 0), kit::MakeColorRef(255, 0, 0));
  EXPECT_EQ(back.GetPixel24(2, 0), kit::MakeColorRef(0, 0, 255));

  CRasterImage bits;
  ASSERT_EQ(bits.Create(9, 1, 1), 0);
  bits.m_paletteCount = 2;
  bits.m_palette[0] = kit::PaletteEntry{255, 255, 255, 0};
  bits.m_palette[1] = kit::PaletteEntry{0, 0, 0, 0};
  // With the first bit of each byte as the leftmost pixel, pixels 0 and 8 take palette entry 1,
  // black, and the rest entry 0, white; the JPEG is checked at pixel 0 (dark) and pixel 4 (light).
  bits.GetBits()[0] = 0x80, bits.GetBits()[1] = 0x80;
  const Bytes jpg = WriteToMemory(bits, kFileTypeJpeg, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bits.m_bits, 1);
  src = kit::OpenMemorySource(jpg.data(), jpg.size());
  ASSERT_EQ(back.ReadByType(src, kFileTypeJpeg, 0), 0);
  kit::CloseSource(src);
  EXPECT_LT(kit::RedOf(back.GetPixel24(0, 0)), 60);
  EXPECT_GT(kit::RedOf(back.GetPixel24(4, 0)), 200);
}

TEST(SaveFile, AnEmptyImageWritesNothing) {
  filefix::TempDir dir;
  CRasterImage empty;
  for (int type : {int{kFileTypePng}, int{kFileTypeJpeg}}) {
    const std::string path = dir.File("empty" + std::to_string(type));
    // An image with no pixels returns kStatusNoPixels for both types and creates no file.
    EXPECT_EQ(empty.SaveFile(path, type), kStatusNoPixels);
    EXPECT_FALSE(filefix::FileExists(path));
    int status = -1;
    EXPECT_TRUE(WriteToMemory(empty, type, &status).empty());
    EXPECT_EQ(status, kStatusNoPixels);
  }
  // An empty folder shows no temporary file was left either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(SaveFile, FailuresReportACodeAndKeepTheOldFile) {
  filefix::TempDir dir;
  CRasterImage img;
  FillRgb(img, 4, 4);

  // A destination in a folder that does not exist.
  int rc = img.SaveFile(dir.File("no/such/folder/a.png"), kFileTypePng);
  EXPECT_NE(rc, 0);
  // The returned code must equal the last kit error, so callers can use either one.
  EXPECT_EQ(rc, kit::GetLastKitError());
  // A "folder" that is a file: nothing can be created below it, whoever runs the test.
  const std::string plain = dir.Write("plain", Bytes{1, 2, 3});
  rc = img.SaveFile(plain + "/a.png", kFileTypePng);
  EXPECT_NE(rc, 0);
  EXPECT_EQ(rc, kit::GetLastKitError());

  // A full device: the write or the close fails, never a success.
  if (filefix::FileExists("/dev/full")) {
    kit::DestinationHandle full = kit::OpenFileDestination("/dev/full", kit::kDestTruncate);
    ASSERT_NE(full, nullptr);
    CRasterImage big;
    // 300 by 300 pixels give enough data that bytes really reach the device.
    FillRgb(big, 300, 300);
    const int writeStatus = big.WriteByType(full, kFileTypePng);
    const bool closed = kit::CloseDestination(full);
    // Either outcome is accepted because the failure may appear on a write or only when buffered
    // bytes are flushed at close.
    EXPECT_TRUE(writeStatus != 0 || !closed);
  }

  // A save that fails part way (a type no writer handles, a conversion without memory)
  // leaves the old file byte for byte and no temporary file beside it.
  const Bytes old = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  const std::string path = dir.Write("keep.png", old);
  // BMP has no writer here, so the save fails before the old file is touched.
  EXPECT_NE(img.SaveFile(path, kFileTypeBmp), 0);
  EXPECT_EQ(filefix::ReadFileBytes(path), old);
  CRasterImage indexed;
  ASSERT_EQ(indexed.Create(64, 64, 8), 0);
  // A one-entry palette over all-zero pixels is enough to need the 24-bit copy.
  indexed.m_paletteCount = 1;
  {
    kit::KitLimits limits = kit::GetKitLimits();
    limits.maxBytes = 64 * 64;  // the 24-bit copy needs three times that
    // The lower limit applies only inside the braces, so the later checks run with the normal
    // limits.
    kit::ScopedKitLimits scoped(limits);
    rc = indexed.SaveFile(path, kFileTypePng);
  }
  EXPECT_NE(rc, 0);
  EXPECT_EQ(filefix::ReadFileBytes(path), old);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);  // "plain" and "keep.png"
}

// A save that fails while writing keeps the writer's reason with its code, for the message
// that reports it (here the file size limit, which holds even for root).
TEST(SaveFile, AFailedWriteKeepsItsReason) {
  filefix::TempDir dir;
  CRasterImage img;
  FillRgb(img, 300, 300);
  for (int type : {int{kFileTypePng}, int{kFileTypeJpeg}}) {
    SCOPED_TRACE(type);
    const std::string path = dir.File("big" + std::to_string(type));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // 64 bytes is far below any PNG or JPEG of this noisy picture, so the writer fails part way.
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const int rc = img.SaveFile(path, type);
    // Code and text are read at once, before any other kit call can replace them.
    const int code = kit::GetLastKitError();
    const std::string reason = kit::GetLastKitErrorText();
    // The limit and the signal handler are restored before any expectation, so failure output and
    // later tests run normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(rc, 0);
    EXPECT_EQ(code, rc);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    // The failed save leaves no partial file behind.
    EXPECT_FALSE(filefix::FileExists(path));
  }
}

TEST(SaveFile, ReplacesALongerFileCompletely) {
  filefix::TempDir dir;
  const std::string path = dir.Write("a.png", Bytes(100000, 0xEE));
  CRasterImage img;
  FillRgb(img, 2, 2);
  ASSERT_EQ(img.SaveFile(path, kFileTypePng), 0);
  int status = -1;
  const Bytes expected = WriteToMemory(img, kFileTypePng, &status);
  const Bytes onDisk = filefix::ReadFileBytes(path);
  // The tIME chunk may differ by a second between the two writes; the size may not.
  EXPECT_EQ(onDisk.size(), expected.size());
  CRasterImage back;
  EXPECT_EQ(back.LoadFile(path), 0);
}

TEST(WriteByType, ConversionFailureAndOtherTypesWriteNothing) {
  CRasterImage indexed;
  ASSERT_EQ(indexed.Create(64, 64, 8), 0);
  indexed.m_paletteCount = 1;
  kit::DestinationHandle dest = kit::OpenMemoryDestination();
  const Bytes head = {1, 2, 3};
  ASSERT_TRUE(kit::WriteDestination(dest, head.data(), head.size()));
  {
    kit::KitLimits limits = kit::GetKitLimits();
    limits.maxBytes = 64 * 64;
    kit::ScopedKitLimits scoped(limits);
    // The conversion fails under the limit, and nothing may follow the 3-byte head.
    EXPECT_NE(indexed.WriteByType(dest, kFileTypePng), 0);
  }
  EXPECT_EQ(kit::GetMemoryDestinationBytes(dest).size(), 3u);
  CRasterImage rgb;
  FillRgb(rgb, 2, 2);
  // Types with no writer, and the unknown values 99 and -1, must all be refused with a code equal
  // to the last kit error.
  for (int type : {int{kFileTypeBmp}, int{kFileTypeTiff}, int{kFileTypeGif}, int{kFileTypeNone}, 99, -1}) {
    const int rc = rgb.WriteByType(dest, type);
    EXPECT_NE(rc, 0) << type;
    EXPECT_EQ(rc, kit::GetLastKitError()) << type;
  }
  // No refused type added any byte to the destination.
  EXPECT_EQ(kit::GetMemoryDestinationBytes(dest).size(), 3u);
  kit::CloseDestination(dest);
}

}  // namespace
