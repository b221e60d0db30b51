// The shared body of the fuzz targets for readers with a header reader, a pixel reader at
// 24 and 8 bits and a palette reader (PCX, TGA, PSD): every reader over the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_stream.h"
#include "tests/fuzz/fuzz_limits.h"

template <typename Read, typename GetPalette, typename GetDimensions>
int FuzzPaletteReader(const std::uint8_t* data, std::size_t size, Read read, GetPalette getPalette,
                      GetDimensions getDimensions) {
  UseFuzzLimits();
  for (int bits : {24, 8}) {
    kit::SourceHandle src = kit::OpenMemorySource(data, size);
    int w = 0, h = 0, value = 0, count = 0;
    kit::PaletteEntry palette[256];
    kit::KitFree(read(src, &w, &h, bits, palette));
    kit::SeekSource(src, 0, 0);
    (void)getPalette(src, &count, palette);
    kit::SeekSource(src, 0, 0);
    (void)getDimensions(src, &w, &h, &value);
    kit::CloseSource(src);
  }
  return 0;
}
