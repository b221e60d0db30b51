// Wireless bitmap (WBMP), type 0 only: a 1-bit picture, 1 = white.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header only. Output pointers may be null.
[[nodiscard]] bool GetWbmpDimensions(SourceHandle source, int* width, int* height);

// A new KitAlloc buffer of one byte per pixel, 0 (black) or 1 (white), rows top to bottom.
// `bits` must be 8. When `palette` is not null, entry 0 becomes black, entry 1 white and
// the rest are zeroed; the caller sets the count (2).
[[nodiscard]] std::uint8_t* ReadWbmp(SourceHandle source, int* width, int* height, PaletteEntry* palette, int bits);

}  // namespace kit
