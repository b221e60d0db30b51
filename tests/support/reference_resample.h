// Slow, literal reference of the smooth resize the view shows pictures with: a plain copy
// at equal sizes; when either side grows, 4 x 4 cubic convolution (a = -1) sampling output
// pixel i at i * source / output with edge pixels repeated, sum + 0.5 truncated and
// clamped; otherwise the exact average over each output pixel's area, rounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testref {

std::vector<std::uint8_t> SmoothResize(const std::uint8_t* src, int sw, int sh, std::ptrdiff_t stride, int dw, int dh);

// The view's half-size copy, literally: output (x, y) of ((w + 1) / 2, (h + 1) / 2) is
// (sum of the four pixels at (2x + i, 2y + j), i, j in {0, 1}, each coordinate held at the
// picture's last + 2) / 4, per channel: a last odd row or column averages with itself.
std::vector<std::uint8_t> HalfSize(const std::uint8_t* src, int w, int h, std::ptrdiff_t stride);

}  // namespace testref
