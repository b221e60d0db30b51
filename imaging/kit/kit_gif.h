// GIF reading through giflib: the first image of the file.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// The logical screen's size.
[[nodiscard]] bool GetGifDimensions(SourceHandle source, unsigned* width, unsigned* height);

// Decodes the first image as 8-bit indices on the logical screen (de-interlaced; screen
// pixels the image does not cover take the background index, or the transparent one when
// the image has one). `transparentIndex` comes in as -1 and goes out as the image's
// transparent index or -1. The palette receives the local or global colour map with the
// transparent entry set to white (a transparent GIF shows the paper) and the entries
// beyond the map zeroed. Returns a KitAlloc buffer, or null with the error set.
[[nodiscard]] std::uint8_t* ReadGif(SourceHandle source, unsigned* width, unsigned* height, int* transparentIndex,
                                    PaletteEntry* palette);

}  // namespace kit
