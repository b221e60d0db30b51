// Windows metafiles (WMF, placeable or not) and enhanced metafiles (EMF), rendered into a
// 24-bit picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/kit/kit_types.h"

namespace kit {

// Screen resolution the sizes of placeable metafiles are converted at.
constexpr int kMetafileScreenDpi = 96;

// Renders the metafile at `path` into a new KitAlloc 24-bit buffer (R,G,B, rows top to
// bottom) of the picture's own size: a placeable WMF's bounding box at 96 dpi; other WMFs
// and EMFs their frame in reference-device pixels (EMF: rclFrame x szlDevice /
// (szlMillimeters x 100)). The picture is drawn over `background`. `sizeX`, `sizeY` and
// `flags` are kept for callers that pass them; only flags 0 is defined (they are ignored).
// Null with the error set on failure.
[[nodiscard]] std::uint8_t* ReadMetafile(const std::string& path, int* width, int* height, int sizeX, int sizeY,
                                         ColorRef background, int flags);

// The same for metafile bytes already in memory (tests, fuzzing).
[[nodiscard]] std::uint8_t* ReadMetafileBytes(const std::uint8_t* bytes, std::size_t count, int* width, int* height,
                                              ColorRef background);

}  // namespace kit
