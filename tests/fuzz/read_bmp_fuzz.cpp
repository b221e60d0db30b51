// BMP files and packed DIBs: every reading depth, the palette reader and the DIB entry
// points the scanner hand-over uses.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/kit/kit_bmp.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_stream.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  for (int bits : {24, 8, 1}) {
    kit::SourceHandle src = kit::OpenMemorySource(data, size);
    int w = 0, h = 0;
    kit::PaletteEntry palette[256];
    std::uint8_t* px = kit::ReadBmp(src, &w, &h, bits, palette);
    kit::KitFree(px);
    kit::SeekSource(src, 0, 0);
    int count = 0, bpp = 0;
    kit::ResolutionRecord res;
    (void)kit::GetBmpPalette(src, &count, palette);
    kit::SeekSource(src, 0, 0);
    (void)kit::GetBmpDimensions(src, &w, &h, &bpp, &res);
    kit::CloseSource(src);
  }
  // The same bytes without the file header, as a packed DIB.
  if (size > 14) {
    const std::uint8_t* dib = data + 14;
    const std::size_t n = size - 14;
    int w = 0, h = 0;
    if (kit::GetDibWidth(dib, n, &w) && kit::GetDibHeight(dib, n, &h) &&
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= (4u << 20)) {
      std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
      (void)kit::DibToRgb(dib, n, rgb.data(), rgb.size());
    }
  }
  return 0;
}
