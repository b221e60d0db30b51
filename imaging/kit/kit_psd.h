// Layered-editor PSD files: only the merged composite image is read (raw or PackBits).
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Colour modes as the file numbers them.
enum PsdColorMode : int {
  kPsdBitmap = 0,
  kPsdGrayscale = 1,
  kPsdIndexed = 2,
  kPsdRgb = 3,
  kPsdCmyk = 4,
  kPsdMultichannel = 7,
  kPsdDuotone = 8,
  kPsdLab = 9,
};

// Header only. Output pointers may be null.
[[nodiscard]] bool GetPsdDimensions(SourceHandle source, int* width, int* height, int* colorMode);

// A new KitAlloc buffer, rows top to bottom, unpadded:
//   bits 24: RGB, CMYK (naive), Lab, grey, duotone (its grey channel), indexed and bitmap
//            pictures as R,G,B; an alpha channel is composited over white;
//   bits 8: bitmap (0 white, 1 black), grey and duotone (levels), indexed (indices).
// 16-bit channels are scaled to 8 bits. With bits 8 and a non-null `palette`, the palette
// is filled as GetPsdPalette does.
[[nodiscard]] std::uint8_t* ReadPsd(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette);

// Bitmap: {white, black}; grey and duotone: 256-entry grey ramp; indexed: the 768-byte
// colour table. Entries from count to 255 are zeroed.
[[nodiscard]] bool GetPsdPalette(SourceHandle source, int* count, PaletteEntry* palette);

}  // namespace kit
