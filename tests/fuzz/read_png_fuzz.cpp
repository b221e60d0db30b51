// Arbitrary bytes into the PNG header, palette and pixel readers at every depth; the reader
// that hands rows over as it goes, and the read shrunk as it is decoded, against the whole
// read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_png.h"
#include "tests/fuzz/fuzz_limits.h"
#include "tests/fuzz/shrunk_read_check.h"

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
    }
    kit::SeekSource(src, 0, 0);
    kit::PaletteEntry rowsPalette[256];
    std::memcpy(rowsPalette, palette, sizeof palette);
    fuzzcheck::CollectRows rows(bits);
    const bool handedOver = kit::ReadPngRows(src, bits, rowsPalette, &rows);
    fuzzcheck::ExpectSameRows(px, w, h, bits, handedOver, rows);
    if (px && std::memcmp(rowsPalette, palette, sizeof palette) != 0) __builtin_trap();
    kit::KitFree(px);
  }
  kit::CloseSource(src);
  for (int type : {kFileTypePng, kFileTypePng8, kFileTypePng1}) fuzzcheck::ExpectShrunkReadMatches(data, size, type);
  return 0;
}
