// EMF bytes through the metafile renderer: header and size rules, every record the GDI
// player draws, embedded DIBs and text.
#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_metafile.h"
#include "tests/fuzz/font_leak_suppressions.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  int w = 0, h = 0;
  std::uint8_t* px = kit::ReadMetafileBytes(data, size, &w, &h, kit::MakeColorRef(255, 255, 255));
  if (px) {
    volatile std::uint8_t last = px[static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3 - 1];
    (void)last;
  }
  kit::KitFree(px);
  return 0;
}
