/*
 * Builds reference outputs for the view's smooth resize and half-size copy. Each writes a fresh,
 * tightly packed 3-byte-per-pixel buffer and reads the source through its stride. SmoothResize
 * picks its path from the sizes alone: a row copy, cubic sampling, or area averaging. HalfSize
 * does not depend on it.
 */
#include "reference_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testref {

namespace {

// Equals 1 at distance 0 and 0 at distances 1 and 2, so a sample on a whole source pixel takes
// exactly that pixel.
double Cubic(double t) {
  // a = -1 kernel at distance t.
  t = std::fabs(t);
  if (t < 1.0) return 1.0 - 2.0 * t * t + t * t * t;
  if (t < 2.0) return 4.0 - 8.0 * t + 5.0 * t * t - t * t * t;
  return 0.0;
}

}  // namespace

std::vector<std::uint8_t> SmoothResize(const std::uint8_t* src, int sw, int sh, std::ptrdiff_t stride, int dw, int dh) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * 3);
  auto at = [&](int x, int y, int c) { return src[y * stride + x * 3 + c]; };
  if (dw == sw && dh == sh) {
    for (int y = 0; y < sh; ++y)
      std::memcpy(&out[static_cast<std::size_t>(y) * dw * 3], src + y * stride, static_cast<std::size_t>(sw) * 3);
    return out;
  }
  // This path is taken when either side grows, even if the other side shrinks. A 10 x 10 to 20 x 5
  // resize therefore samples the shrinking axis with the cubic as well.
  if (dw > sw || dh > sh) {
    for (int oy = 0; oy < dh; ++oy) {
      const double y = oy * (static_cast<double>(sh) / dh);
      const int by = static_cast<int>(std::floor(y));
      for (int ox = 0; ox < dw; ++ox) {
        const double x = ox * (static_cast<double>(sw) / dw);
        const int bx = static_cast<int>(std::floor(x));
        for (int c = 0; c < 3; ++c) {
          double sum = 0.0;
          for (int j = by - 1; j <= by + 2; ++j)
            for (int i = bx - 1; i <= bx + 2; ++i)
              sum += Cubic(x - i) * Cubic(y - j) * at(std::clamp(i, 0, sw - 1), std::clamp(j, 0, sh - 1), c);
          const double v = std::clamp(std::trunc(sum + 0.5), 0.0, 255.0);
          out[(static_cast<std::size_t>(oy) * dw + ox) * 3 + c] = static_cast<std::uint8_t>(v);
        }
      }
    }
    return out;
  }
  const double fx = static_cast<double>(sw) / dw, fy = static_cast<double>(sh) / dh;
  for (int oy = 0; oy < dh; ++oy) {
    const double y0 = oy * fy, y1 = (oy + 1) * fy;
    for (int ox = 0; ox < dw; ++ox) {
      const double x0 = ox * fx, x1 = (ox + 1) * fx;
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        // Starts at the row under y0 and stops at y1. With sw = 5 and dw = 2, output column 1
        // covers [2.5, 5), so columns 2 to 4 are read and column 2 has weight 0.5.
        for (int j = static_cast<int>(y0); j < sh && j < y1; ++j) {
          const double cy = std::min(y1, j + 1.0) - std::max(y0, static_cast<double>(j));
          for (int i = static_cast<int>(x0); i < sw && i < x1; ++i) {
            const double cx = std::min(x1, i + 1.0) - std::max(x0, static_cast<double>(i));
            if (cx > 0 && cy > 0) sum += cx * cy * at(i, j, c);
          }
        }
        // Divides by the nominal area fx * fy. The sum is never negative, so lround rounds halves
        // up.
        out[(static_cast<std::size_t>(oy) * dw + ox) * 3 + c] = static_cast<std::uint8_t>(std::lround(sum / (fx * fy)));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> HalfSize(const std::uint8_t* src, int w, int h, std::ptrdiff_t stride) {
  const int ow = (w + 1) / 2, oh = (h + 1) / 2;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(ow) * oh * 3);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i)
            sum += src[std::min(2 * y + j, h - 1) * stride + std::min(2 * x + i, w - 1) * 3 + c];
        // Adding 2 before dividing by 4 rounds to nearest with halves up: a sum of 6 gives 2 and a
        // sum of 7 gives 2.
        out[(static_cast<std::size_t>(y) * ow + x) * 3 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  return out;
}

}  // namespace testref
