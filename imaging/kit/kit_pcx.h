// PCX files: 1/2/4/8-bit single plane, 4 x 1-bit EGA planes, 24-bit as three planes; RLE.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header only. Bits per pixel = bits per plane x planes. Output pointers may be null.
[[nodiscard]] bool GetPcxDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel);

// A new KitAlloc buffer, rows top to bottom, unpadded, at bits 24 (R,G,B) or 8 (palette
// indices; only for pictures of at most 8 bits per pixel). With bits 8 and a non-null
// `palette`, the palette (256 entries, unused ones zeroed) is filled as GetPcxPalette does.
[[nodiscard]] std::uint8_t* ReadPcx(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette);

// The picture's palette: the trailing 0x0C + 768-byte table of 8-bit files, the header's
// 16-entry table of 2/4-bit and EGA-plane files, black and white for 1-bit files.
// Entries from count to 255 are zeroed.
[[nodiscard]] bool GetPcxPalette(SourceHandle source, int* count, PaletteEntry* palette);

}  // namespace kit
