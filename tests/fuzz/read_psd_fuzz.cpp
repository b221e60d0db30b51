// PSD: every reading depth and the header and palette readers over arbitrary bytes.
#include "imaging/kit/kit_psd.h"
#include "tests/fuzz/palette_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzPaletteReader(data, size, kit::ReadPsd, kit::GetPsdPalette, kit::GetPsdDimensions);
}
