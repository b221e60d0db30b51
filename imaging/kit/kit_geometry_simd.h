// AVX2 form of the smooth turn's inner loop (internal to the kit): the 16-tap bicubic value
// of canvas pixels whose taps all lie inside the picture, with the portable sampler's
// double operations in the same order, so every byte is the same.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::simd {

// Canvas pixels from..to - 1 of one row: source position (xc[x] + ys, yc - xsn[x]), pixel
// centres at half-integers. Every one of them must have floor(sx - 0.5) in 1..w - 4 and
// floor(sy - 0.5) in 1..h - 3 (no tap clamped, and a 4-byte read of the last tap stays in
// its row). Writes exactly the 3 bytes of each pixel.
void TurnBicubicSpan(const std::uint8_t* src, std::size_t srcRowBytes, const double* xc, const double* xsn, double ys,
                     double yc, unsigned from, unsigned to, std::uint8_t* canvasRow);

}  // namespace kit::simd
