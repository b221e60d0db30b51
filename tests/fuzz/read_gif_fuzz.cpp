// Arbitrary bytes into the GIF header reader and first-image decoder.
#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_gif.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  unsigned w = 0, h = 0;
  (void)kit::GetGifDimensions(src, &w, &h);
  // Rewind to the start so ReadGif parses the whole stream, not whatever follows the bytes the
  // dimension probe consumed.
  kit::SeekSource(src, 0, 0);
  int transparent = -1;
  kit::PaletteEntry palette[256];
  std::uint8_t* px = kit::ReadGif(src, &w, &h, &transparent, palette);
  if (px) {
    // The index w*h-1 treats the result as one byte per pixel, so reading it lets the address
    // sanitizer catch a buffer shorter than the reported size.
    volatile std::uint8_t last = px[static_cast<std::size_t>(w) * h - 1];
    (void)last;
    kit::KitFree(px);
  }
  kit::CloseSource(src);
  return 0;
}
