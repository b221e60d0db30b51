#include "support/reference_image_ops.h"

#include <algorithm>
#include <cmath>

namespace reference {

double BicubicSum(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                  unsigned dh, unsigned x, unsigned y, int channel) {
  auto weight = [](double d, int tap) {
    switch (tap) {
      case 0: return -d * (1 - d) * (1 - d);
      case 1: return 1 - 2 * d * d + d * d * d;
      case 2: return d * (1 + d - d * d);
      default: return -d * d * (1 - d);
    }
  };
  const double px = x * (static_cast<double>(sw) / static_cast<double>(dw));
  const double py = y * (static_cast<double>(sh) / static_cast<double>(dh));
  const long fx = static_cast<long>(px), fy = static_cast<long>(py);
  const double dx = px - fx, dy = py - fy;
  double sum = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      const long sx = std::clamp(fx - 1 + i, 0L, static_cast<long>(sw) - 1);
      const long sy = std::clamp(fy - 1 + j, 0L, static_cast<long>(sh) - 1);
      const std::uint8_t p = src[static_cast<std::size_t>(sy) * srcRowBytes + static_cast<std::size_t>(sx) * bpp + channel];
      sum += weight(dx, i) * weight(dy, j) * p;
    }
  }
  return sum;
}

std::uint8_t BicubicByte(double sum) {
  const double v = std::trunc(sum + 0.5);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

double AreaAverage(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                   unsigned dh, unsigned x, unsigned y, int channel) {
  const double x0 = x * static_cast<double>(sw) / dw, x1 = (x + 1) * static_cast<double>(sw) / dw;
  const double y0 = y * static_cast<double>(sh) / dh, y1 = (y + 1) * static_cast<double>(sh) / dh;
  double sum = 0, area = 0;
  for (unsigned sy = 0; sy < sh; ++sy) {
    const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
    if (wy <= 0) continue;
    for (unsigned sx = 0; sx < sw; ++sx) {
      const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
      if (wx <= 0) continue;
      sum += wx * wy * src[sy * srcRowBytes + static_cast<std::size_t>(sx) * bpp + channel];
      area += wx * wy;
    }
  }
  return sum / area;
}

std::vector<std::uint8_t> RotateNearest(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, double angle,
                                        std::uint32_t background, unsigned* outW, unsigned* outH) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double cx[4] = {0, static_cast<double>(w), 0, static_cast<double>(w)};
  const double cy[4] = {0, 0, static_cast<double>(h), static_cast<double>(h)};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const double tx = cx[i] * c - cy[i] * s, ty = cx[i] * s + cy[i] * c;
    minX = std::min(minX, tx);
    maxX = std::max(maxX, tx);
    minY = std::min(minY, ty);
    maxY = std::max(maxY, ty);
  }
  const unsigned cw = static_cast<unsigned>(std::trunc(maxX - minX + 0.5));
  const unsigned ch = static_cast<unsigned>(std::trunc(maxY - minY + 0.5));
  std::vector<std::uint8_t> out(3ull * cw * ch);
  auto floorAllowing = [](double v) {
    const double f = std::floor(v);
    if (v < 0 && (f + 1) - v < 1e-13) return f + 1;
    return f;
  };
  for (unsigned y = 0; y < ch; ++y) {
    for (unsigned x = 0; x < cw; ++x) {
      const double xp = x + std::trunc(minX), yp = y + std::trunc(minY);
      const double sx = floorAllowing(xp * c + yp * s);
      const double sy = floorAllowing(yp * c - xp * s);
      std::uint8_t* d = &out[3ull * (static_cast<std::size_t>(y) * cw + x)];
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
        const std::uint8_t* p = &src[3ull * (static_cast<std::size_t>(sy) * w + static_cast<std::size_t>(sx))];
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      } else {
        d[0] = static_cast<std::uint8_t>(background);
        d[1] = static_cast<std::uint8_t>(background >> 8);
        d[2] = static_cast<std::uint8_t>(background >> 16);
      }
    }
  }
  *outW = cw;
  *outH = ch;
  return out;
}

}  // namespace reference
