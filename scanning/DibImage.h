// A transferred picture (a packed DIB from the source manager) made into a 24-bit
// CRasterImage. The DIB comes from a loaded library, so every size in it is checked
// against the block before anything is read or allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/raster_image.h"
#include "scanning/twain.h"

namespace scanning {

// 0 on success (out then holds the picture); non-zero, with out untouched, when the block
// is not a DIB that can be read or the image cannot be made.
int ImageFromDib(const std::uint8_t* dib, std::size_t dibBytes, CRasterImage& out);

// The same for a handle the source manager allocated with malloc: the block's own size
// bounds every read.
int ImageFromDibHandle(TW_HANDLE handle, CRasterImage& out);

}  // namespace scanning
