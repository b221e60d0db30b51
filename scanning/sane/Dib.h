// A packed device-independent bitmap built from a ScanImage: the 40-byte header, the
// palette and the rows, bottom row first, each padded to 4 bytes. 24-bit rows run blue,
// green, red; grey has a 256-entry grey palette; black-and-white is 1 bit with
// {black, white}, so a 0 bit is black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scanning/sane/ScanImage.h"

namespace scanning {

// Bytes of the whole block, or 0 when the image cannot be described (empty, too large).
std::uint64_t DibBytes(const ScanImage& image);

// A malloc block the caller frees with free(); null when DibBytes is 0 or malloc fails.
void* BuildDib(const ScanImage& image, std::size_t* size = nullptr);

}  // namespace scanning
