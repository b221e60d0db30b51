// Photo CD image packs: the uncompressed Base/16, Base/4 and Base pictures.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_stream.h"

namespace kit {

// resolutionIndex n gives 192 x 128 doubled n - 1 times: 1 = 192 x 128, 2 = 384 x 256,
// 3 = 768 x 512 (the Base image). A new KitAlloc 24-bit buffer (R,G,B, rows top to bottom)
// converted from PhotoYCC. Other indices fail with kErrUnsupported.
[[nodiscard]] std::uint8_t* ReadPhotoCd(SourceHandle source, int* width, int* height, int resolutionIndex);

}  // namespace kit
