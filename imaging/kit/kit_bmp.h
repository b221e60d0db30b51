// BMP files and packed DIBs (the scanner and the clipboard hand pictures over as packed
// DIBs: a BITMAPINFOHEADER, the colour table or bit masks, then the pixels).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Reads the file and info headers only. Bits per pixel as stored (1, 4, 8, 16, 24, 32);
// the resolution in pixels per metre, reported with unit 1 (per metre) whenever the header
// carries the fields (all versions but the 12-byte OS/2 one, which gives 0, 0, 0).
// Any output pointer may be null. False with the error set on failure.
[[nodiscard]] bool GetBmpDimensions(SourceHandle source, int* width, int* height, int* bitsPerPixel,
                                    ResolutionRecord* resolution);

// Decodes the whole picture (every header version, BI_RGB, RLE4, RLE8, BI_BITFIELDS,
// bottom-up or top-down) into a new KitAlloc buffer, rows top to bottom, unpadded:
//   bits 24: R,G,B for any stored depth;
//   bits 8: one palette index per pixel (stored depth at most 8); the colour table goes to
//           `palette` (256 entries, unused ones zeroed) when it is not null;
//   bits 1: packed MSB-first rows (stored depth 1).
// Null with the error set on failure. The position ends after the pixel data.
[[nodiscard]] std::uint8_t* ReadBmp(SourceHandle source, int* width, int* height, int bits, PaletteEntry* palette);

// The colour table: count and entries (blue, green, red, 0), entries from count to 255 zeroed.
// For a file of more than 8 bits per pixel, count 0.
[[nodiscard]] bool GetBmpPalette(SourceHandle source, int* count, PaletteEntry* palette);

// Packed DIB in memory: a 40-byte (or larger) BITMAPINFOHEADER first. The byte count bounds
// every read. Width and height are true only for a header of at least 40 bytes; the height
// is the number of rows (positive for top-down DIBs too).
[[nodiscard]] bool GetDibWidth(const std::uint8_t* dib, std::size_t dibBytes, int* value);
[[nodiscard]] bool GetDibHeight(const std::uint8_t* dib, std::size_t dibBytes, int* value);

// Converts a packed DIB of any depth (1/4/8/16/24/32, BI_RGB or BI_BITFIELDS, RLE4/RLE8,
// bottom-up or top-down) into unpadded R,G,B rows, top first, into `rgb`, which holds
// `rgbBytes` bytes (at least 3 x width x height, as GetDibWidth/GetDibHeight give them).
[[nodiscard]] bool DibToRgb(const std::uint8_t* dib, std::size_t dibBytes, std::uint8_t* rgb, std::size_t rgbBytes);

}  // namespace kit
