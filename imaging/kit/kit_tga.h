// Truevision TGA: image types 1, 2, 3 and their RLE forms 9, 10, 11; 8/15/16/24/32 bits;
// every origin corner.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header only. Bits per pixel is the stored pixel depth. Output pointers may be null.
[[nodiscard]] bool GetTgaDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel);

// A new KitAlloc buffer, rows top to bottom, unpadded, at bits 24 (R,G,B; alpha, when the
// picture has it, composited over white) or 8 (colour-map indices or grey levels; only for
// pictures of at most 8 bits per pixel). With bits 8 and a non-null `palette`, the palette
// is filled as GetTgaPalette does.
[[nodiscard]] std::uint8_t* ReadTga(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette);

// Colour-mapped pictures: the colour map (at most 256 entries); grey pictures: a 256-entry
// grey ramp. Entries from count to 255 are zeroed.
[[nodiscard]] bool GetTgaPalette(SourceHandle source, int* count, PaletteEntry* palette);

}  // namespace kit
