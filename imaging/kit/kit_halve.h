// Halving RGB rows by 2 x 2 area averages: the exact-half shrink of the resamplers and the
// view's reduced copies share it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Output pixel i of one halved row: per channel (sum of pixels 2i and 2i + 1 of rows a and
// b + 2) >> 2, the area average rounded to nearest with halves up. Reads 6n bytes of each
// row and writes 3n bytes to out (which must not overlap them). Uses the vector form when
// VectorKernelsOn() (kit_kernels.h).
void HalveRgbRow(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint8_t* out);

}  // namespace kit
