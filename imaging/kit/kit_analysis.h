// Measuring a picture: where its content lies, and convolution with a small kernel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

enum ContentBoundsFlags : int {
  kBoundsUseBackground = 1,  // compare with the given background instead of the corners'
};

// Finds the content of a 24-bit picture (or an 8-bit one with its palette) against a
// background. A pixel is background when it equals the background colour or, with a
// non-zero tolerance, when the sum of its squared channel differences is at most the
// tolerance. The result is inclusive on all four sides.
//
// With kBoundsUseBackground the four scans run in this order and keep their exact
// no-content answers: top = first row with content, else height - 1; bottom = first row
// with content going up while the row is below top, else top + 1 (or height when no row is
// looked at); left = first column with content over rows top .. bottom - 1, else width - 1;
// right = likewise from the right while beyond left, else left + 1 (or width).
//
// Without it the background is the top-left colour when it matches at least two of the
// other corners, else the top-right colour when it matches both bottom corners; else code
// 5 with rect (0, 0, width - 1, height - 1). The answer is then the smallest rectangle
// holding every pixel that differs; when none differs, code 5 and the whole picture.
//
// Code 5 with `rect` untouched when pixels or rect are missing or the depth is neither 24
// nor 8 with a palette.
[[nodiscard]] bool FindContentBounds(const std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes,
                                     int bitsPerPixel, const PaletteEntry* palette, int paletteCount, int tolerance,
                                     ColorRef background, int flags, KitRect* rect);

enum ConvolveFlags : unsigned {
  kConvolveRed = 0x1,
  kConvolveGreen = 0x2,
  kConvolveBlue = 0x4,
  kConvolveStore = 0x100,  // store the result; without it the result is subtracted from the pixel
};

// Per selected channel: the weighted sum over the kernel window (rows of kernelWidth,
// centred; positions outside the picture take the nearest edge pixel) times scale,
// truncated toward zero and clamped to 0..255. Channels not selected keep dst's value.
// Kernel sides must be odd.
[[nodiscard]] bool ConvolveImage(const std::uint8_t* src, unsigned width, unsigned height, int bytesPerPixel,
                                 std::size_t srcRowBytes, std::uint8_t* dst, std::size_t dstRowBytes,
                                 const double* kernel, int kernelWidth, int kernelHeight, double scale, unsigned flags);

}  // namespace kit
