// AVX2 forms of the resampling row kernels (internal to the kit). Each gives exactly the
// bytes of the portable loop it stands for; the callers choose them only when
// VectorKernelsOn() (kit_kernels.h). Buffers marked "padded" must hold the stated spare
// elements past their last used one, because whole vectors are loaded and stored there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::simd {

// 2 x 2 area average of RGB rows a and b: out pixel i = (sum of the four bytes of each
// channel at pixels 2i, 2i + 1 + 2) >> 2. Reads 6n bytes of each row, writes 3n bytes.
// Does the first pixels it can take in whole blocks and returns how many; the caller
// finishes the rest.
std::size_t HalveRgb(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint8_t* out);

// Exact area averaging, step 1: sums[k] = sum over r < count of weights[r] * rows[r][k],
// k < n, as doubles (whole numbers below 2^31). sums is padded by 4.
void AreaColumnSums(const std::uint8_t* const* rows, const std::uint32_t* weights, int count, std::size_t n,
                    double* sums);

// Exact area averaging, step 2, for RGB: output pixel x is sum over t < taps of
// weights[x * taps + t] * sums[3 * first[x] + 3t + c], divided by `total` and rounded to
// nearest (halves up), computed exactly. sums is padded by 1, out by 1 byte.
// Needs 511 * total < 2^53.
void AreaPixels(const double* sums, const std::uint32_t* first, const double* weights, unsigned taps, unsigned n,
                double total, std::uint8_t* out);

// Bilinear, vertical step on bytes: out[k] = top[k] * (256 - f) + bottom[k] * f, f <= 256.
void BlendRowsU8(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t n, std::uint32_t f,
                 std::uint16_t* out);

// Bilinear, vertical step on 16-bit sums: out[k] = (top[k] * (256 - f) + bottom[k] * f + 32768) >> 16.
void BlendRowsU16(const std::uint16_t* top, const std::uint16_t* bottom, std::size_t n, std::uint32_t f,
                  std::uint8_t* out);

// Bilinear, horizontal step on bytes, RGB: out[3x + c] = s[at[x] + c] * (256 - f[x]) + s[at[x] + 3 + c] * f[x]
// for x < n. Reads 8 bytes at s + at[x]: only for pixels where that stays inside the row
// (the caller passes those). out is padded by 1.
void BlendPixelsU8(const std::uint8_t* s, const std::uint32_t* at, const std::uint16_t* f, unsigned n,
                   std::uint16_t* out);

// Bilinear, horizontal step on 16-bit sums, RGB: out[3x + c] = (v[at[x] + c] * (256 - f[x]) +
// v[at[x] + 3 + c] * f[x] + 32768) >> 16. v is padded by 8, out by 1 byte.
void BlendPixelsU16(const std::uint16_t* v, const std::uint32_t* at, const std::uint16_t* f, unsigned n,
                    std::uint8_t* out);

// Bicubic, horizontal step, RGB: out[3x + c] = w0 * p0 + w1 * p1 + w2 * p2 + w3 * p3 with
// pt = line[off[4x + t] + c], wt = w[4x + t], summed in that order. line and out padded by 1.
void CubicPixels(const double* line, const std::size_t* off, const double* w, unsigned n, double* out);

// Bicubic, vertical step: out[k] = clamp(w0 * r0[k] + w1 * r1[k] + w2 * r2[k] + w3 * r3[k] + 0.5, 0, 255)
// truncated, summed in that order.
void CubicRows(const double* const r[4], const double w[4], std::size_t n, std::uint8_t* out);

}  // namespace kit::simd
