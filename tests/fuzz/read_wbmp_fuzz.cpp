// WBMP and Photo CD: the two small fixed-layout readers over arbitrary bytes. Photo CD
// inputs are laid over a blank pack so short inputs still reach the pixel decoding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_photocd.h"
#include "imaging/kit/kit_stream.h"
#include "tests/fuzz/fuzz_limits.h"
#include "imaging/kit/kit_wbmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  int w = 0, h = 0;
  kit::PaletteEntry palette[256];
  kit::KitFree(kit::ReadWbmp(src, &w, &h, palette, 8));
  kit::SeekSource(src, 0, 0);
  (void)kit::GetWbmpDimensions(src, &w, &h);
  kit::CloseSource(src);

  if (size > 0) {
    // First byte: resolution index; the rest: a prefix of the pack.
    const int index = data[0] % 5;
    std::vector<std::uint8_t> pack(data + 1, data + size);
    if (pack.size() >= 0x800 + 7) std::memcpy(pack.data() + 0x800, "PCD_IPI", 7);
    kit::SourceHandle pcd = kit::OpenMemorySource(pack.data(), pack.size());
    kit::KitFree(kit::ReadPhotoCd(pcd, &w, &h, index));
    kit::CloseSource(pcd);
  }
  return 0;
}
