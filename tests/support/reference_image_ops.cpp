/*
 * Computes, one output pixel and one channel at a time, the values the fast resize and turn
 * routines are checked against. The three resize helpers take output position (x, y) of a dw x dh
 * result and read the source through its row stride and bytes per pixel, so a test calls them
 * across every position and channel; BicubicSum's double is finished by BicubicByte. The two turns
 * share the same corner bounds and inverse mapping, build whole 3-byte pictures and report the
 * canvas size through outW and outH. No state is kept between calls.
 */
#include "support/reference_image_ops.h"

#include <algorithm>
#include <cmath>

namespace reference {

double BicubicSum(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                  unsigned dh, unsigned x, unsigned y, int channel) {
  // Tap weights for the source pixels at -1, 0, +1 and +2 from the floor, given the fraction d.
  // The four always add up to 1, and d = 0 gives 0, 1, 0, 0, so a sample that lands exactly on a
  // source pixel copies it.
  auto weight = [](double d, int tap) {
    switch (tap) {
      case 0: return -d * (1 - d) * (1 - d);
      case 1: return 1 - 2 * d * d + d * d * d;
      case 2: return d * (1 + d - d * d);
      default: return -d * d * (1 - d);
    }
  };
  // Plain scaling with no half-pixel shift: output x = 3 of a 4-wide result from an 8-wide source
  // gives px = 6.0, so fx = 6 and dx = 0.
  const double px = x * (static_cast<double>(sw) / static_cast<double>(dw));
  const double py = y * (static_cast<double>(sh) / static_cast<double>(dh));
  const long fx = static_cast<long>(px), fy = static_cast<long>(py);
  const double dx = px - fx, dy = py - fy;
  double sum = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      // Clamping in long keeps fx - 1 = -1 from wrapping, and repeats the first and last rows and
      // columns for taps past the edges.
      const long sx = std::clamp(fx - 1 + i, 0L, static_cast<long>(sw) - 1);
      const long sy = std::clamp(fy - 1 + j, 0L, static_cast<long>(sh) - 1);
      const std::uint8_t p =
          src[static_cast<std::size_t>(sy) * srcRowBytes + static_cast<std::size_t>(sx) * bpp + channel];
      // Rows j outer and columns i inner, so the double sum is always added in the same order.
      sum += weight(dx, i) * weight(dy, j) * p;
    }
  }
  return sum;
}

std::uint8_t BicubicByte(double sum) {
  // Halves round up for positive sums. Small negatives such as -0.3 become trunc(0.2) = 0, and an
  // overshoot of 260.4 becomes 260 and is then clamped to 255.
  const double v = std::trunc(sum + 0.5);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

double AreaAverage(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                   unsigned dh, unsigned x, unsigned y, int channel) {
  // The output pixel spans [x0, x1) in source units. With sw = 5, dw = 2 and x = 0 the span is [0,
  // 2.5), so source column 2 counts with weight 0.5.
  const double x0 = x * static_cast<double>(sw) / dw, x1 = (x + 1) * static_cast<double>(sw) / dw;
  const double y0 = y * static_cast<double>(sh) / dh, y1 = (y + 1) * static_cast<double>(sh) / dh;
  double sum = 0, area = 0;
  // Every source row and column is visited, and those that do not overlap are skipped.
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
  // Dividing by the coverage actually summed keeps the result a true weighted mean of the
  // overlapped pixels.
  return sum / area;
}

std::uint8_t AreaAverageByte(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp,
                             unsigned dw, unsigned dh, unsigned x, unsigned y, int channel) {
  // Output (x, y) covers [x sw, (x + 1) sw) x [y sh, (y + 1) sh) in these units; source
  // pixel (i, j) covers [i dw, (i + 1) dw) x [j dh, (j + 1) dh).
  auto overlap = [](std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) -> std::uint64_t {
    const std::uint64_t lo = std::max(a0, b0), hi = std::min(a1, b1);
    return hi > lo ? hi - lo : 0;
  };
  // All edges are multiplied by dw across and dh down, so every overlap is a whole number. The
  // total can reach 255 * sw * sh, which can need more than 64 bits.
  unsigned __int128 sum = 0;
  for (unsigned j = 0; j < sh; ++j) {
    const std::uint64_t wy =
        overlap(std::uint64_t{y} * sh, std::uint64_t{y + 1} * sh, std::uint64_t{j} * dh, std::uint64_t{j + 1} * dh);
    if (wy == 0) continue;
    for (unsigned i = 0; i < sw; ++i) {
      const std::uint64_t wx =
          overlap(std::uint64_t{x} * sw, std::uint64_t{x + 1} * sw, std::uint64_t{i} * dw, std::uint64_t{i + 1} * dw);
      sum +=
          static_cast<unsigned __int128>(wx) * wy * src[j * srcRowBytes + static_cast<std::size_t>(i) * bpp + channel];
    }
  }
  // Each output span is sw by sh in these units and lies wholly on the source, so the weights add
  // up to sw * sh.
  const unsigned __int128 total = static_cast<unsigned __int128>(sw) * sh;
  // This equals floor(sum / total + 1/2), so a mean of exactly 127.5 gives 128.
  return static_cast<std::uint8_t>((2 * sum + total) / (2 * total));
}

std::uint8_t BilinearByte(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp,
                          unsigned dw, unsigned dh, unsigned x, unsigned y, int channel) {
  struct Place {
    unsigned i0, i1;
    std::uint32_t f;
  };
  // Example: s = 4, d = 2 puts i = 1 at 2.5, giving pixels 2 and 3 with f = 128. Enlarging with s
  // = 2, d = 4 puts i = 3 at 1.25, which is clamped to 1, giving pixels 1 and 1 with f = 0.
  auto place = [](unsigned i, unsigned s, unsigned d) {
    const double pos = std::clamp((i + 0.5) * static_cast<double>(s) / d - 0.5, 0.0, static_cast<double>(s - 1));
    const unsigned i0 = static_cast<unsigned>(std::floor(pos));
    return Place{i0, std::min(i0 + 1, s - 1), static_cast<std::uint32_t>(std::floor((pos - i0) * 256.0 + 0.5))};
  };
  const Place px = place(x, sw, dw), py = place(y, sh, dh);
  auto at = [&](unsigned i, unsigned j) {
    return static_cast<std::uint64_t>(src[j * srcRowBytes + static_cast<std::size_t>(i) * bpp + channel]);
  };
  // Across times down, the weights add up to 256 * 256 = 65536, so adding 32768 and shifting by 16
  // rounds to nearest with halves up.
  const std::uint64_t sum = at(px.i0, py.i0) * (256 - px.f) * (256 - py.f) + at(px.i1, py.i0) * px.f * (256 - py.f) +
                            at(px.i0, py.i1) * (256 - px.f) * py.f + at(px.i1, py.i1) * px.f * py.f;
  return static_cast<std::uint8_t>((sum + 32768) >> 16);
}

std::vector<std::uint8_t> RotateNearest(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, double angle,
                                        std::uint32_t background, unsigned* outW, unsigned* outH) {
  // Corner (0, 0) always turns to the origin, which is why the bounds start at 0. Example: w = 4,
  // h = 2 at a quarter turn gives x in [-2, 0] and y in [0, 4], so the canvas is 2 x 4.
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
  // A negative value less than 1e-13 below a whole number counts as that whole number. A sine or
  // cosine error of -1e-16 therefore lands on column 0 rather than -1, which would take the
  // background.
  auto floorAllowing = [](double v) {
    const double f = std::floor(v);
    if (v < 0 && (f + 1) - v < 1e-13) return f + 1;
    return f;
  };
  for (unsigned y = 0; y < ch; ++y) {
    for (unsigned x = 0; x < cw; ++x) {
      // The canvas origin is shifted by minX truncated toward zero, not floored, and the inverse
      // turn then gives the source position.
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
        // Channel 0 comes from the lowest byte of background, channel 1 from the next byte and
        // channel 2 from the third; the top byte is not used.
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

std::vector<std::uint8_t> RotateBicubic(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, double angle,
                                        std::uint32_t background, unsigned* outW, unsigned* outH) {
  // Where the result is a picture pixel, and which, comes from the nearest-sampling turn of
  // a picture of coordinates; the smooth value is then made around the same position.
  const double c = std::cos(angle), s = std::sin(angle);
  // These are the same corner bounds as RotateNearest, so both turns produce canvases of the same
  // size.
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
  // This is the same floor with the 1e-13 allowance as floorAllowing, so the choice between
  // picture and background matches RotateNearest pixel for pixel.
  auto inside = [](double v, unsigned size) {
    const double f = std::floor(v);
    const double g = (v < 0 && (f + 1) - v < 1e-13) ? f + 1 : f;
    return g >= 0 && g < size;
  };
  auto weight = [](double d, int tap) {
    switch (tap) {
      case 0: return -d * (1 - d) * (1 - d);
      case 1: return 1 - 2 * d * d + d * d * d;
      case 2: return d * (1 + d - d * d);
      default: return -d * d * (1 - d);
    }
  };
  for (unsigned y = 0; y < ch; ++y) {
    for (unsigned x = 0; x < cw; ++x) {
      const double xp = x + std::trunc(minX), yp = y + std::trunc(minY);
      const double sx = xp * c + yp * s, sy = yp * c - xp * s;
      std::uint8_t* d = &out[3ull * (static_cast<std::size_t>(y) * cw + x)];
      if (!inside(sx, w) || !inside(sy, h)) {
        d[0] = static_cast<std::uint8_t>(background);
        d[1] = static_cast<std::uint8_t>(background >> 8);
        d[2] = static_cast<std::uint8_t>(background >> 16);
        continue;
      }
      // Pixel centres sit at half-integers: sx = 3.0 gives fx = 2.5, x0 = 2 and fraction 0.5, so
      // the taps are columns 1 to 4, clamped at the edges.
      const double fx = sx - 0.5, fy = sy - 0.5;
      const double x0 = std::floor(fx), y0 = std::floor(fy);
      for (int ch3 = 0; ch3 < 3; ++ch3) {
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
          const long yy = std::clamp(static_cast<long>(y0) - 1 + j, 0L, static_cast<long>(h) - 1);
          for (int i = 0; i < 4; ++i) {
            const long xx = std::clamp(static_cast<long>(x0) - 1 + i, 0L, static_cast<long>(w) - 1);
            sum += weight(fx - x0, i) * weight(fy - y0, j) *
                   src[3 * (static_cast<std::size_t>(yy) * w + static_cast<std::size_t>(xx)) + ch3];
          }
        }
        const double v = sum + 0.5;
        // Values in (0, 255) are truncated by the cast; values at or beyond either end take that
        // end.
        d[ch3] = v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<std::uint8_t>(v));
      }
    }
  }
  *outW = cw;
  *outH = ch;
  return out;
}

}  // namespace reference
