/*
 * Turns, mirrors and flips raster pictures in caller-owned buffers. GetRotatedSize gives the
 * canvas a turn needs; RotateImage, FillRotatedBackground and Rotate1Bit each recompute it, refuse
 * any other canvas, and map every canvas pixel back into the source with the same inverse turn and
 * the same offset (the truncated minimum corner). RotateImage writes only canvas pixels whose
 * source position falls inside the picture. FillRotatedBackground paints exactly the others,
 * because SpansOfRow repeats the test RotateImage makes per pixel. Every entry point clears the
 * kit error on entry and reports failures through Fail.
 */
#include "imaging/kit/kit_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_geometry_simd.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_quantize.h"
#include "imaging/kit/kit_scratch.h"

namespace kit {

// Turns the four corners with the origin corner fixed at (0, 0) and takes their bounding box,
// rounded to whole pixels. Example: 4 x 2 at a quarter turn (c about 0, s = 1) gives xs {0, 0, -2,
// -2} and ys {0, 4, 0, 4}, so the canvas is 2 x 4 with minX = -2 and minY = 0.
bool GetRotatedSize(unsigned width, unsigned height, double angle, KitSize* size, double* minX, double* minY) {
  ClearKitError();
  if (!std::isfinite(angle)) return Fail(kErrBadArgument, "angle is not a number");
  const double c = std::cos(angle), s = std::sin(angle);
  const double w = width, h = height;
  const double xs[4] = {0.0, w * c, -h * s, w * c - h * s};
  const double ys[4] = {0.0, w * s, h * c, w * s + h * c};
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    x0 = std::min(x0, xs[i]);
    x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]);
    y1 = std::max(y1, ys[i]);
  }
  // Both spans are non-negative, so adding 0.5 and truncating rounds half up.
  const double cw = std::trunc(x1 - x0 + 0.5), ch = std::trunc(y1 - y0 + 0.5);
  const double limit = static_cast<double>(GetKitLimits().maxSide);
  // The negated comparisons also turn a NaN extent into the size error.
  if (!(cw <= limit) || !(ch <= limit)) return Fail(kErrTooLarge, "turned picture beyond the size limit");
  if (size) *size = KitSize{static_cast<int>(cw), static_cast<int>(ch)};
  if (minX) *minX = x0;
  if (minY) *minY = y0;
  return true;
}

namespace {

// The floor of a source coordinate, or -1 when it lies outside [0, size). A negative value
// within 1e-13 below a whole number counts as that number; below 0 only -0 qualifies.
inline std::int64_t SourceIndex(double v, unsigned size) {
  if (v >= 0.0) {
    if (v >= static_cast<double>(size)) return -1;
    return static_cast<std::int64_t>(v);
  }
  return v > -1e-13 ? 0 : -1;
}

// Weights of the taps at offsets -1, 0, +1 and +2 for a fraction d in [0, 1); they sum to 1 for
// every d, and at d = 0 they are 0, 1, 0, 0, so a position on a pixel centre reproduces that
// pixel.
void CubicWeights(double d, double w[4]) {
  w[0] = -d * (1 - d) * (1 - d);
  w[1] = 1 - 2 * d * d + d * d * d;
  w[2] = d * (1 + d - d * d);
  w[3] = -d * d * (1 - d);
}

// Repeats the edge pixels for taps outside [0, size); size must be at least 1.
inline unsigned Clamp(std::int64_t i, unsigned size) {
  return static_cast<unsigned>(i < 0 ? 0 : (i >= size ? size - 1 : i));
}

// Interpolates the 3 channels (of RGB or of palette colours) around source position
// (sx, sy), pixel centres at half-integers, edges repeated.
struct Sampler {
  const std::uint8_t* src;
  unsigned w, h;
  std::size_t rowBytes;
  int bpp;
  const std::uint8_t (*rgb)[3];  // palette colours for 1-byte pixels

  // A 3-byte pixel is read in place; a 1-byte pixel is an index into the 256-row colour table, so
  // every byte value has a row.
  const std::uint8_t* At(unsigned x, unsigned y) const {
    const std::uint8_t* p = src + y * rowBytes + static_cast<std::size_t>(x) * bpp;
    return bpp == 3 ? p : rgb[*p];
  }
  // Subtracting 0.5 puts pixel centres on whole numbers. Example: sx = 1.5 gives dx = 0 and
  // exactly pixel 1; sx = 0.2 gives x0 = -1 and dx = 0.7, and both taps clamp to column 0.
  void Bilinear(double sx, double sy, std::uint8_t out[3]) const {
    const double fx = sx - 0.5, fy = sy - 0.5;
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    const double dx = fx - x0, dy = fy - y0;
    const unsigned xa = Clamp(static_cast<std::int64_t>(x0), w), xb = Clamp(static_cast<std::int64_t>(x0) + 1, w);
    const unsigned ya = Clamp(static_cast<std::int64_t>(y0), h), yb = Clamp(static_cast<std::int64_t>(y0) + 1, h);
    const std::uint8_t *p00 = At(xa, ya), *p01 = At(xb, ya), *p10 = At(xa, yb), *p11 = At(xb, yb);
    for (int c = 0; c < 3; ++c) {
      // A convex blend of bytes never leaves 0..255, so adding 0.5 and casting rounds without
      // clamping.
      const double v = (p00[c] * (1 - dx) + p01[c] * dx) * (1 - dy) + (p10[c] * (1 - dx) + p11[c] * dx) * dy;
      out[c] = static_cast<std::uint8_t>(v + 0.5);
    }
  }
  void Bicubic(double sx, double sy, std::uint8_t out[3]) const {
    const double fx = sx - 0.5, fy = sy - 0.5;
    const double x0 = std::floor(fx), y0 = std::floor(fy);
    double wx[4], wy[4];
    CubicWeights(fx - x0, wx);
    CubicWeights(fy - y0, wy);
    double sum[3] = {0, 0, 0};
    for (int j = 0; j < 4; ++j) {
      const unsigned yy = Clamp(static_cast<std::int64_t>(y0) - 1 + j, h);
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t* p = At(Clamp(static_cast<std::int64_t>(x0) - 1 + i, w), yy);
        for (int c = 0; c < 3; ++c) sum[c] += wx[i] * wy[j] * p[c];
      }
    }
    // The negative outer weights can overshoot either way, so the sum is clamped to 0..255 after
    // rounding.
    for (int c = 0; c < 3; ++c) {
      const double v = sum[c] + 0.5;
      out[c] = v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<std::uint8_t>(v));
    }
  }
};

// The turn's mapping for canvas pixel (x, y), written as RotateImage computes it (x' cos a
// and x' sin a once per column, y' sin a and y' cos a once per row), so that every helper
// below finds exactly the values the turn itself uses.
struct TurnMapping {
  double c, s, offX, offY;
  unsigned w, h, cw;

  double ColumnCos(unsigned x) const { return (x + offX) * c; }
  double ColumnSin(unsigned x) const { return (x + offX) * s; }
  double SourceX(unsigned x, double ys) const { return ColumnCos(x) + ys; }
  double SourceY(unsigned x, double yc) const { return yc - ColumnSin(x); }
};

// Columns [from, to) of 0..n where ok(x) holds, for an ok that changes at most once along the
// row (false then true, or true then false), found by bisection.
template <typename Ok>
void OneSided(unsigned n, Ok ok, unsigned* from, unsigned* to) {
  // Needs n >= 1. When the two ends agree, the predicate does not change along the row, and the
  // whole row or none of it is taken.
  const bool first = ok(0u);
  if (first == ok(n - 1)) {
    *from = 0;
    *to = first ? n : 0;
    return;
  }
  unsigned lo = 0, hi = n - 1;  // ok(lo) == first, ok(hi) != first
  // Keeps ok(lo) == first and ok(hi) != first, so hi ends at the first column where the answer
  // changes. Example: n = 8 with ok false on 0..2 and true on 3..7 ends with hi = 3, giving [3,
  // 8).
  while (hi - lo > 1) {
    const unsigned mid = lo + (hi - lo) / 2;
    (ok(mid) == first ? lo : hi) = mid;
  }
  *from = first ? 0 : hi;
  *to = first ? hi : n;
}

// Along a canvas row both source coordinates move monotonically with x (a rounded product or
// sum never reverses the order of its operands), so every test below on one of them holds on
// one interval of the row, and several tests together on the intersection.
struct RowSpans {
  unsigned from = 0, to = 0;            // the pixels the turn takes from the picture
  unsigned innerFrom = 0, innerTo = 0;  // of those, the ones whose 4 x 4 taps need no clamping
};

// Intersects the running interval [lo, hi) with [a, b).
void Narrow(unsigned a, unsigned b, unsigned* lo, unsigned* hi) {
  if (a > *lo) *lo = a;
  if (b < *hi) *hi = b;
}

// Each bound test gives one interval and their intersection is the sampled span. The two
// comparisons are exactly the conditions under which SourceIndex returns an index, so the span
// holds the pixels the per-pixel loop would sample.
RowSpans SpansOfRow(const TurnMapping& m, double ys, double yc, bool inner) {
  RowSpans r;
  unsigned lo = 0, hi = m.cw, a, b;
  // SourceIndex(v, size) >= 0 exactly when v > -1e-13 and v < size.
  OneSided(
      m.cw, [&](unsigned x) { return m.SourceX(x, ys) > -1e-13; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return m.SourceX(x, ys) < static_cast<double>(m.w); }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return m.SourceY(x, yc) > -1e-13; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return m.SourceY(x, yc) < static_cast<double>(m.h); }, &a, &b);
  Narrow(a, b, &lo, &hi);
  // An empty intersection is reported as [0, 0), which callers treat as "nothing taken".
  r.from = lo < hi ? lo : 0;
  r.to = lo < hi ? hi : 0;
  if (!inner || r.from == r.to) return r;
  // Taps floor(v - 0.5) - 1 .. + 2 inside, and a 4-byte read of the last one inside its row.
  const double xHigh = static_cast<double>(m.w) - 4.0, yHigh = static_cast<double>(m.h) - 3.0;
  lo = r.from;
  hi = r.to;
  OneSided(
      m.cw, [&](unsigned x) { return std::floor(m.SourceX(x, ys) - 0.5) >= 1.0; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return std::floor(m.SourceX(x, ys) - 0.5) <= xHigh; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return std::floor(m.SourceY(x, yc) - 0.5) >= 1.0; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  OneSided(
      m.cw, [&](unsigned x) { return std::floor(m.SourceY(x, yc) - 0.5) <= yHigh; }, &a, &b);
  Narrow(a, b, &lo, &hi);
  // An empty inner span collapses to [from, from), so the second edge loop in RotateImage covers
  // the whole sampled span.
  r.innerFrom = lo < hi ? lo : r.from;
  r.innerTo = lo < hi ? hi : r.from;
  return r;
}

}  // namespace

// Each canvas pixel (x, y) samples the source at sx = (x + offX) c + (y + offY) s and sy = (y +
// offY) c - (x + offX) s. Canvas pixels whose position falls outside the picture are left as they
// were.
bool RotateImage(const std::uint8_t* src, unsigned width, unsigned height, int bytesPerPixel, std::size_t srcRowBytes,
                 std::uint8_t* canvas, std::size_t canvasRowBytes, unsigned canvasWidth, unsigned canvasHeight,
                 const PaletteEntry* palette, int paletteCount, double angle, int mode) {
  ClearKitError();
  if (!src || !canvas || width == 0 || height == 0 || canvasWidth == 0 || canvasHeight == 0)
    return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel != 1 && bytesPerPixel != 3) return Fail(kErrUnsupported, "unsupported pixel size");
  const int bpp = bytesPerPixel;
  if (srcRowBytes < static_cast<std::size_t>(width) * bpp ||
      canvasRowBytes < static_cast<std::size_t>(canvasWidth) * bpp)
    return Fail(kErrBadArgument, "row length shorter than the width");
  if (mode != kRotateNearest && mode != kRotateBilinear && mode != kRotateBicubic)
    return Fail(kErrUnsupported, "unknown turning mode");
  KitSize size;
  double minX = 0, minY = 0;
  if (!GetRotatedSize(width, height, angle, &size, &minX, &minY)) return false;
  // The canvas must be the one GetRotatedSize gives, or the mapping would write past it.
  if (static_cast<unsigned>(size.cx) != canvasWidth || static_cast<unsigned>(size.cy) != canvasHeight)
    return Fail(kErrBadArgument, "canvas size does not match the turned picture");

  std::uint8_t rgb[256][3] = {};
  ColorMatcher* matcher = nullptr;
  // Nearest copies palette indices unchanged and needs no palette. Blending works on the colours
  // instead and maps each result back to the nearest palette index through the matcher.
  if (bpp == 1 && mode != kRotateNearest) {
    if (!palette || paletteCount <= 0) return Fail(kErrNoPixels, "no palette");
    // Entries past 256 are ignored; indices with no entry keep the zeroed colour.
    for (int i = 0; i < paletteCount && i < 256; ++i) {
      rgb[i][0] = palette[i].red;
      rgb[i][1] = palette[i].green;
      rgb[i][2] = palette[i].blue;
    }
    matcher = CreateColorMatcher(palette, paletteCount);
    if (!matcher) return false;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  // minX and minY are never positive, so truncation rounds them toward zero; the other two turning
  // functions use the same offset.
  const double offX = std::trunc(minX), offY = std::trunc(minY);
  Scratch<double> xc, xsn;
  if (!xc.Allocate(canvasWidth) || !xsn.Allocate(canvasWidth)) {
    DestroyColorMatcher(matcher);
    return Fail(kErrNoMemory, "out of memory");
  }
  // The per-column products are computed once here and shared by every row. The vector path's
  // helpers compute them the same way.
  for (unsigned x = 0; x < canvasWidth; ++x) {
    const double xp = x + offX;
    xc[x] = xp * c;
    xsn[x] = xp * s;
  }
  const Sampler sampler{src, width, height, srcRowBytes, bpp, rgb};
  // This path creates no colour matcher, so it returns without destroying one.
  if (mode == kRotateBicubic && bpp == 3 && VectorKernelsOn()) {
    // Each row: the pixels whose taps all lie in the picture in one vector run, the few at
    // the picture's edges through the sampler; the pixels outside are not visited at all.
    const TurnMapping mapping{c, s, offX, offY, width, height, canvasWidth};
    for (unsigned y = 0; y < canvasHeight; ++y) {
      const double yp = y + offY;
      const double ys = yp * s, yc = yp * c;
      std::uint8_t* d = canvas + static_cast<std::size_t>(y) * canvasRowBytes;
      const RowSpans r = SpansOfRow(mapping, ys, yc, true);
      // Left-edge pixels whose taps would need clamping go through the scalar sampler, then the
      // unclamped run goes to the vector kernel, then the right-edge pixels.
      for (unsigned x = r.from; x < r.innerFrom; ++x) sampler.Bicubic(xc[x] + ys, yc - xsn[x], d + 3ull * x);
      simd::TurnBicubicSpan(src, srcRowBytes, xc.Get(), xsn.Get(), ys, yc, r.innerFrom, r.innerTo, d);
      for (unsigned x = r.innerTo; x < r.to; ++x) sampler.Bicubic(xc[x] + ys, yc - xsn[x], d + 3ull * x);
    }
    ClearKitError();
    return true;
  }
  for (unsigned y = 0; y < canvasHeight; ++y) {
    const double yp = y + offY;
    const double ys = yp * s, yc = yp * c;
    std::uint8_t* d = canvas + static_cast<std::size_t>(y) * canvasRowBytes;
    for (unsigned x = 0; x < canvasWidth; ++x) {
      const double sx = xc[x] + ys;
      const double sy = yc - xsn[x];
      const std::int64_t ix = SourceIndex(sx, width);
      if (ix < 0) continue;
      const std::int64_t iy = SourceIndex(sy, height);
      if (iy < 0) continue;
      std::uint8_t* out = d + static_cast<std::size_t>(x) * bpp;
      if (mode == kRotateNearest) {
        const std::uint8_t* p = src + static_cast<std::size_t>(iy) * srcRowBytes + static_cast<std::size_t>(ix) * bpp;
        out[0] = p[0];
        if (bpp == 3) {
          out[1] = p[1];
          out[2] = p[2];
        }
        continue;
      }
      std::uint8_t v[3];
      // Bicubic applies only to 3-byte pictures; palette pictures in bicubic mode are blended
      // bilinearly.
      if (mode == kRotateBicubic && bpp == 3)
        sampler.Bicubic(sx, sy, v);
      else
        sampler.Bilinear(sx, sy, v);
      if (bpp == 3) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
      } else {
        out[0] = static_cast<std::uint8_t>(FindNearestPaletteIndex(matcher, v[0], v[1], v[2]));
      }
    }
  }
  DestroyColorMatcher(matcher);
  ClearKitError();
  return true;
}

// Paints the canvas pixels the turn leaves untouched with `value`, whose low byte is red (or the
// index for 1-byte pixels), the next green and the next blue. The sampled pixels of each row form
// one interval, so every other pixel lies in the two runs on either side of it.
bool FillRotatedBackground(std::uint8_t* canvas, std::size_t canvasRowBytes, unsigned canvasWidth,
                           unsigned canvasHeight, int bytesPerPixel, unsigned width, unsigned height, double angle,
                           std::uint32_t value) {
  ClearKitError();
  if (!canvas || width == 0 || height == 0 || canvasWidth == 0 || canvasHeight == 0)
    return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel != 1 && bytesPerPixel != 3) return Fail(kErrUnsupported, "unsupported pixel size");
  const int bpp = bytesPerPixel;
  if (canvasRowBytes < static_cast<std::size_t>(canvasWidth) * bpp)
    return Fail(kErrBadArgument, "row length shorter than the width");
  KitSize size;
  double minX = 0, minY = 0;
  if (!GetRotatedSize(width, height, angle, &size, &minX, &minY)) return false;
  if (static_cast<unsigned>(size.cx) != canvasWidth || static_cast<unsigned>(size.cy) != canvasHeight)
    return Fail(kErrBadArgument, "canvas size does not match the turned picture");
  const double c = std::cos(angle), s = std::sin(angle);
  const TurnMapping mapping{c, s, std::trunc(minX), std::trunc(minY), width, height, canvasWidth};
  const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16)};
  auto fill = [&](std::uint8_t* row, unsigned from, unsigned to) {
    // With one byte per pixel, or when all three channels are equal, a single memset covers the
    // run.
    if (bpp == 1 || (rgb[0] == rgb[1] && rgb[1] == rgb[2])) {
      std::memset(row + static_cast<std::size_t>(from) * bpp, rgb[0], static_cast<std::size_t>(to - from) * bpp);
      return;
    }
    for (unsigned x = from; x < to; ++x) std::memcpy(row + 3ull * x, rgb, 3);
  };
  for (unsigned y = 0; y < canvasHeight; ++y) {
    const double yp = y + mapping.offY;
    const RowSpans r = SpansOfRow(mapping, yp * s, yp * c, false);
    std::uint8_t* row = canvas + static_cast<std::size_t>(y) * canvasRowBytes;
    // A row the picture never reaches is painted in full.
    if (r.from == r.to) {
      fill(row, 0, canvasWidth);
      continue;
    }
    fill(row, 0, r.from);
    fill(row, r.to, canvasWidth);
  }
  return true;
}

// Bits are packed most significant first in both buffers. Each canvas bit inside the picture takes
// the source bit at the floored position; canvas bits outside keep their old value.
bool Rotate1Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes, std::uint8_t* canvas,
                std::size_t canvasRowBytes, unsigned canvasWidth, unsigned canvasHeight, double angle,
                bool /*smoothing*/) {
  ClearKitError();
  if (!src || !canvas || width == 0 || height == 0 || canvasWidth == 0 || canvasHeight == 0)
    return Fail(kErrNoPixels, "no pixels");
  if (srcRowBytes < (static_cast<std::size_t>(width) + 7) / 8 ||
      canvasRowBytes < (static_cast<std::size_t>(canvasWidth) + 7) / 8)
    return Fail(kErrBadArgument, "row length shorter than the width");
  KitSize size;
  double minX = 0, minY = 0;
  if (!GetRotatedSize(width, height, angle, &size, &minX, &minY)) return false;
  if (static_cast<unsigned>(size.cx) != canvasWidth || static_cast<unsigned>(size.cy) != canvasHeight)
    return Fail(kErrBadArgument, "canvas size does not match the turned picture");
  const double c = std::cos(angle), s = std::sin(angle);
  const double offX = std::trunc(minX), offY = std::trunc(minY);
  for (unsigned y = 0; y < canvasHeight; ++y) {
    const double yp = y + offY;
    std::uint8_t* d = canvas + static_cast<std::size_t>(y) * canvasRowBytes;
    for (unsigned x = 0; x < canvasWidth; ++x) {
      const double xp = x + offX;
      // The same inverse turn as RotateImage, computed inline per pixel instead of from per-column
      // tables.
      const std::int64_t ix = SourceIndex(xp * c + yp * s, width);
      if (ix < 0) continue;
      const std::int64_t iy = SourceIndex(yp * c - xp * s, height);
      if (iy < 0) continue;
      const std::uint8_t* row = src + static_cast<std::size_t>(iy) * srcRowBytes;
      const int bit = (row[ix >> 3] >> (7 - (ix & 7))) & 1;
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
      // Sets or clears just this pixel's bit, so the neighbouring pixels in the byte are
      // preserved.
      d[x >> 3] = static_cast<std::uint8_t>(bit ? (d[x >> 3] | mask) : (d[x >> 3] & ~mask));
    }
  }
  return true;
}

// Swaps whole pixels of bpp bytes from both ends inward; the middle pixel of an odd width stays
// where it is. Row padding is not touched.
bool MirrorHorizontal(std::uint8_t* pixels, unsigned width, unsigned height, int bytesPerPixel, std::size_t rowBytes) {
  ClearKitError();
  if (!pixels || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  const int bpp = bytesPerPixel;
  if (rowBytes < static_cast<std::size_t>(width) * bpp) return Fail(kErrBadArgument, "row too short");
  for (unsigned y = 0; y < height; ++y) {
    std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* a = row;
    std::uint8_t* b = row + static_cast<std::size_t>(width - 1) * bpp;
    for (; a < b; a += bpp, b -= bpp) std::swap_ranges(a, a + bpp, b);
  }
  return true;
}

bool FlipVertical(std::uint8_t* pixels, std::size_t rowBytes, unsigned height) {
  ClearKitError();
  if (!pixels || rowBytes == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  // Swaps whole rows of rowBytes bytes, padding included, from the outside in; the middle row of
  // an odd height stays put.
  for (unsigned top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels + static_cast<std::size_t>(top) * rowBytes,
                     pixels + (static_cast<std::size_t>(top) + 1) * rowBytes,
                     pixels + static_cast<std::size_t>(bottom) * rowBytes);
  return true;
}

}  // namespace kit
