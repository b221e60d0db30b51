/*
 * Two measurements of a 24-bit or paletted picture. FindContentBounds locates the rectangle of
 * pixels that differ from a background colour. That colour is either given and bounded by four
 * edge scans, or taken from the corners and bounded by one scan of every pixel. ConvolveImage
 * writes a kernel's weighted sum, or the pixel minus that sum, into a separate RGB buffer, taking
 * the nearest edge pixel outside the picture. Both start by clearing the kit error and report
 * every refusal through Fail.
 */
#include "imaging/kit/kit_analysis.h"

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_scratch.h"

namespace kit {
namespace {

// Both bounds paths read and compare colours through this, so they share the depth handling and
// the tolerance rule.
struct BackgroundTest {
  const std::uint8_t* pixels;
  std::size_t rowBytes;
  int bits;
  const PaletteEntry* palette;
  int tolerance;

  // The caller keeps x and y inside the picture. An 8-bit pixel's byte indexes the 256-entry local
  // palette, so every index is covered.
  void ColourAt(unsigned x, unsigned y, int rgb[3]) const {
    const std::uint8_t* row = pixels + y * rowBytes;
    if (bits == 24) {
      rgb[0] = row[3 * x];
      rgb[1] = row[3 * x + 1];
      rgb[2] = row[3 * x + 2];
    } else {
      const PaletteEntry& e = palette[row[x]];
      rgb[0] = e.red;
      rgb[1] = e.green;
      rgb[2] = e.blue;
    }
  }
  // The tolerance is compared with the squared distance, not the distance. With tolerance 12, a
  // difference of (2, 2, 2) gives 12 and matches, while (2, 2, 3) gives 17 and does not.
  bool Matches(const int a[3], const int b[3]) const {
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) return true;
    if (tolerance == 0) return false;
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db <= tolerance;
  }
  bool IsContent(unsigned x, unsigned y, const int bg[3]) const {
    int c[3];
    ColourAt(x, y, c);
    return !Matches(c, bg);
  }
};

}  // namespace

bool FindContentBounds(const std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes,
                       int bitsPerPixel, const PaletteEntry* palette, int paletteCount, int tolerance,
                       ColorRef background, int flags, KitRect* rect) {
  ClearKitError();
  if (!pixels || !rect || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels or no rectangle");
  if (!(bitsPerPixel == 24 || (bitsPerPixel == 8 && palette && paletteCount > 0)))
    return Fail(kErrNoPixels, "24-bit or palette pictures only");
  // For 8 bits the row needs width bytes, for 24 bits 3 * width bytes.
  if (rowBytes < static_cast<std::size_t>(width) * (bitsPerPixel / 8)) return Fail(kErrBadArgument, "row too short");
  // An index past the given entries must not read past them: use a full local palette.
  PaletteEntry entries[256] = {};
  // At most 256 entries are copied; any index past paletteCount reads a zero entry.
  for (int i = 0; i < paletteCount && i < 256 && palette; ++i) entries[i] = palette[i];
  // A negative tolerance becomes 0, which allows exact matches only.
  const BackgroundTest test{pixels, rowBytes, bitsPerPixel, entries, tolerance < 0 ? 0 : tolerance};
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Only the given-background path uses this value; the corner path overwrites it before scanning.
  int bg[3] = {RedOf(background), GreenOf(background), BlueOf(background)};

  if (flags & kBoundsUseBackground) {
    auto rowHas = [&](int y, int x0, int x1) {
      for (int x = x0; x < x1; ++x)
        if (test.IsContent(static_cast<unsigned>(x), static_cast<unsigned>(y), bg)) return true;
      return false;
    };
    auto columnHas = [&](int x, int y0, int y1) {
      for (int y = y0; y < y1; ++y)
        if (test.IsContent(static_cast<unsigned>(x), static_cast<unsigned>(y), bg)) return true;
      return false;
    };
    // With no content anywhere, top stays h - 1.
    int top = h - 1;
    for (int y = 0; y < h; ++y)
      if (rowHas(y, 0, w)) {
        top = y;
        break;
      }
    // bottom takes each row's number before that row is tested. With h = 10 and content in rows 3
    // and 6, the loop goes 9, 8, 7, 6 and stops with bottom = 6.
    int bottom = h;
    for (int y = h - 1; y > top; --y) {
      bottom = y;
      if (rowHas(y, 0, w)) break;
    }
    // Columns are scanned over rows top .. bottom - 1 only, so with top = 3 and bottom = 6, row 6
    // is not looked at.
    int left = w - 1;
    for (int x = 0; x < w; ++x)
      if (columnHas(x, top, bottom)) {
        left = x;
        break;
      }
    int right = w;
    for (int x = w - 1; x > left; --x) {
      right = x;
      if (columnHas(x, top, bottom)) break;
    }
    *rect = KitRect{left, top, right, bottom};
    return true;
  }

  int corner[4][3];
  test.ColourAt(0, 0, corner[0]);
  test.ColourAt(width - 1, 0, corner[1]);
  test.ColourAt(0, height - 1, corner[2]);
  test.ColourAt(width - 1, height - 1, corner[3]);
  // The three booleans add to 0..3. For corners white, white, black, white the count is 2, so
  // white is the background.
  const int topLeftMatches =
      test.Matches(corner[0], corner[1]) + test.Matches(corner[0], corner[2]) + test.Matches(corner[0], corner[3]);
  const int* chosen = nullptr;
  if (topLeftMatches >= 2)
    chosen = corner[0];
  else if (test.Matches(corner[1], corner[2]) && test.Matches(corner[1], corner[3]))
    chosen = corner[1];
  // The whole picture is the rectangle reported alongside both failures below.
  const KitRect whole{0, 0, w - 1, h - 1};
  if (!chosen) {
    *rect = whole;
    return Fail(kErrNoPixels, "no background colour at the corners");
  }
  for (int c = 0; c < 3; ++c) bg[c] = chosen[c];
  // right stays -1 only when no pixel differs from the background, which is the test just below.
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (test.IsContent(static_cast<unsigned>(x), static_cast<unsigned>(y), bg)) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        // Rows go top to bottom, so the last row with content sets bottom.
        bottom = y;
      }
  if (right < 0) {
    *rect = whole;
    return Fail(kErrNoPixels, "no content");
  }
  *rect = KitRect{left, top, right, bottom};
  return true;
}

bool ConvolveImage(const std::uint8_t* src, unsigned width, unsigned height, int bytesPerPixel, std::size_t srcRowBytes,
                   std::uint8_t* dst, std::size_t dstRowBytes, const double* kernel, int kernelWidth, int kernelHeight,
                   double scale, unsigned flags) {
  ClearKitError();
  if (!src || !dst || !kernel || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel != 3) return Fail(kErrUnsupported, "RGB pixels only");
  // Odd sides give the window a centre pixel; 63 bounds the window size.
  if (kernelWidth <= 0 || kernelHeight <= 0 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0 || kernelWidth > 63 ||
      kernelHeight > 63)
    return Fail(kErrBadArgument, "kernel sides must be odd and small");
  if (srcRowBytes < 3ull * width || dstRowBytes < 3ull * width) return Fail(kErrBadArgument, "row too short");
  // Only identical pointers are caught. Writing in place would feed already-written pixels into
  // the windows of later ones.
  if (src == dst) return Fail(kErrBadArgument, "source and destination must differ");
  // A 5 x 3 kernel gives rx = 2 and ry = 1.
  const int rx = kernelWidth / 2, ry = kernelHeight / 2;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  Scratch<std::size_t> colOffset;  // clamped byte offset of every column from -rx to w + rx
  if (!colOffset.Allocate(static_cast<std::uint64_t>(w) + 2 * rx)) return false;
  // With w = 4 and rx = 2, columns -2..5 map to 0, 0, 0, 1, 2, 3, 3, 3, which are byte offsets 0,
  // 0, 0, 3, 6, 9, 9, 9.
  for (int x = -rx; x < w + rx; ++x)
    colOffset[static_cast<std::size_t>(x + rx)] = 3u * static_cast<std::size_t>(x < 0 ? 0 : (x >= w ? w - 1 : x));
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    for (int x = 0; x < w; ++x) {
      double sum[3] = {0, 0, 0};
      for (int j = 0; j < kernelHeight; ++j) {
        // Rows outside the picture take the nearest edge row, as the columns do.
        const int yy = y - ry + j < 0 ? 0 : (y - ry + j >= h ? h - 1 : y - ry + j);
        const std::uint8_t* row = src + static_cast<std::size_t>(yy) * srcRowBytes;
        const double* k = kernel + static_cast<std::size_t>(j) * kernelWidth;
        for (int i = 0; i < kernelWidth; ++i) {
          // Index x + i is column x - rx + i shifted by rx, so the table needs no clamping here.
          const std::uint8_t* p = row + colOffset[static_cast<std::size_t>(x + i)];
          sum[0] += k[i] * p[0];
          sum[1] += k[i] * p[1];
          sum[2] += k[i] * p[2];
        }
      }
      const std::uint8_t* own = src + static_cast<std::size_t>(y) * srcRowBytes + 3u * static_cast<std::size_t>(x);
      for (int c = 0; c < 3; ++c) {
        // Flag bit c selects byte c of the pixel: red is byte 0.
        if (!(flags & (1u << c))) continue;
        double v = sum[c] * scale;
        // Subtracting: with own 200, a product of 50 gives 150, and 250 gives -50, which ends at
        // 0.
        if (!(flags & kConvolveStore)) v = own[c] - v;
        // Truncation toward zero, then clamping: every negative value ends at 0.
        d[3 * x + c] = static_cast<std::uint8_t>(!(v > 0) ? 0 : (v >= 255 ? 255 : static_cast<int>(v)));
      }
    }
  }
  return true;
}

}  // namespace kit
