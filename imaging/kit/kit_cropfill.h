// Cutting a rectangle out of a picture, and filling a rectangle. Rectangles here are
// left/top inclusive, right/bottom exclusive. Every function sets the kit's last error on
// entry and returns false with the error set on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

// Copies [left, right) x [top, bottom) into dst, a picture of (right - left) x (bottom - top).
// A rectangle that is empty or reaches outside the source fails with code 5 and nothing
// is read or written.
[[nodiscard]] bool CropImage(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                             std::uint8_t* dst, std::size_t dstRowBytes, KitRect rect, int bytesPerPixel);

// The same for 1-bit pictures, for any left edge (bits are shifted into place).
[[nodiscard]] bool Crop1Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                            std::uint8_t* dst, std::size_t dstRowBytes, KitRect rect);

// Sets every pixel of the rectangle (clipped to the picture) to `value`: a colour for
// 3 bytes per pixel, a palette index for 1.
bool FillImageRect(std::uint8_t* pixels, unsigned width, unsigned height, int bytesPerPixel, std::size_t rowBytes,
                   KitRect rect, std::uint32_t value, int flags);

// Sets every bit of the rectangle (clipped to the picture) to 1 when the colour's red byte
// is not 0, else to 0.
bool FillImageRect1Bit(std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes, KitRect rect,
                       ColorRef colour);

}  // namespace kit
