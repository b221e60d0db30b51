// PNG reading and writing through libpng. Library error exits are caught inside this
// module. Gamma, colour profiles and background chunks are ignored on reading: pixel values
// come back exactly as stored, so a picture written and read again is byte-identical.
#pragma once

#include <cstdint>
#include <ctime>

#include "imaging/kit/kit_row_sink.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header only: size, bit depth, colour type (PNG numbering) and the pHYs values (unit 1 =
// per metre, 0 = unknown; 0, 0, 0 when the file has no pHYs).
[[nodiscard]] bool GetPngDimensions(SourceHandle source, unsigned* width, unsigned* height, int* bitDepth,
                                    int* colorType, ResolutionRecord* resolution);

// Decodes the picture at 24 bits (R, G, B: 16-bit samples scaled, palettes and grey
// expanded, alpha and tRNS composited over white), at 8 bits (one palette index per byte
// for palette pictures, grey levels for grey pictures) or at 1 bit (packed rows, for
// pictures of bit depth 1). For 8 and 1 bits the palette, when given, receives the colours
// (see GetPngPalette). Returns a KitAlloc buffer, or null with the error set. The source is
// left just after the IEND chunk.
[[nodiscard]] std::uint8_t* ReadPng(SourceHandle source, unsigned* width, unsigned* height, int bits,
                                    PaletteEntry* palette);

// ReadPng, with each row handed to `sink` as it is decoded instead of kept: the rows are the
// bytes ReadPng's buffer would hold, and a picture ReadPng refuses (over the size limits
// included) is refused before Begin. The palette, when given, is filled before Begin.
// Interlaced pictures are decoded whole first, as ReadPng does, then handed over. False
// with the error set; the source is left just after the IEND chunk.
[[nodiscard]] bool ReadPngRows(SourceHandle source, int bits, PaletteEntry* palette, RowSink* sink);

// The palette of a palette or grey picture: PLTE entries (transparent entries composited
// over white), or for grey pictures a ramp of 2^depth levels ({black, white} at 1 bit).
// Entries from `count` to 255 are zeroed.
[[nodiscard]] bool GetPngPalette(SourceHandle source, int* count, PaletteEntry* palette);

// No text chunks are kept between writes; kept for callers that reset the list first.
void ClearPngTextList();

// Writes the picture at the destination's current position. colorType 2 (RGB, 8 bits per
// channel) is what the program writes; gamma > 0 adds a gAMA chunk (value x 100000); the
// resolution record becomes pHYs (unit in PNG numbering); a tIME chunk holds the kit clock's
// time in UTC.
[[nodiscard]] bool WritePng(DestinationHandle dest, const std::uint8_t* pixels, unsigned width, unsigned height,
                            unsigned rowBytes, int bitsPerChannel, int reserved, const PaletteEntry* palette,
                            int colorType, double gamma, const ResolutionRecord& resolution, int flags);

// The clock the PNG writer stamps tIME with; null restores the system clock.
using KitClock = std::time_t (*)();
void SetKitClockForTesting(KitClock clock);

}  // namespace kit
