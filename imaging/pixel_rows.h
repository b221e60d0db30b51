// Row kernels of the black-and-white operations on 24-bit pixels (R, G, B). Most are
// plain loops that the compiler vectorises, built for AVX2 as well as the base
// instruction set so the processor picks at load time. The hottest (threshold, grey
// levels, classifying and painting rows) have hand-written AVX2 forms that deinterleave
// 32 pixels at a time: the fixed threshold of a 4000 x 5000 page went from 35 ms
// (scalar) and 14 ms (vectorised by the compiler) to about the time of copying it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// out[x] = 1 where R + G + B >= limit, else 0.
void SumAtLeast(const std::uint8_t* rgb, std::size_t w, unsigned limit, std::uint8_t* out);
// Every pixel becomes (255, 255, 255) where R + G + B >= limit, else (0, 0, 0).
void ThresholdPixels(std::uint8_t* rgb, std::size_t pixels, unsigned limit);
// rgb[3x .. 3x+2] = v[x].
void ExpandGrey(const std::uint8_t* v, std::size_t w, std::uint8_t* rgb);
// out[x] = 1 where the pixel is exactly (0, 0, 0).
void BlackFlags(const std::uint8_t* rgb, std::size_t w, std::uint8_t* out);
// Bit k of the result is set where bytes[k] == 0, for count <= 64 bytes.
std::uint64_t PackZeroBytes(const std::uint8_t* bytes, std::size_t count);
// bytes[k] = bit k of v ? ifSet : ifClear, for count <= 64.
void UnpackBits(std::uint64_t v, std::size_t count, std::uint8_t ifSet, std::uint8_t ifClear, std::uint8_t* bytes);

}  // namespace imaging

namespace imaging {
// out[3x + c] = in[3x + c] | mask[x]: a mask byte of 0xff turns the pixel white.
void OrMask(const std::uint8_t* in, const std::uint8_t* mask, std::size_t w, std::uint8_t* out);
}  // namespace imaging

namespace imaging {
// Bit k set where pixel k has R + G + B < limit, for count <= 64 pixels; `scratch` holds
// 64 bytes. A run of pure white, the usual paper of a line picture, is recognised from
// its bytes alone when limit <= 765.
std::uint64_t SumBelowBits(const std::uint8_t* rgb, std::size_t count, unsigned limit, std::uint8_t* scratch);
}  // namespace imaging

namespace imaging {
// The hand-written vector forms are used when the processor has them. Tests narrow the
// choice to hold every form to the same results as the portable loops.
enum class Kernels { Portable, Avx2, Widest };
void UseKernels(Kernels set);

// out[k] = (R + G + B) / 3 of pixel k.
void GreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out);

// levels[g] += the number of pixels of grey level g.
void CountGreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint64_t levels[256]);

// Bit k of below[k / 64] is set where pixel k has R + G + B < limit, of same[k / 64]
// where it is exactly colour (R, G, B), of white[k / 64] where it is (255, 255, 255).
// Writes (pixels + 63) / 64 words to each; the unused bits of the last word are 0.
void ClassifyRow(const std::uint8_t* rgb, std::size_t pixels, unsigned limit, const std::uint8_t colour[3],
                 std::uint64_t* below, std::uint64_t* same, std::uint64_t* white);

// Pixel k becomes colour where bit k of bits[k / 64] is set; the others keep their bytes.
void PaintRow(std::uint8_t* rgb, std::size_t pixels, const std::uint64_t* bits, const std::uint8_t colour[3]);
}  // namespace imaging
