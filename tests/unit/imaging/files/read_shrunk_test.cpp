// Reading a picture shrunk as it is decoded (LoadFileShrunk, and the readers' row hand-over
// beneath it) against the literal way: LoadFile, ConvertToRgb, then the smooth Resize.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"
#include "support/alloc/failing_new.h"
#include "support/file_fixtures.h"
#include "support/thread_count.h"

using filefix::Bytes;

namespace {

// The rule the tests shrink by: always to g_to (a function pointer cannot capture).
kit::KitSize g_to;
// The shrink rule passed to LoadFileShrunk: it ignores the full sides, asks for g_to and returns
// true to shrink.
bool ToChosenSides(unsigned, unsigned, kit::KitSize* to) {
  *to = g_to;
  return true;
}
// A rule that declines, so the picture is read at its own size.
bool KeepSides(unsigned, unsigned, kit::KitSize*) { return false; }

// Mixes x, y and the channel by multiplying, xor-ing and one more multiply, then keeps the top
// byte, so neighbouring samples look unrelated.
std::uint8_t NoiseSample(unsigned x, unsigned y, int c) {
  std::uint32_t v = x * 73856093u ^ y * 19349663u ^ static_cast<std::uint32_t>(c + 1) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(v >> 24);
}

// Noise over a gradient, so the averages land on every rounding.
std::vector<std::uint16_t> Samples(unsigned w, unsigned h, int channels, unsigned levels) {
  std::vector<std::uint16_t> v;
  v.reserve(static_cast<std::size_t>(w) * h * channels);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        v.push_back(static_cast<std::uint16_t>((NoiseSample(x, y, c) * 257u + x * 31u + y * 17u) % levels));
  return v;
}

filefix::PngSpec Png(unsigned w, unsigned h, int colorType, int depth) {
  filefix::PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = colorType;
  s.bitDepth = depth;
  // Samples per pixel by colour type: 2 is RGB (3), 6 RGBA (4), 4 grey and alpha (2), and anything
  // else, grey or palette, has one.
  const int channels = colorType == 2 ? 3 : colorType == 6 ? 4 : colorType == 4 ? 2 : 1;
  s.samples = Samples(w, h, channels, 1u << depth);
  s.pHYs = true;
  // 11811 pixels per metre with unit 1, so every PNG carries a resolution for ExpectSamePicture to
  // compare.
  s.physX = s.physY = 11811;
  s.physUnit = 1;
  return s;
}

filefix::PngSpec PalettePng(unsigned w, unsigned h, int depth, int entries) {
  // Built as colour type 3 with samples sized for the depth, then reduced below.
  filefix::PngSpec s = Png(w, h, 3, depth);
  for (int i = 0; i < entries; ++i)
    s.palette.push_back(
        {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11), static_cast<std::uint8_t>(i * 5)});
  // Each index is reduced modulo the entry count, so no pixel points past the palette; with one
  // entry every index is 0.
  for (std::uint16_t& v : s.samples) v = static_cast<std::uint16_t>(v % entries);
  return s;
}

filefix::JpegSpec Jpeg(unsigned w, unsigned h, int components) {
  filefix::JpegSpec s;
  s.width = w;
  s.height = h;
  s.components = components;
  s.quality = 90;
  // The channel argument gives each component its own noise.
  s.sample = NoiseSample;
  return s;
}

struct FileCase {
  const char* name;
  Bytes bytes;
  kit::KitSize to;
};

// The cases mix odd sides, an exact half, one side kept, every colour type, several depths,
// transparency and interlacing.
std::vector<FileCase> Cases() {
  std::vector<FileCase> cases;
  cases.push_back({"jpeg colour", filefix::MakeJpeg(Jpeg(301, 203, 3)), {137, 91}});
  cases.push_back({"jpeg colour, exact half", filefix::MakeJpeg(Jpeg(300, 200, 3)), {150, 100}});
  cases.push_back({"jpeg colour, width kept", filefix::MakeJpeg(Jpeg(120, 97, 3)), {120, 40}});
  cases.push_back({"jpeg colour, height kept", filefix::MakeJpeg(Jpeg(97, 120, 3)), {33, 120}});
  cases.push_back({"jpeg grey", filefix::MakeJpeg(Jpeg(257, 190, 1)), {100, 77}});
  cases.push_back({"jpeg cmyk", filefix::MakeJpeg(Jpeg(120, 90, 4)), {50, 40}});
  filefix::JpegSpec progressive = Jpeg(200, 150, 3);
  progressive.progressive = true;
  cases.push_back({"jpeg progressive", filefix::MakeJpeg(progressive), {77, 66}});
  cases.push_back({"png rgb", filefix::MakePng(Png(211, 150, 2, 8)), {97, 70}});
  cases.push_back({"png rgb 16-bit", filefix::MakePng(Png(130, 77, 2, 16)), {64, 38}});
  cases.push_back({"png rgba", filefix::MakePng(Png(130, 77, 6, 8)), {100, 50}});
  cases.push_back({"png grey", filefix::MakePng(Png(181, 120, 0, 8)), {90, 60}});
  cases.push_back({"png grey 4-bit", filefix::MakePng(Png(181, 120, 0, 4)), {61, 59}});
  cases.push_back({"png grey and alpha 16-bit", filefix::MakePng(Png(100, 90, 4, 16)), {41, 33}});
  filefix::PngSpec keyed = Png(100, 90, 0, 8);
  keyed.trnsGrey = 7;
  cases.push_back({"png grey with a transparent level", filefix::MakePng(keyed), {45, 45}});
  filefix::PngSpec palette = PalettePng(150, 101, 8, 200);
  palette.trnsAlpha = {0, 128, 255, 30};
  cases.push_back({"png palette with tRNS", filefix::MakePng(palette), {71, 50}});
  cases.push_back({"png palette 2-bit", filefix::MakePng(PalettePng(150, 101, 2, 3)), {60, 49}});
  cases.push_back({"png palette 1-bit", filefix::MakePng(PalettePng(150, 101, 1, 2)), {75, 33}});
  cases.push_back({"png palette 1-bit, one entry", filefix::MakePng(PalettePng(150, 101, 1, 1)), {75, 33}});
  cases.push_back({"png grey 1-bit", filefix::MakePng(Png(163, 101, 0, 1)), {80, 50}});
  filefix::PngSpec interlaced = Png(133, 111, 2, 8);
  interlaced.interlace = true;
  cases.push_back({"png interlaced", filefix::MakePng(interlaced), {66, 55}});
  return cases;
}

// The literal intake: read at full size, convert, resize smoothly.
int Literal(const std::string& path, kit::KitSize to, CRasterImage& out) {
  int rc = out.LoadFile(path);
  if (rc != kStatusOk) return rc;
  rc = out.MakeRgb();
  if (rc != kStatusOk) return rc;
  return out.Resize(to, kResizeSmooth);
}

// Sides and depth are ASSERTed first, so the byte comparison at the end compares buffers of the
// same length; path and resolution are compared too.
void ExpectSamePicture(const CRasterImage& got, const CRasterImage& want) {
  ASSERT_EQ(got.m_width, want.m_width);
  ASSERT_EQ(got.m_height, want.m_height);
  ASSERT_EQ(got.m_bits, want.m_bits);
  EXPECT_EQ(got.m_fileType, want.m_fileType);
  EXPECT_EQ(got.m_paletteCount, want.m_paletteCount);
  EXPECT_EQ(got.m_xRes, want.m_xRes);
  EXPECT_EQ(got.m_yRes, want.m_yRes);
  EXPECT_EQ(got.m_resUnit, want.m_resUnit);
  EXPECT_EQ(got.m_path, want.m_path);
  const std::vector<std::uint8_t> a(got.GetBits(), got.GetBits() + got.ImageBytes());
  const std::vector<std::uint8_t> b(want.GetBits(), want.GetBits() + want.ImageBytes());
  // One comparison of the whole vectors gives a single failure line.
  EXPECT_TRUE(a == b) << "pixels differ";
}

class KernelForms : public testing::TestWithParam<kit::KitKernels> {
protected:
  // Every test of the suite runs once per kernel form; TearDown restores the vector form for the
  // tests that follow.
  void SetUp() override { kit::UseKitKernels(GetParam()); }
  void TearDown() override { kit::UseKitKernels(kit::KitKernels::Vector); }
};

TEST_P(KernelForms, ShrunkWhileDecodedEqualsReadConvertedAndResized) {
  filefix::TempDir dir;
  for (const FileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("picture", c.bytes);
    CRasterImage want;
    ASSERT_EQ(Literal(path, c.to, want), kStatusOk);
    g_to = c.to;
    CRasterImage got;
    kit::KitSize full;
    // full receives the file's own sides, checked below against a plain LoadFile of the same path.
    ASSERT_EQ(got.LoadFileShrunk(path, ToChosenSides, &full), kStatusOk);
    CRasterImage whole;
    ASSERT_EQ(whole.LoadFile(path), kStatusOk);
    EXPECT_EQ(full, (kit::KitSize{static_cast<int>(whole.m_width), static_cast<int>(whole.m_height)}));
    ExpectSamePicture(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(ReadShrunk, KernelForms, testing::Values(kit::KitKernels::Portable, kit::KitKernels::Vector));

TEST(ReadShrunk, PictureTheRuleKeepsIsReadAsLoadFileReadsIt) {
  filefix::TempDir dir;
  const std::string grey = dir.Write("grey.jpg", filefix::MakeJpeg(Jpeg(64, 48, 1)));
  const std::string bmp = dir.Write("p.bmp", filefix::MakeBmp(2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}));
  g_to = {1, 1};
  // The grey JPEG goes through a rule that declines; the BMP goes through a rule that asks for 1 ×
  // 1, and both must come in exactly as LoadFile reads them.
  for (const auto& [path, rule] : {std::pair{grey, &KeepSides}, std::pair{bmp, &ToChosenSides}}) {
    SCOPED_TRACE(path);
    CRasterImage want;
    ASSERT_EQ(want.LoadFile(path), kStatusOk);
    CRasterImage got;
    kit::KitSize full;
    ASSERT_EQ(got.LoadFileShrunk(path, rule, &full), kStatusOk);
    EXPECT_EQ(got.m_bits, want.m_bits);  // an 8-bit read stays 8-bit
    EXPECT_EQ(full, (kit::KitSize{static_cast<int>(want.m_width), static_cast<int>(want.m_height)}));
    ExpectSamePicture(got, want);
  }
}

// Broken files: the same refusal as reading them whole, and no picture.
TEST(ReadShrunk, BrokenFilesAreRefusedAsLoadFileRefusesThem) {
  filefix::TempDir dir;
  const Bytes jpeg = filefix::MakeJpeg(Jpeg(301, 203, 3));
  const Bytes png = filefix::MakePng(Png(211, 150, 2, 8));
  Bytes corruptJpeg = jpeg;
  // Forty bytes from the middle of the JPEG are overwritten with 0xFF.
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 40; ++i) corruptJpeg[i] = 0xFF;
  Bytes corruptPng = png;
  // One byte in the middle of the PNG is flipped.
  corruptPng[png.size() / 2] ^= 0x55;
  // Sides far beyond the limits, in the headers of otherwise good files.
  Bytes hugePng = png;
  // IHDR's width and height sit big-endian at bytes 16 and 20 (8 signature bytes, 4 length, 4
  // type); both become 100000.
  for (int i = 0; i < 4; ++i) {
    const auto b = static_cast<std::uint8_t>(100000u >> (24 - 8 * i));  // 100000 x 100000
    hugePng[16 + i] = hugePng[20 + i] = b;
  }
  // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
  // big-endian at bytes 29 to 32, so the chunk checks out and only its size is wrong.
  const auto crc = static_cast<std::uint32_t>(crc32(0, hugePng.data() + 12, 17));  // IHDR's type and fields
  for (int i = 0; i < 4; ++i) hugePng[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  Bytes hugeJpeg = jpeg;
  // Finds the first 0xFF 0xC0 marker; i + 5 and i + 7 are the high bytes of its height and width
  // (after 2 marker, 2 length and 1 precision bytes), so both sides become at least 0xFF00 =
  // 65280.
  for (std::size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
      hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xFF;  // 65xxx x 65xxx
      break;
    }
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3))},
      {"jpeg corrupt", corruptJpeg},
      {"jpeg huge", hugeJpeg},
      {"png cut short", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() * 2 / 3))},
      {"png corrupt", corruptPng},
      {"png huge", hugePng},
  };
  g_to = {20, 20};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("broken", c.bytes);
    CRasterImage whole;
    const int want = whole.LoadFile(path);
    CRasterImage got;
    kit::KitSize full;
    const int status = got.LoadFileShrunk(path, ToChosenSides, &full);
    // Whatever LoadFile returns, the shrunk read must return too, success or the same error code.
    EXPECT_EQ(status, want);
    if (want != kStatusOk) {
      EXPECT_FALSE(got.IsValid());
    } else {
      // Damage the decoder can read past: the same picture either way.
      CRasterImage literal;
      ASSERT_EQ(Literal(path, g_to, literal), kStatusOk);
      ExpectSamePicture(got, literal);
    }
  }
}

// A picture of four channels needs a buffer a third larger than its RGB one; reading it
// whole is refused when that buffer is over the limit, and so is reading it shrunk.
TEST(ReadShrunk, FourChannelPictureOverTheLimitIsRefusedThoughItsRowsAreNeverHeld) {
  filefix::TempDir dir;
  const std::string path = dir.Write("rgba.png", filefix::MakePng(Png(100, 100, 6, 8)));
  kit::KitLimits limits;
  limits.maxBytes = 35000;  // RGB 30000 fits, RGBA 40000 does not
  kit::ScopedKitLimits scoped(limits);
  CRasterImage whole;
  const int want = whole.LoadFile(path);
  // The whole read is refused for size, and the shrunk read below must give the same code.
  ASSERT_EQ(want, kit::kErrTooLarge);
  g_to = {50, 50};
  CRasterImage got;
  kit::KitSize full;
  EXPECT_EQ(got.LoadFileShrunk(path, ToChosenSides, &full), want);
  EXPECT_FALSE(got.IsValid());
}

// ---- with workers, against every failure ----

// Small pictures with the shrink's workers chosen, so every worker count runs on any machine.
std::vector<FileCase> WorkerCases() {
  // 400 × 300 shrinks to 137 × 91, for a colour JPEG, an RGB PNG and a palette PNG.
  std::vector<FileCase> cases;
  cases.push_back({"jpeg colour", filefix::MakeJpeg(Jpeg(400, 300, 3)), {137, 91}});
  cases.push_back({"png rgb", filefix::MakePng(Png(400, 300, 2, 8)), {137, 91}});
  cases.push_back({"png palette", filefix::MakePng(PalettePng(400, 300, 8, 200)), {137, 91}});
  return cases;
}

TEST(ReadShrunk, WithWorkersEveryGrantedAllocationEndsInThePictureOrACleanFailure) {
  filefix::TempDir dir;
  // Threads running before the test, so each run can check that none were added.
  const int before = testthreads::Running();
  for (const FileCase& c : WorkerCases()) {
    const std::string path = dir.Write("picture", c.bytes);
    CRasterImage want;
    ASSERT_EQ(Literal(path, c.to, want), kStatusOk);
    g_to = c.to;
    for (unsigned workers = 1; workers <= 4; ++workers) {
      // The shrink's worker count is fixed at 1 to 4 for this scope, whatever the machine.
      kit::AreaShrinkRows::ScopedWorkers chosen(workers);
      for (testalloc::Refuse kind : {testalloc::Refuse::KitBuffers, testalloc::Refuse::New}) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " workers, refused: " << Name(kind));
        testalloc::Outcomes outcomes;
        // Each pass lets granted allocations through and refuses the rest; granted grows by one
        // until a run succeeds with nothing refused.
        for (long granted = 0;; ++granted) {
          ASSERT_LT(granted, 300) << "the read asks for ever more";
          CRasterImage got;
          kit::KitSize full{};
          int status = -1;
          // RunRefusing returns how many allocations it refused; a bad_alloc reaching the caller
          // is counted, and that count must stay 0.
          const long refused = testalloc::RunRefusing(kind, granted, [&] {
            try {
              status = got.LoadFileShrunk(path, ToChosenSides, &full);
            } catch (const std::bad_alloc&) {
              ++outcomes.exceptions;
            }
          });
          if (status == kStatusOk) {
            ++outcomes.successes;
            // A run that succeeds despite refusals must still give the literal picture.
            ExpectSamePicture(got, want);
          } else {
            ++outcomes.cleanFailures;
            // A buffer refused is the picture's own refusal of memory, or the kit's. Without
            // memory for the file's type or its read-ahead the file is reported unreadable.
            if (kind == testalloc::Refuse::KitBuffers) {
              EXPECT_TRUE(status == kStatusNoMemory || status == kit::kErrNoMemory)
                  << granted << " granted: " << status;
            }
            EXPECT_FALSE(got.IsValid()) << granted << " granted";
          }
          // No thread may remain beyond those counted at the start.
          ASSERT_EQ(testthreads::RunningSettled(before), before) << granted << " granted: a thread left running";
          // Success with nothing refused means every allocation the read needs was granted, so the
          // pass ends here.
          if (status == kStatusOk && refused == 0) {
            outcomes.allGranted = granted;
            break;
          }
        }
        EXPECT_GT(outcomes.cleanFailures, 0);  // the gate reached the shrink's allocations
        EXPECT_EQ(outcomes.exceptions, 0) << "out of memory thrown to the caller";
        // The tally for each file, worker count and refusal kind is printed for the log.
        std::cout << "LoadFileShrunk " << c.name << ", " << workers << " workers, refused: " << Name(kind) << ": "
                  << outcomes << "\n";
      }
    }
  }
}

// A file that ends or breaks at any point stops the decode at that row, the workers running:
// the status is the whole read's, no picture is left and no thread.
TEST(ReadShrunk, WithWorkersADecodeStoppedAtAnyRowFailsCleanly) {
  filefix::TempDir dir;
  const int before = testthreads::Running();
  kit::AreaShrinkRows::ScopedWorkers chosen(4);
  g_to = {137, 91};
  for (const FileCase& c : WorkerCases()) {
    constexpr int kCuts = 40;
    for (int cut = 1; cut < kCuts; ++cut) {
      SCOPED_TRACE(testing::Message() << c.name << " cut at " << cut << "/" << kCuts);
      // The file is cut at cut/40 of its length; for example 10/40 of a 2000-byte file keeps 500
      // bytes.
      const auto at = static_cast<std::ptrdiff_t>(c.bytes.size() * static_cast<std::size_t>(cut) / kCuts);
      const std::string path = dir.Write("cut", Bytes(c.bytes.begin(), c.bytes.begin() + at));
      CRasterImage whole;
      const int want = whole.LoadFile(path);
      CRasterImage got;
      kit::KitSize full{};
      const int status = got.LoadFileShrunk(path, ToChosenSides, &full);
      // The shrunk read returns the whole read's status for each cut, success included.
      EXPECT_EQ(status, want);
      if (status != kStatusOk) {
        EXPECT_FALSE(got.IsValid());
      }
      ASSERT_EQ(testthreads::RunningSettled(before), before) << "a thread left running";
    }
  }
}

// ---- the readers' row hand-over ----

class CollectRows final : public kit::RowSink {
public:
  // A refuseAbove of 0 accepts any width; above it, Begin fails with a no-memory code.
  explicit CollectRows(int bits, unsigned refuseAbove = 0) : m_bits(bits), m_refuseAbove(refuseAbove) {}
  bool Begin(unsigned width, unsigned height) override {
    if (m_refuseAbove && width > m_refuseAbove) return kit::Fail(kit::kErrNoMemory, "refused by the test");
    seenWidth = width;
    seenHeight = height;
    // Records the sides the reader announces and sizes each row for the requested depth.
    m_rowBytes = kit::RowBytesFor(width, m_bits);
    return true;
  }
  std::uint8_t* NextRow() override {
    // Every row handed out is refilled with 0xA5, so bytes the reader leaves unwritten show up as
    // differences.
    m_row.assign(m_rowBytes, 0xA5);
    return m_row.data();
  }
  // Called after the reader has filled the row, which is then appended to pixels.
  void RowDone() override { pixels.insert(pixels.end(), m_row.begin(), m_row.end()); }

  unsigned seenWidth = 0, seenHeight = 0;
  std::vector<std::uint8_t> pixels;

private:
  int m_bits;
  unsigned m_refuseAbove;
  std::size_t m_rowBytes = 0;
  std::vector<std::uint8_t> m_row;
};

TEST(RowReaders, RowsHandedOverAreTheRowsOfTheWholeReadAndTheSourceEndsAtTheSamePlace) {
  for (const FileCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // PNG files start with 0x89; every other case is a JPEG.
    const bool png = c.bytes[0] == 0x89;
    Bytes bytes = c.bytes;
    // One extra byte after the picture, so the end position shows whether a reader stopped at the
    // picture's end.
    bytes.push_back(0x42);  // a following field, as in a pattern file
    // JPEG is not read at 1 bit by either path, so whole stays null, read stays false and only the
    // check that both agree runs.
    for (int bits : {24, 8, 1}) {
      kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
      unsigned w = 0, h = 0;
      kit::PaletteEntry wholePalette[256] = {}, rowsPalette[256] = {};
      std::uint8_t* whole = nullptr;
      if (png)
        whole = kit::ReadPng(src, &w, &h, bits, wholePalette);
      else if (bits != 1)
        whole = kit::ReadJpeg(src, &w, &h, bits);
      // Where the whole read left the source; the row read must end at the same place.
      const std::int64_t wholeEnd = kit::TellSource(src);
      kit::SeekSource(src, 0, 0);
      CollectRows rows(bits);
      bool read = false;
      if (png)
        read = kit::ReadPngRows(src, bits, rowsPalette, &rows);
      else if (bits != 1)
        read = kit::ReadJpegRows(src, bits, &rows);
      // Both paths succeed or both fail for the same file and depth.
      ASSERT_EQ(read, whole != nullptr) << bits << " bits";
      if (whole) {
        EXPECT_EQ(kit::TellSource(src), wholeEnd);
        ASSERT_EQ(rows.seenWidth, w);
        ASSERT_EQ(rows.seenHeight, h);
        ASSERT_EQ(rows.pixels.size(), kit::RowBytesFor(w, bits) * h);
        EXPECT_TRUE(std::equal(rows.pixels.begin(), rows.pixels.end(), whole)) << bits << " bits";
        // The palettes filled by the two paths match over all 256 entries.
        EXPECT_EQ(0, std::memcmp(wholePalette, rowsPalette, sizeof wholePalette));
        kit::KitFree(whole);
      }
      kit::CloseSource(src);
    }
  }
}

TEST(RowReaders, SinkThatRefusesThePictureFailsTheReadWithItsReason) {
  const Bytes jpeg = filefix::MakeJpeg(Jpeg(64, 48, 3));
  const Bytes png = filefix::MakePng(Png(64, 48, 2, 8));
  for (const Bytes* bytes : {&jpeg, &png}) {
    kit::SourceHandle src = kit::OpenMemorySource(bytes->data(), bytes->size());
    // Refuses widths over 10, and both pictures are 64 wide.
    CollectRows rows(24, 10);
    const bool read = bytes == &png ? kit::ReadPngRows(src, 24, nullptr, &rows) : kit::ReadJpegRows(src, 24, &rows);
    EXPECT_FALSE(read);
    // The code set by the sink's refusal is the one the kit reports afterwards.
    EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoMemory);
    // No row reached the sink before Begin refused.
    EXPECT_TRUE(rows.pixels.empty());
    kit::CloseSource(src);
  }
}

}  // namespace
