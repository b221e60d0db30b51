// Depth and colour conversions between unpadded pixel buffers. Every function sets the
// kit's last error on entry and returns false (with the error set) on bad arguments.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

// 8-bit indices to R, G, B pixels. Entries from `paletteCount` on read as black, so a
// corrupt index never reaches past the entries the caller vouched for.
[[nodiscard]] bool ExpandPaletteToRgb(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                                      std::uint8_t* dst, std::size_t dstRowBytes, int paletteCount,
                                      const PaletteEntry* palette, int flags);

// One row of packed pixels (most significant bit first) to one byte per pixel. Only
// 1 bit in and 1 byte out is supported.
[[nodiscard]] bool Unpack1To8Bit(const std::uint8_t* srcRow, unsigned width, int srcBits, int dstBytes,
                                 std::uint8_t* dstRow);

// Grey = (306 R + 601 G + 117 B) >> 10, one byte per pixel.
[[nodiscard]] bool RgbToGray(const std::uint8_t* src, unsigned width, unsigned height, int srcBytesPerPixel,
                             std::size_t srcRowBytes, std::uint8_t* dst, std::size_t dstRowBytes, int flags);

}  // namespace kit
