// Frames from a device into one image, and the image into a packed DIB the kit reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/raster_image.h"
#include "scanning/DibImage.h"
#include "scanning/sane/Dib.h"
#include "scanning/sane/FrameAssembler.h"

namespace {

using scanning::FrameAssembler;
using scanning::FrameParams;
using scanning::PixelKind;
using scanning::ScanImage;
using scanning::ScanStatus;

// Builds the FrameParams that BeginFrame checks; lastFrame defaults to true, so a single call
// describes a whole one-frame scan, and the separate-colour tests pass false for every frame but
// the final one.
FrameParams Frame(int format, int ppl, int lines, int depth, int bpl, bool last = true) {
  FrameParams p;
  p.format = format;
  p.pixelsPerLine = ppl;
  p.lines = lines;
  p.depth = depth;
  p.bytesPerLine = bpl;
  p.lastFrame = last;
  return p;
}

// Feeds `data` in chunks of `chunk` bytes, which do not follow line boundaries.
ScanStatus FeedFrame(FrameAssembler& a, const FrameParams& p, const std::vector<std::uint8_t>& data,
                     std::size_t chunk = 5) {
  // Returns the first status that is not Ok, whether it comes from BeginFrame, any Feed or
  // EndFrame, so a test sees where a frame was refused rather than only a later failure.
  auto r = a.BeginFrame(p);
  if (r.status != ScanStatus::Ok) return r.status;
  for (std::size_t i = 0; i < data.size(); i += chunk) {
    // The min trims the last chunk: 7 bytes at chunk 5 are sent as 5 then 2.
    r = a.Feed(data.data() + i, std::min(chunk, data.size() - i));
    if (r.status != ScanStatus::Ok) return r.status;
  }
  return a.EndFrame().status;
}

// Worked 1-bit case: 0xA0 is 10100000 and 0x40 is 01000000, so the ten pixels read
// 1,0,1,0,0,0,0,0,0,1 and come out as 0,255,0,255,…,0; the last six bits of 0x40 are line padding
// and are dropped.
TEST(FrameAssembler, GreyDepthsAndPaddedLines) {
  struct Case {
    const char* name;
    FrameParams p;
    std::vector<std::uint8_t> bytes;
    PixelKind want;
    std::vector<std::uint8_t> expect;
  } cases[] = {
      // 3 x 2 grey at 8 bits, lines padded to 4 bytes.
      {"grey 8 padded",
       Frame(scanning::kFrameGray, 3, 2, 8, 4),
       {1, 2, 3, 99, 4, 5, 6, 99},
       PixelKind::Gray,
       {1, 2, 3, 4, 5, 6}},
      // 16 bits in host order: the high byte counts.
      {"grey 16", Frame(scanning::kFrameGray, 2, 1, 16, 4), {0x34, 0x12, 0xFF, 0xAB}, PixelKind::Gray, {0x12, 0xAB}},
      // 1 bit, MSB first, 1 = black.
      {"grey 1 to bw",
       Frame(scanning::kFrameGray, 10, 1, 1, 2),
       {0xA0, 0x40},
       PixelKind::Bw,
       {0, 255, 0, 255, 255, 255, 255, 255, 255, 0}},
      // 8-bit grey asked as black and white: threshold 128.
      {"grey 8 to bw", Frame(scanning::kFrameGray, 3, 1, 8, 3), {127, 128, 200}, PixelKind::Bw, {0, 255, 255}},
      // Grey asked as colour: replicated.
      {"grey to rgb", Frame(scanning::kFrameGray, 2, 1, 8, 2), {10, 20}, PixelKind::Rgb, {10, 10, 10, 20, 20, 20}},
      // Colour asked as grey: luminance 299/587/114.
      {"rgb to grey", Frame(scanning::kFrameRgb, 2, 1, 8, 6), {255, 0, 0, 0, 0, 255}, PixelKind::Gray, {76, 29}},
      {"rgb 16", Frame(scanning::kFrameRgb, 1, 1, 16, 6), {0, 1, 0, 2, 0, 3}, PixelKind::Rgb, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Chunk 1 splits every pixel, chunk 3 cuts lines and 16-bit samples mid-way, and chunk 1000
    // delivers a frame in one call, so each case must give the same pixels however the bytes
    // arrive.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      FrameAssembler a(c.want);
      ASSERT_EQ(FeedFrame(a, c.p, c.bytes, chunk), ScanStatus::Ok);
      ASSERT_TRUE(a.Complete());
      ScanImage img;
      ASSERT_EQ(a.Finish(img).status, ScanStatus::Ok);
      // For the rgb-to-grey case, pure red gives 255*299/1000 = 76.2 and pure blue gives
      // 255*114/1000 = 29.07, so the expected values show the result is truncated, not rounded.
      EXPECT_EQ(img.pixels, c.expect);
      EXPECT_EQ(img.width, static_cast<std::uint32_t>(c.p.pixelsPerLine));
    }
  }
}

TEST(FrameAssembler, SeparateColourFramesInAnyOrder) {
  const std::vector<std::uint8_t> red = {10, 11}, green = {20, 21}, blue = {30, 31};
  for (auto order : {std::vector<int>{scanning::kFrameRed, scanning::kFrameGreen, scanning::kFrameBlue},
                     std::vector<int>{scanning::kFrameBlue, scanning::kFrameGreen, scanning::kFrameRed}}) {
    FrameAssembler a(PixelKind::Rgb);
    for (std::size_t i = 0; i < 3; ++i) {
      const int f = order[i];
      // Each channel frame carries its own two bytes, so a wrong placement shows up as a swapped
      // value in the result.
      const auto& bytes = f == scanning::kFrameRed ? red : f == scanning::kFrameGreen ? green : blue;
      // Only the third frame sets lastFrame; the first two must be held until the set is whole.
      ASSERT_EQ(FeedFrame(a, Frame(f, 2, 1, 8, 2, i == 2), bytes), ScanStatus::Ok);
    }
    ScanImage img;
    ASSERT_EQ(a.Finish(img).status, ScanStatus::Ok);
    // Pixels come out interleaved R,G,B per pixel whatever order the frames arrived in.
    EXPECT_EQ(img.pixels, (std::vector<std::uint8_t>{10, 20, 30, 11, 21, 31}));
  }
}

// A lines value of -1 means the height is not known ahead of time. Seven bytes at 3 per line give
// two whole lines, and the spare byte is dropped instead of forming a partial row.
TEST(FrameAssembler, UnknownHeightKeepsWholeLines) {
  FrameAssembler a(PixelKind::Gray);
  // Two whole lines of 3 and a partial third.
  ASSERT_EQ(FeedFrame(a, Frame(scanning::kFrameGray, 3, -1, 8, 3), {1, 2, 3, 4, 5, 6, 7}), ScanStatus::Ok);
  ScanImage img;
  ASSERT_EQ(a.Finish(img).status, ScanStatus::Ok);
  EXPECT_EQ(img.height, 2u);
  EXPECT_EQ(img.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(FrameAssembler, RefusesWhatDoesNotAddUp) {
  struct Case {
    const char* name;
    std::vector<FrameParams> frames;
    std::vector<std::vector<std::uint8_t>> data;
    ScanStatus status;
  } cases[] = {
      {"short frame", {Frame(scanning::kFrameGray, 2, 2, 8, 2)}, {{1, 2, 3}}, ScanStatus::DeviceError},
      {"long frame", {Frame(scanning::kFrameGray, 2, 1, 8, 2)}, {{1, 2, 3, 4}}, ScanStatus::DeviceError},
      {"trailing bytes", {Frame(scanning::kFrameGray, 2, 1, 8, 2)}, {{1, 2, 3}}, ScanStatus::DeviceError},
      {"line shorter than its pixels", {Frame(scanning::kFrameRgb, 2, 1, 8, 5)}, {{}}, ScanStatus::DeviceError},
      {"zero width", {Frame(scanning::kFrameGray, 0, 1, 8, 1)}, {{}}, ScanStatus::DeviceError},
      {"zero lines", {Frame(scanning::kFrameGray, 1, 0, 8, 1)}, {{}}, ScanStatus::DeviceError},
      {"odd depth", {Frame(scanning::kFrameGray, 1, 1, 4, 1)}, {{}}, ScanStatus::DeviceError},
      {"1-bit colour", {Frame(scanning::kFrameRgb, 8, 1, 1, 3)}, {{}}, ScanStatus::DeviceError},
      {"unknown format", {Frame(9, 1, 1, 8, 1)}, {{}}, ScanStatus::DeviceError},
      {"no lines at unknown height", {Frame(scanning::kFrameGray, 4, -1, 8, 4)}, {{1, 2}}, ScanStatus::DeviceError},
      {"too large", {Frame(scanning::kFrameRgb, 60000, 60000, 8, 180000)}, {{}}, ScanStatus::TooLarge},
      {"huge line", {Frame(scanning::kFrameGray, 1, 1, 8, 0x7FFFFFFF)}, {{}}, ScanStatus::TooLarge},
      {"mismatched colour frames",
       {Frame(scanning::kFrameRed, 2, 1, 8, 2, false), Frame(scanning::kFrameGreen, 3, 1, 8, 3, false)},
       {{1, 2}, {1, 2, 3}},
       ScanStatus::DeviceError},
      {"repeated colour",
       {Frame(scanning::kFrameRed, 1, 1, 8, 1, false), Frame(scanning::kFrameRed, 1, 1, 8, 1, false)},
       {{1}, {1}},
       ScanStatus::DeviceError},
      {"missing colour",
       {Frame(scanning::kFrameRed, 1, 1, 8, 1, false), Frame(scanning::kFrameGreen, 1, 1, 8, 1, true)},
       {{1}, {1}},
       ScanStatus::DeviceError},
      {"grey after colour",
       {Frame(scanning::kFrameRed, 1, 1, 8, 1, false), Frame(scanning::kFrameGray, 1, 1, 8, 1, true)},
       {{1}, {1}},
       ScanStatus::DeviceError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case asks for Rgb, so the colour-frame cases reach the checks on matching sizes,
    // repeated channels and missing channels.
    FrameAssembler a(PixelKind::Rgb);
    ScanStatus status = ScanStatus::Ok;
    // Stops at the first failing frame, so later frames in a case are fed only while everything
    // before them was accepted.
    for (std::size_t i = 0; i < c.frames.size() && status == ScanStatus::Ok; ++i)
      status = FeedFrame(a, c.frames[i], c.data[i]);
    EXPECT_EQ(status, c.status);
    ScanImage img;
    // After any refusal, Finish must not succeed, and it must leave the image's pixel buffer empty
    // instead of half filled.
    EXPECT_NE(a.Finish(img).status, ScanStatus::Ok);
    EXPECT_TRUE(img.pixels.empty());
  }
}

// The second constructor argument caps the image size in bytes. With 4-byte lines the first two
// lines make 8 bytes, and a third would make 12, over the cap of 10.
TEST(FrameAssembler, CapAppliesToGrowingImagesToo) {
  FrameAssembler a(PixelKind::Gray, 10);  // ten bytes at most
  ASSERT_EQ(a.BeginFrame(Frame(scanning::kFrameGray, 4, -1, 8, 4)).status, ScanStatus::Ok);
  const std::uint8_t line[4] = {1, 2, 3, 4};
  EXPECT_EQ(a.Feed(line, 4).status, ScanStatus::Ok);
  EXPECT_EQ(a.Feed(line, 4).status, ScanStatus::Ok);
  // The cap is checked while data is fed, because an unknown height gives no total that BeginFrame
  // could check at the start.
  EXPECT_EQ(a.Feed(line, 4).status, ScanStatus::TooLarge);
}

ScanImage Image(PixelKind kind, std::uint32_t w, std::uint32_t h) {
  ScanImage img;
  img.kind = kind;
  img.width = w;
  img.height = h;
  img.xDpi = img.yDpi = 300;
  img.pixels.resize(static_cast<std::size_t>(w) * h * img.Channels());
  for (std::size_t i = 0; i < img.pixels.size(); ++i)
    img.pixels[i] = kind == PixelKind::Bw ? ((i * 7) % 3 ? 255 : 0) : static_cast<std::uint8_t>(i * 37 + 11);
  return img;
}

std::uint32_t Le32(const std::uint8_t* p) {
  // p[3] is cast before the shift, because shifting an int holding 128 or more left by 24 would
  // overflow the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The offsets read below are the BITMAPINFOHEADER fields: size, width, height, image size,
// horizontal resolution and colours used.
TEST(Dib, LayoutPaletteAndRoundTripThroughTheKit) {
  for (PixelKind kind : {PixelKind::Rgb, PixelKind::Gray, PixelKind::Bw}) {
    for (std::uint32_t w = 1; w <= 5; ++w) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " width " << w);
      const ScanImage src = Image(kind, w, 3);
      std::size_t size = 0;
      void* block = scanning::BuildDib(src, &size);
      ASSERT_NE(block, nullptr);
      const auto* dib = static_cast<const std::uint8_t*>(block);
      const unsigned bits = kind == PixelKind::Rgb ? 24 : kind == PixelKind::Gray ? 8 : 1;
      const unsigned entries = kind == PixelKind::Rgb ? 0 : kind == PixelKind::Gray ? 256 : 2;
      // Rows are padded to 4 bytes. For example, RGB at width 5 gives (120+31)/32*4 = 16, and
      // 1-bit at width 3 gives (3+31)/32*4 = 4.
      const std::size_t stride = (w * bits + 31) / 32 * 4;
      EXPECT_EQ(Le32(dib), 40u);
      EXPECT_EQ(Le32(dib + 4), w);
      EXPECT_EQ(Le32(dib + 8), 3u);  // positive: bottom row first
      EXPECT_EQ(Le32(dib + 20), stride * 3);
      // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, stored as 11811.
      EXPECT_EQ(Le32(dib + 24), 11811u);  // 300 dpi in pixels per metre
      EXPECT_EQ(Le32(dib + 32), entries);
      // The palette holds 4 bytes per entry and comes between the 40-byte header and the rows.
      EXPECT_EQ(size, 40 + 4 * entries + stride * 3);
      CRasterImage img;
      ASSERT_EQ(scanning::ImageFromDib(dib, size, img), 0);
      ASSERT_EQ(img.m_width, w);
      ASSERT_EQ(img.m_height, 3u);
      for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
          const std::uint32_t px = img.GetPixel24(x, y);
          const std::uint8_t* s = src.pixels.data() + (static_cast<std::size_t>(y) * w + x) * src.Channels();
          // GetPixel24 returns channel 0 in the low byte. Grey and black-and-white pixels are
          // expected with the same value in all three bytes, so 0x80 becomes 0x808080.
          const std::uint32_t want = kind == PixelKind::Rgb ? (s[0] | (s[1] << 8) | (s[2] << 16)) : (s[0] * 0x010101u);
          EXPECT_EQ(px, want) << x << "," << y;
        }
      // A block missing its last row's pixels is refused, never read past.
      CRasterImage cut;
      // Taking one stride off the size removes exactly the last row's bytes.
      EXPECT_NE(scanning::ImageFromDib(dib, size - stride, cut), 0);
      EXPECT_FALSE(cut.IsValid());
      // BuildDib's block is released with free, and this test returns it the same way.
      std::free(block);
    }
  }
}

TEST(Dib, RefusesImagesItCannotDescribe) {
  ScanImage empty;
  // An image with no pixels has no header that can describe it, so no block is made.
  EXPECT_EQ(scanning::BuildDib(empty), nullptr);
  ScanImage wrong = Image(PixelKind::Rgb, 4, 4);
  wrong.pixels.pop_back();  // the pixels do not match the size
  EXPECT_EQ(scanning::BuildDib(wrong), nullptr);
  CRasterImage img;
  // A null handle must fail rather than be dereferenced.
  EXPECT_NE(scanning::ImageFromDibHandle(nullptr, img), 0);
  std::uint8_t notADib[64] = {12, 0, 0, 0};  // an old 12-byte header
  EXPECT_NE(scanning::ImageFromDib(notADib, sizeof notADib, img), 0);
}

}  // namespace
