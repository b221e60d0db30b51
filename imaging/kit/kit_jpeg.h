// JPEG/JFIF reading and writing through libjpeg (IJG 6b API, libjpeg-turbo). Library error
// exits are caught inside this module; callers only see a null buffer or false with the
// kit's error code.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_row_sink.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// Header only: size, bits per pixel (components x 8) and the JFIF density. Without a JFIF
// marker the library's defaults are reported (1 x 1, unit 0). The unit is JFIF's own:
// 0 none, 1 per inch, 2 per centimetre.
[[nodiscard]] bool GetJpegDimensions(SourceHandle source, unsigned* width, unsigned* height, int* bitsPerPixel,
                                     ResolutionRecord* resolution);

// Decodes the picture at 24 bits (R, G, B; grey, YCbCr, CMYK and YCCK converted) or at
// 8 bits (grey levels, for which the caller supplies a ramp palette). Returns a KitAlloc
// buffer of unpadded rows, or null with the error set. The source is left just after the
// JPEG's end-of-image marker.
[[nodiscard]] std::uint8_t* ReadJpeg(SourceHandle source, unsigned* width, unsigned* height, int bits);

// ReadJpeg, with each row handed to `sink` as it is decoded instead of kept: the rows are
// the bytes ReadJpeg's buffer would hold, and a picture ReadJpeg refuses (over the size
// limits included) is refused before Begin. The decoder's own working memory is as for
// ReadJpeg. False with the error set; the source is left as ReadJpeg leaves it.
[[nodiscard]] bool ReadJpegRows(SourceHandle source, int bits, RowSink* sink);

// No extra markers are kept between writes, so there is nothing to clear; kept for callers
// that expect to reset the list before writing.
void ClearExtraTagList();

enum JpegWriteFlags : int {
  kJpegBaseline = 0,
  kJpegProgressive = 1,
};

// Writes 24-bit RGB rows (row length 3 x width) as a JFIF file at the destination's current
// position: libjpeg defaults, quality scaled with baseline tables forced, density and unit
// (JFIF numbering) from the record, progressive only with kJpegProgressive.
[[nodiscard]] bool WriteJpeg(DestinationHandle dest, const std::uint8_t* pixels, unsigned width, unsigned height,
                             int quality, int bits, const ResolutionRecord& resolution, int flags);

}  // namespace kit
