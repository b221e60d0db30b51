// Arbitrary bytes through the whole reading path a picture file takes: content detection,
// the depth variant, the reader the type selects (every format the kit reads from a
// stream), the palette pass and the resolution.
#include <cstddef>
#include <cstdint>

#include "imaging/image_file_type.h"
#include "imaging/raster_image.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  const int type = ClassifyImageSource(src, "");
  kit::SeekSource(src, 0, 0);
  CRasterImage image;
  if (image.ReadByType(src, type, 0) == 0 && image.IsValid()) {
    volatile std::uint8_t last = image.GetBits()[image.ImageBytes() - 1];
    (void)last;
  }
  image.ReadResolution(src, type);
  kit::CloseSource(src);
  return 0;
}
