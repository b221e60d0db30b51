// Arbitrary bytes into the TIFF header reader and decoder at every depth, first two pages.
#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_tiff.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  unsigned w = 0, h = 0;
  int bpp = 0;
  kit::ResolutionRecord res;
  kit::PaletteEntry palette[256];
  (void)kit::GetTiffDimensions(src, 0, &w, &h, &bpp, &res);
  // The page and depth are chosen by the last byte so one input explores one path (the
  // first bytes are the TIFF signature, which every interesting input shares).
  const int selector = size > 0 ? data[size - 1] : 0;
  const int page = selector & 1;
  static const int kDepths[3] = {24, 8, 1};
  const int bits = kDepths[(selector >> 1) % 3];
  kit::SeekSource(src, 0, 0);
  std::uint8_t* px = kit::ReadTiff(src, &w, &h, bits, palette, page);
  if (px) {
    volatile std::uint8_t last = px[kit::RowBytesFor(w, bits) * h - 1];
    (void)last;
    kit::KitFree(px);
  }
  kit::CloseSource(src);
  return 0;
}
