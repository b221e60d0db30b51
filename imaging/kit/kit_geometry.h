// Turning, mirroring and flipping of unpadded pixel buffers. Every function sets the
// kit's last error on entry and returns false with the error set on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

// The canvas that holds a W x H picture turned by `angle` radians: the corners (0, 0),
// (W, 0), (0, H), (W, H) turned by (x cos a - y sin a, x sin a + y cos a); with the extremes
// of the four (0 included) the canvas is trunc(max - min + 0.5) in each direction.
// minX / minY (optional) receive the smallest turned coordinates. Fails for a non-finite
// angle or a canvas beyond the size limit.
[[nodiscard]] bool GetRotatedSize(unsigned width, unsigned height, double angle, KitSize* size, double* minX,
                                  double* minY);

enum RotateMode : int {
  kRotateNearest = 0,
  kRotateBilinear = 1,
  kRotateBicubic = 2,  // 3 bytes per pixel only; 1-byte pictures fall back to bilinear
};

// Turns the picture into a canvas of GetRotatedSize's size that the caller has already
// filled with the background. Canvas pixel (x, y), with x' = x + trunc(minX) and
// y' = y + trunc(minY), comes from source position (x' cos a + y' sin a, y' cos a - x' sin a).
// In nearest mode it takes the source pixel at the floor of that position (a negative
// coordinate less than 1e-13 below a whole number counts as that number) when it lies in
// the picture, and otherwise keeps the background. The smooth modes use the same test and
// interpolate around the position. With 1 byte per pixel the smooth modes interpolate the
// palette colours and store the nearest entry, so they need the palette.
[[nodiscard]] bool RotateImage(const std::uint8_t* src, unsigned width, unsigned height, int bytesPerPixel,
                               std::size_t srcRowBytes, std::uint8_t* canvas, std::size_t canvasRowBytes,
                               unsigned canvasWidth, unsigned canvasHeight, const PaletteEntry* palette,
                               int paletteCount, double angle, int mode);

// Fills with `value` (a colour for 3 bytes per pixel, a palette index for 1) exactly the
// canvas pixels RotateImage leaves as they are for this turn: those whose source position
// lies outside the picture. Filling only these before turning spares writing the picture's
// pixels twice. Fails as RotateImage does for a canvas of the wrong size.
[[nodiscard]] bool FillRotatedBackground(std::uint8_t* canvas, std::size_t canvasRowBytes, unsigned canvasWidth,
                                         unsigned canvasHeight, int bytesPerPixel, unsigned width, unsigned height,
                                         double angle, std::uint32_t value);

// The same mapping for 1-bit pictures, nearest sampling. Smoothing has no meaning for two
// colours here and is accepted but not applied.
[[nodiscard]] bool Rotate1Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                              std::uint8_t* canvas, std::size_t canvasRowBytes, unsigned canvasWidth,
                              unsigned canvasHeight, double angle, bool smoothing);

// Reverses every row in place.
bool MirrorHorizontal(std::uint8_t* pixels, unsigned width, unsigned height, int bytesPerPixel, std::size_t rowBytes);

// Swaps the rows top to bottom in place.
bool FlipVertical(std::uint8_t* pixels, std::size_t rowBytes, unsigned height);

}  // namespace kit
