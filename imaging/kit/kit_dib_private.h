// The DIB header shared by BMP files, packed DIBs (scanner, clipboard) and the bitmaps
// inside metafile records, and the one decoder all of them use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_types.h"

namespace kit {

enum DibCompression : std::uint32_t {
  kDibRgb = 0,
  kDibRle8 = 1,
  kDibRle4 = 2,
  kDibBitfields = 3,
  kDibJpeg = 4,
  kDibPng = 5,
  kDibAlphaBitfields = 6,
};

struct DibHeader {
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // number of rows, always positive
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kDibRgb;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  bool hasResolution = false;   // false for the 12-byte OS/2 header
  std::uint32_t masks[4] = {};  // red, green, blue, alpha (alpha 0: none)
  int colourCount = 0;          // entries of `colours` the table really holds
  PaletteEntry colours[256] = {};
  std::size_t tableEnd = 0;  // bytes from the header's start to the end of masks and table
};

// Parses an info header at `p` (`size` bytes available to it, its masks and its colour
// table). `tableLimit`, when not 0, is the offset (from `p`) where the pixels start: the
// colour table is cut there. False with the error set for a header that is short, of an
// unknown size, or that describes something this decoder cannot read.
[[nodiscard]] bool ParseDibHeader(const std::uint8_t* p, std::size_t size, std::size_t tableLimit, DibHeader* header);

// Decodes the pixel bits (`bitsSize` bytes) into `out`, an unpadded picture of
// width x height at `outBits`: 24 (R,G,B, any stored depth), 8 (indices, stored depth at
// most 8) or 1 (packed, stored depth 1, uncompressed). Rows come out top first.
// False with the error set when the bits are short or corrupt.
[[nodiscard]] bool DecodeDibPixels(const DibHeader& header, const std::uint8_t* bits, std::size_t bitsSize, int outBits,
                                   std::uint8_t* out);

}  // namespace kit
