// Arbitrary bytes into the PNG header, palette and pixel readers at every depth.
#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_png.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  unsigned w = 0, h = 0;
  int depth = 0, colorType = 0, count = 0;
  kit::ResolutionRecord res;
  kit::PaletteEntry palette[256];
  (void)kit::GetPngDimensions(src, &w, &h, &depth, &colorType, &res);
  kit::SeekSource(src, 0, 0);
  (void)kit::GetPngPalette(src, &count, palette);
  for (int bits : {24, 8, 1}) {
    kit::SeekSource(src, 0, 0);
    std::uint8_t* px = kit::ReadPng(src, &w, &h, bits, palette);
    if (px) {
      volatile std::uint8_t last = px[kit::RowBytesFor(w, bits) * h - 1];
      (void)last;
      kit::KitFree(px);
    }
  }
  kit::CloseSource(src);
  return 0;
}
