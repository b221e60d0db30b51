// AVX2 forms of the row kernels in pixel_rows.h (and an AVX-512 form of the grey count),
// for processors that have them. Each handles whole blocks of 32 or 64 pixels and returns
// how many pixels it did; the caller finishes the rest with the portable loop. Never call
// them without checking Avx2Available().
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging::simd {

bool Avx2Available();
bool Avx512Available();  // with the byte instructions (BW, VBMI)

std::size_t ThresholdPixels(std::uint8_t* rgb, std::size_t pixels, unsigned limit);
std::size_t GreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out);

// Grey levels of whole blocks of 32 pixels counted in pairs: ++pairs[first | second << 8]
// for pixels 2i, 2i + 1, or levels[g] += 32 when a block is all one level g. A count of
// `pairs` grows by at most pixels / 2. `wide`: 64 pixels at a time with AVX-512 where the
// processor has it.
std::size_t CountGreyPairs(const std::uint8_t* rgb, std::size_t pixels, std::uint32_t* pairs, std::uint64_t* levels,
                           bool wide);

// For each whole 64 pixels: bit k of below[word] is set where pixel 64 word + k has
// R + G + B < limit, of same[word] where it is exactly colour (R, G, B), of white[word]
// where it is (255, 255, 255).
std::size_t ClassifyPixels(const std::uint8_t* rgb, std::size_t pixels, unsigned limit, const std::uint8_t colour[3],
                           std::uint64_t* below, std::uint64_t* same, std::uint64_t* white);

// For each whole 64 pixels: the pixels whose bit of bits[word] is set become colour; the
// others keep their bytes.
std::size_t PaintPixels(std::uint8_t* rgb, std::size_t pixels, const std::uint64_t* bits, const std::uint8_t colour[3]);

}  // namespace imaging::simd
