// Arbitrary bytes into the JPEG header reader and decoder, at both depths; the decoder that
// hands rows over as it goes, and the read shrunk as it is decoded, against the whole read.
#include <cstddef>
#include <cstdint>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_jpeg.h"
#include "tests/fuzz/fuzz_limits.h"
#include "tests/fuzz/shrunk_read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  unsigned w = 0, h = 0;
  int bpp = 0;
  kit::ResolutionRecord res;
  (void)kit::GetJpegDimensions(src, &w, &h, &bpp, &res);
  for (int bits : {24, 8}) {
    kit::SeekSource(src, 0, 0);
    std::uint8_t* px = kit::ReadJpeg(src, &w, &h, bits);
    if (px) {
      // Touch the last byte so a short buffer shows under the address sanitizer.
      volatile std::uint8_t last = px[kit::RowBytesFor(w, bits) * h - 1];
      (void)last;
    }
    kit::SeekSource(src, 0, 0);
    fuzzcheck::CollectRows rows(bits);
    const bool handedOver = kit::ReadJpegRows(src, bits, &rows);
    fuzzcheck::ExpectSameRows(px, w, h, bits, handedOver, rows);
    kit::KitFree(px);
  }
  kit::CloseSource(src);
  for (int type : {kFileTypeJpeg, kFileTypeJpegGray}) fuzzcheck::ExpectShrunkReadMatches(data, size, type);
  return 0;
}
