// Format detection by content, with the file name as a fallback for formats that have no
// reliable signature.
#pragma once

#include "imaging/kit/kit_stream.h"

namespace kit {

// The kit's own numbering of file formats (what GuessSourceFormat answers).
enum SourceFormat : int {
  kSourceUnknown = 0,
  kSourceBmp = 1,
  kSourceGif = 2,
  kSourceJpeg = 3,
  kSourcePng = 4,
  kSourcePcx = 5,
  kSourceTiff = 6,
  kSourceWmf = 7,
  kSourceEmf = 8,
  kSourcePax = 9,
  kSourcePsd = 10,
  kSourceTla = 11,
  kSourceTlau = 12,
  kSourceWbmp = 13,
  kSourceTga = 14,
  kSourcePcdOverview = 15,
  kSourcePhotoCd = 16,
  kSourceJpeg2000 = 17,
  kSourceJpeg2000Stream = 18,
  kSourceCompoundDocument = 19,
};

// Looks at the first 44 bytes (and, for a few formats, the file's tail, byte 2048 and the
// source's path) and names the format. Rules whose bytes lie beyond the end of the data
// simply do not match. The source's position is left where it was.
SourceFormat GuessSourceFormat(SourceHandle source);

}  // namespace kit
