// Slow, literal forms of the kit's fast resampling and turning, written straight from
// their definitions so the tests can hold the optimised code to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

// The 16-tap cubic convolution (a = -1, no half-pixel offset, edges repeated), per
// channel, before the +0.5 and truncation: the exact double the definition sums to.
double BicubicSum(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                  unsigned dh, unsigned x, unsigned y, int channel);
// The finished byte of the definition: sum + 0.5, truncated, clamped.
std::uint8_t BicubicByte(double sum);

// The area average of output pixel (x, y), channel c, with fractional coverage in double.
double AreaAverage(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp, unsigned dw,
                   unsigned dh, unsigned x, unsigned y, int channel);
// The same average as a finished byte, in whole numbers: coverage counted in 1/dw of a
// pixel across and 1/dh down, the weighted sum divided by sw * sh and rounded to nearest,
// halves up. No rounding anywhere but that last step.
std::uint8_t AreaAverageByte(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp,
                             unsigned dw, unsigned dh, unsigned x, unsigned y, int channel);

// Bilinear resize as the kit defines it: output i sits at (i + 0.5) * src / dst - 0.5 on
// the source, clamped to [0, src - 1]; its pixels are floor and floor + 1 (the last pixel
// again at the edge) with the second one's weight (position - floor) * 256 rounded; the
// byte is (sum of pixel * weight across * weight down + 32768) >> 16.
std::uint8_t BilinearByte(const std::uint8_t* src, unsigned sw, unsigned sh, std::size_t srcRowBytes, int bpp,
                          unsigned dw, unsigned dh, unsigned x, unsigned y, int channel);

// The turned picture by nearest sampling, pixel by pixel from the mapping as stated:
// canvas size from the turned corners, x' = x + trunc(minX), source (x' cos a + y' sin a,
// y' cos a - x' sin a), floored with the 1e-13 allowance below whole numbers for negative
// values, background elsewhere. 3 bytes per pixel, unpadded rows.
std::vector<std::uint8_t> RotateNearest(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, double angle,
                                        std::uint32_t background, unsigned* outW, unsigned* outH);

// The smooth turn, literally: the same mapping and inside test as RotateNearest; inside,
// with pixel centres at half-integers, the 16 pixels around (sx - 0.5, sy - 0.5) (edges
// repeated) summed as (wx[i] * wy[j]) * p in rows j and, within them, columns i, the cubic
// weights of a = -1; sum + 0.5 clamped to 0..255 and truncated.
std::vector<std::uint8_t> RotateBicubic(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, double angle,
                                        std::uint32_t background, unsigned* outW, unsigned* outH);

}  // namespace reference
