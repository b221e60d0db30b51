// PSD: every reading depth and the header and palette readers over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_psd.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_stream.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  for (int bits : {24, 8}) {
    kit::SourceHandle src = kit::OpenMemorySource(data, size);
    int w = 0, h = 0, value = 0, count = 0;
    kit::PaletteEntry palette[256];
    std::uint8_t* px = kit::ReadPsd(src, &w, &h, bits, palette);
    kit::KitFree(px);
    kit::SeekSource(src, 0, 0);
    (void)kit::GetPsdPalette(src, &count, palette);
    kit::SeekSource(src, 0, 0);
    (void)kit::GetPsdDimensions(src, &w, &h, &value);
    (void)value;
    (void)count;
    kit::CloseSource(src);
  }
  return 0;
}
