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

}  // namespace testref
