// TIFF reading through libtiff's client I/O over a kit source, with the kit's memory limits
// and errors kept per open (nothing is printed).
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header of one directory (page): size, bits per pixel (BitsPerSample x SamplesPerPixel),
// XResolution and YResolution truncated to whole numbers (0 when absent or not a finite
// non-negative value, at most INT_MAX) and ResolutionUnit (TIFF numbering, 2 when absent).
// A BitsPerSample of 0 or above 64 is refused as corrupt here and by ReadTiff.
[[nodiscard]] bool GetTiffDimensions(SourceHandle source, int directory, unsigned* width, unsigned* height,
                                     int* bitsPerPixel, ResolutionRecord* resolution);

// Decodes one directory (page):
//  24 bits: any photometric interpretation the library can render, as R, G, B, with alpha
//           composited over white;
//   8 bits: palette pictures as indices with their colour map (entries beyond the map are
//           zeroed); grey pictures of up to 8 bits as levels 0..255 with a 256-entry ramp
//           (min-is-white inverted); anything else as grey levels of its RGB rendering
//           (refused with a code when the library cannot render the layout);
//   1 bit:  packed rows in which 1 is black and 0 white whatever the file's photometric
//           interpretation; the palette gets {white, black}.
// Returns a KitAlloc buffer, or null with the error set.
[[nodiscard]] std::uint8_t* ReadTiff(SourceHandle source, unsigned* width, unsigned* height, int bits,
                                     PaletteEntry* palette, int page);

}  // namespace kit
