// Reducing RGB pictures to a palette, and finding the nearest palette entry of a colour.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

// Maps an RGB picture to at most `colours` palette entries (filled into `palette`, the
// rest zeroed). With `dithering` the quantisation error is diffused Floyd-Steinberg
// fashion, each diffused error clamped to +-errorLimit. The palette is a fixed
// 6 x 7 x 6 colour cube (252 entries): this path only serves 8-bit writers.
[[nodiscard]] bool ReduceRgbTo8Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                                   std::uint8_t* dst, std::size_t dstRowBytes, int colours, PaletteEntry* palette,
                                   int dithering, int errorLimit, int flags);

// Nearest palette entry by squared RGB distance, the lowest index among equals.
struct ColorMatcher;
// Null with code 5 for an empty palette.
[[nodiscard]] ColorMatcher* CreateColorMatcher(const PaletteEntry* palette, int count);
// -1 (code 5) for a null matcher.
int FindNearestPaletteIndex(ColorMatcher* matcher, int red, int green, int blue);
void DestroyColorMatcher(ColorMatcher* matcher);

}  // namespace kit
