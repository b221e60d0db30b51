// Resampling of RGB (or any byte-per-channel) pictures: bicubic, bilinear, nearest and
// the filtered kernels.
#include "imaging/kit/kit_resample.h"

#include <cmath>
#include <cstring>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_halve.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample_internal.h"
#include "imaging/kit/kit_resample_simd.h"

namespace kit {
namespace {

std::uint8_t ClampByte(double v) {
  // Truncation toward zero, then clamping: a negative sum ends at 0 either way.
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(v));
}

// Keys' cubic weights for a = -1 at fractional offset d, for taps floor-1 .. floor+2.
void CubicWeights(double d, double w[4]) {
  w[0] = -d * (1 - d) * (1 - d);
  w[1] = 1 - 2 * d * d + d * d * d;
  w[2] = d * (1 + d - d * d);
  w[3] = -d * d * (1 - d);
}

int ClampIndex(std::int64_t i, unsigned size) { return static_cast<int>(i < 0 ? 0 : (i >= size ? size - 1 : i)); }

// Bilinear placement of output coordinate i (of d) on the source (of s): the two source
// pixels and the second one's weight in 1/256.
void PlaceLinear(unsigned i, unsigned s, unsigned d, unsigned* i0, unsigned* i1, std::uint32_t* f) {
  double pos = (i + 0.5) * static_cast<double>(s) / d - 0.5;
  if (pos < 0) pos = 0;
  if (pos > s - 1) pos = s - 1;
  *i0 = static_cast<unsigned>(pos);
  *i1 = *i0 + 1 < s ? *i0 + 1 : *i0;
  *f = static_cast<std::uint32_t>((pos - *i0) * 256.0 + 0.5);
}

// The vector form of the bilinear resize of RGB pictures. The result is one integer
// expression per channel, (sum over the four pixels of p * wx * wy + 32768) >> 16, so the
// rows may be blended first and the columns after, whichever does less: shrinking in height
// blends the two source rows of each output row (contiguous bytes) and then gathers pixels
// once per output row; otherwise each source row is blended across once and kept for the
// output rows that need it. Where the second pixel is the first again (the right and bottom
// edges) its weight is 0, so reading the pixel after it changes nothing.
bool VectorBilinear(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                    unsigned dw, unsigned dh, std::size_t dstRowBytes) {
  Scratch<std::uint32_t> at;
  Scratch<std::uint16_t> fx;
  if (!at.Allocate(dw) || !fx.Allocate(dw)) return false;
  for (unsigned x = 0; x < dw; ++x) {
    unsigned a, b;
    std::uint32_t f;
    PlaceLinear(x, sw, dw, &a, &b, &f);
    at[x] = 3 * a;
    fx[x] = static_cast<std::uint16_t>(f);
  }
  const std::size_t n = 3ull * sw, outBytes = 3ull * dw;
  if (dh < sh) {
    Scratch<std::uint16_t> blended;
    Scratch<std::uint8_t> out;
    if (!blended.Allocate(n + 8) || !out.Allocate(outBytes + 1)) return false;
    for (int k = 0; k < 8; ++k) blended[n + k] = 0;
    for (unsigned y = 0; y < dh; ++y) {
      unsigned ya, yb;
      std::uint32_t fy;
      PlaceLinear(y, sh, dh, &ya, &yb, &fy);
      simd::BlendRowsU8(src + ya * srcRowBytes, src + yb * srcRowBytes, n, fy, blended.Get());
      simd::BlendPixelsU16(blended.Get(), at.Get(), fx.Get(), dw, out.Get());
      std::memcpy(dst + y * dstRowBytes, out.Get(), outBytes);
    }
    return true;
  }
  // Pixels whose 8-byte read stays inside the row take the vector step; at[] only grows.
  unsigned safe = dw;
  while (safe > 0 && at[safe - 1] + 8 > n) --safe;
  Scratch<std::uint16_t> rows;
  const std::size_t stride = outBytes + 1;
  if (!rows.Allocate(2 * stride)) return false;
  std::int64_t slotRow[2] = {-1, -1};
  auto blendRow = [&](unsigned r) -> const std::uint16_t* {
    std::uint16_t* out = rows.Get() + (r & 1) * stride;
    if (slotRow[r & 1] == r) return out;
    slotRow[r & 1] = r;
    const std::uint8_t* s = src + r * srcRowBytes;
    simd::BlendPixelsU8(s, at.Get(), fx.Get(), safe, out);
    for (unsigned x = safe; x < dw; ++x) {
      const std::uint32_t f = fx[x];
      const std::uint8_t* a = s + at[x];
      const std::uint8_t* b = at[x] + 3 < n ? a + 3 : a;
      for (int c = 0; c < 3; ++c) out[3ull * x + c] = static_cast<std::uint16_t>(a[c] * (256 - f) + b[c] * f);
    }
    return out;
  };
  for (unsigned y = 0; y < dh; ++y) {
    unsigned ya, yb;
    std::uint32_t fy;
    PlaceLinear(y, sh, dh, &ya, &yb, &fy);
    const std::uint16_t* top = blendRow(ya);
    const std::uint16_t* bottom = blendRow(yb);
    simd::BlendRowsU16(top, bottom, outBytes, fy, dst + y * dstRowBytes);
  }
  return true;
}

}  // namespace

bool ResizeBicubic(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                   unsigned dw, unsigned dh, std::size_t dstRowBytes, int bytesPerPixel) {
  ClearKitError();
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, bytesPerPixel * 8)) return false;
  const int bpp = bytesPerPixel;
  const std::size_t n = static_cast<std::size_t>(dw) * bpp;
  // The vector form does three channels a pixel in one register, reading and writing one
  // double past them (the buffers below have room for it).
  const bool vector = bpp == 3 && VectorKernelsOn();
  // Per output column: the four source byte offsets and their weights.
  Scratch<std::size_t> xOffset;
  Scratch<double> xWeight;
  // Four horizontally filtered source rows; row r lives in slot r % 4, which keeps the
  // four consecutive rows one output row needs apart.
  Scratch<double> rows;
  const std::size_t stride = n + 1;
  if (!xOffset.Allocate(4ull * dw) || !xWeight.Allocate(4ull * dw) || !rows.Allocate(4ull * stride)) return false;
  const double scaleX = static_cast<double>(sw) / static_cast<double>(dw);
  const double scaleY = static_cast<double>(sh) / static_cast<double>(dh);
  for (unsigned x = 0; x < dw; ++x) {
    const double pos = x * scaleX;
    const std::int64_t f = static_cast<std::int64_t>(pos);
    CubicWeights(pos - static_cast<double>(f), &xWeight[4ull * x]);
    for (int t = 0; t < 4; ++t) xOffset[4ull * x + t] = static_cast<std::size_t>(ClampIndex(f - 1 + t, sw)) * bpp;
  }
  Scratch<double> line;  // one source row as doubles, so each pixel is converted once
  const std::size_t lineSize = static_cast<std::size_t>(sw) * bpp;
  if (!line.Allocate(lineSize + 1)) return false;
  line[lineSize] = 0.0;
  std::int64_t slotRow[4] = {-1, -1, -1, -1};
  auto filterRow = [&](int r) -> const double* {
    double* out = rows.Get() + static_cast<std::size_t>(r & 3) * stride;
    if (slotRow[r & 3] == r) return out;
    slotRow[r & 3] = r;
    const std::uint8_t* s = src + static_cast<std::size_t>(r) * srcRowBytes;
    double* l = line.Get();
    for (std::size_t k = 0; k < lineSize; ++k) l[k] = s[k];
    const std::size_t* off = xOffset.Get();
    const double* w = xWeight.Get();
    if (vector) {
      simd::CubicPixels(l, off, w, dw, out);
    } else if (bpp == 3) {
      for (unsigned x = 0; x < dw; ++x, off += 4, w += 4, out += 3) {
        const double *p0 = l + off[0], *p1 = l + off[1], *p2 = l + off[2], *p3 = l + off[3];
        out[0] = w[0] * p0[0] + w[1] * p1[0] + w[2] * p2[0] + w[3] * p3[0];
        out[1] = w[0] * p0[1] + w[1] * p1[1] + w[2] * p2[1] + w[3] * p3[1];
        out[2] = w[0] * p0[2] + w[1] * p1[2] + w[2] * p2[2] + w[3] * p3[2];
      }
    } else {
      for (unsigned x = 0; x < dw; ++x, off += 4, w += 4, out += bpp) {
        const double *p0 = l + off[0], *p1 = l + off[1], *p2 = l + off[2], *p3 = l + off[3];
        for (int c = 0; c < bpp; ++c) out[c] = w[0] * p0[c] + w[1] * p1[c] + w[2] * p2[c] + w[3] * p3[c];
      }
    }
    return rows.Get() + static_cast<std::size_t>(r & 3) * stride;
  };
  for (unsigned y = 0; y < dh; ++y) {
    const double pos = y * scaleY;
    const std::int64_t f = static_cast<std::int64_t>(pos);
    double wy[4];
    CubicWeights(pos - static_cast<double>(f), wy);
    const double* r[4];
    for (int t = 0; t < 4; ++t) r[t] = filterRow(ClampIndex(f - 1 + t, sh));
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    if (vector) {
      simd::CubicRows(r, wy, n, d);
      continue;
    }
    // Clamping before the truncation gives the same byte as truncating first, and lets the
    // loop run on vector registers (no branches).
    const double w0 = wy[0], w1 = wy[1], w2 = wy[2], w3 = wy[3];
    const double *r0 = r[0], *r1 = r[1], *r2 = r[2], *r3 = r[3];
    for (std::size_t k = 0; k < n; ++k) {
      double v = w0 * r0[k] + w1 * r1[k] + w2 * r2[k] + w3 * r3[k] + 0.5;
      v = v > 0.0 ? v : 0.0;
      v = v < 255.0 ? v : 255.0;
      d[k] = static_cast<std::uint8_t>(static_cast<int>(v));
    }
  }
  return true;
}

bool ResizeBilinear(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                    unsigned dw, unsigned dh, std::size_t dstRowBytes, int bytesPerPixel) {
  ClearKitError();
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, bytesPerPixel * 8)) return false;
  const int bpp = bytesPerPixel;
  if (bpp == 3 && sw == 2ull * dw && sh == 2ull * dh) {
    // At an exact half every weight is 128/256 on a whole 2 x 2 block, and
    // (128 * 128 * sum + 32768) >> 16 is (sum + 2) >> 2: the halving rows give it.
    for (unsigned y = 0; y < dh; ++y) {
      const std::uint8_t* a = src + 2ull * y * srcRowBytes;
      HalveRgbRow(a, a + srcRowBytes, dw, dst + y * dstRowBytes);
    }
    return true;
  }
  if (bpp == 3 && VectorKernelsOn()) return VectorBilinear(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes);
  Scratch<std::size_t> x0, x1;
  Scratch<std::uint32_t> fx;
  if (!x0.Allocate(dw) || !x1.Allocate(dw) || !fx.Allocate(dw)) return false;
  for (unsigned x = 0; x < dw; ++x) {
    unsigned a, b;
    PlaceLinear(x, sw, dw, &a, &b, &fx[x]);
    x0[x] = static_cast<std::size_t>(a) * bpp;
    x1[x] = static_cast<std::size_t>(b) * bpp;
  }
  // Rows interpolated horizontally once each (weights in 1/256, so a value fits 16 bits);
  // source row r lives in slot r % 2, which keeps the two rows an output row needs apart.
  const std::size_t n = static_cast<std::size_t>(dw) * bpp;
  Scratch<std::uint16_t> rows;
  if (!rows.Allocate(2ull * n)) return false;
  std::int64_t slotRow[2] = {-1, -1};
  auto filterRow = [&](unsigned r) -> const std::uint16_t* {
    std::uint16_t* out = rows.Get() + (r & 1) * n;
    if (slotRow[r & 1] == r) return out;
    slotRow[r & 1] = r;
    const std::uint8_t* s = src + static_cast<std::size_t>(r) * srcRowBytes;
    for (unsigned x = 0; x < dw; ++x) {
      const std::uint32_t f = fx[x];
      const std::uint8_t* a = s + x0[x];
      const std::uint8_t* b = s + x1[x];
      for (int c = 0; c < bpp; ++c)
        out[static_cast<std::size_t>(x) * bpp + c] = static_cast<std::uint16_t>(a[c] * (256 - f) + b[c] * f);
    }
    return out;
  };
  for (unsigned y = 0; y < dh; ++y) {
    unsigned ya, yb;
    std::uint32_t fy;
    PlaceLinear(y, sh, dh, &ya, &yb, &fy);
    const std::uint16_t* top = filterRow(ya);
    const std::uint16_t* bottom = filterRow(yb);
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    const std::uint32_t wTop = 256 - fy;
    for (std::size_t k = 0; k < n; ++k)
      d[k] = static_cast<std::uint8_t>((top[k] * wTop + bottom[k] * fy + 32768) >> 16);
  }
  return true;
}

bool ResizeNearest(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                   unsigned dw, unsigned dh, std::size_t dstRowBytes, int bytesPerPixel) {
  ClearKitError();
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, bytesPerPixel * 8)) return false;
  const int bpp = bytesPerPixel;
  Scratch<std::size_t> xs;
  if (!xs.Allocate(dw)) return false;
  for (unsigned x = 0; x < dw; ++x) xs[x] = static_cast<std::size_t>((2ull * x + 1) * sw / (2ull * dw)) * bpp;
  for (unsigned y = 0; y < dh; ++y) {
    const std::size_t sy = static_cast<std::size_t>((2ull * y + 1) * sh / (2ull * dh));
    const std::uint8_t* s = src + sy * srcRowBytes;
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    for (unsigned x = 0; x < dw; ++x, d += bpp)
      for (int c = 0; c < bpp; ++c) d[c] = s[xs[x] + c];
  }
  return true;
}

namespace {

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = 3.14159265358979323846 * x;
  return std::sin(px) / px;
}

// The kernel's value at distance x (in source pixels, before widening) and its reach.
double KernelAt(int kernel, double x) {
  x = std::fabs(x);
  switch (kernel) {
    case kKernelLanczos3: return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case kKernelCatmullRom:
      if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
      if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
      return 0.0;
    default: {  // Mitchell-Netravali, B = C = 1/3
      const double b = 1.0 / 3.0, c = 1.0 / 3.0;
      if (x < 1.0) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6.0;
      if (x < 2.0)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6.0;
      return 0.0;
    }
  }
}

// Normalised filter taps of every output coordinate along one axis.
struct Taps {
  Scratch<std::uint32_t> first;
  Scratch<std::uint32_t> count;
  Scratch<float> weights;
  unsigned maxTaps = 0;

  bool Build(unsigned srcSize, unsigned dstSize, int kernel) {
    const double reach = kernel == kKernelLanczos3 ? 3.0 : 2.0;
    const double scale = static_cast<double>(srcSize) / dstSize;
    const double widen = scale > 1.0 ? scale : 1.0;
    const double radius = reach * widen;
    maxTaps = static_cast<unsigned>(std::ceil(radius) * 2 + 1);
    if (!first.Allocate(dstSize) || !count.Allocate(dstSize) ||
        !weights.Allocate(static_cast<std::uint64_t>(dstSize) * maxTaps))
      return false;
    for (unsigned i = 0; i < dstSize; ++i) {
      const double centre = (i + 0.5) * scale - 0.5;
      std::int64_t lo = static_cast<std::int64_t>(std::floor(centre - radius)) + 1;
      std::int64_t hi = static_cast<std::int64_t>(std::floor(centre + radius));
      if (lo < 0) lo = 0;
      if (hi > static_cast<std::int64_t>(srcSize) - 1) hi = srcSize - 1;
      if (hi - lo + 1 > static_cast<std::int64_t>(maxTaps)) hi = lo + maxTaps - 1;
      if (hi < lo) hi = lo;
      double sum = 0;
      float* w = &weights[static_cast<std::size_t>(i) * maxTaps];
      for (std::int64_t s = lo; s <= hi; ++s) sum += KernelAt(kernel, (s - centre) / widen);
      for (std::int64_t s = lo; s <= hi; ++s)
        w[s - lo] = static_cast<float>(sum != 0.0 ? KernelAt(kernel, (s - centre) / widen) / sum : 1.0 / (hi - lo + 1));
      first[i] = static_cast<std::uint32_t>(lo);
      count[i] = static_cast<std::uint32_t>(hi - lo + 1);
    }
    return true;
  }
};

}  // namespace

bool ResampleFiltered(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, std::uint8_t* dst,
                      unsigned dw, unsigned dh, std::size_t dstRowBytes, int bytesPerPixel, int kernel) {
  ClearKitError();
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  if (!detail::ValidateResample(src, sw, sh, srcRowBytes, dst, dw, dh, dstRowBytes, bytesPerPixel * 8)) return false;
  if (kernel != kKernelLanczos3 && kernel != kKernelMitchell && kernel != kKernelCatmullRom)
    return Fail(kErrUnsupported, "unknown resampling kernel");
  const int bpp = bytesPerPixel;
  Taps tx, ty;
  Scratch<float> column;  // one output row, filtered vertically, still at source width
  if (!tx.Build(sw, dw, kernel) || !ty.Build(sh, dh, kernel) || !column.Allocate(static_cast<std::uint64_t>(sw) * bpp))
    return false;
  const std::size_t sn = static_cast<std::size_t>(sw) * bpp;
  for (unsigned y = 0; y < dh; ++y) {
    for (std::size_t k = 0; k < sn; ++k) column[k] = 0.0f;
    const float* wy = &ty.weights[static_cast<std::size_t>(y) * ty.maxTaps];
    for (std::uint32_t t = 0; t < ty.count[y]; ++t) {
      const std::uint8_t* s = src + static_cast<std::size_t>(ty.first[y] + t) * srcRowBytes;
      for (std::size_t k = 0; k < sn; ++k) column[k] += wy[t] * s[k];
    }
    std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
    for (unsigned x = 0; x < dw; ++x) {
      const float* wx = &tx.weights[static_cast<std::size_t>(x) * tx.maxTaps];
      const float* c0 = &column[static_cast<std::size_t>(tx.first[x]) * bpp];
      for (int c = 0; c < bpp; ++c) {
        float v = 0.0f;
        for (std::uint32_t t = 0; t < tx.count[x]; ++t) v += wx[t] * c0[static_cast<std::size_t>(t) * bpp + c];
        d[static_cast<std::size_t>(x) * bpp + c] = ClampByte(v + 0.5);
      }
    }
  }
  return true;
}

}  // namespace kit
