// Frames as a device might send them (any parameters, any chunking) through the frame
// assembler, the DIB builder and back into a picture; and any bytes as a transferred DIB.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imaging/raster_image.h"
#include "scanning/DibImage.h"
#include "scanning/sane/Dib.h"
#include "scanning/sane/FrameAssembler.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  int Int16() { return static_cast<std::int16_t>(Byte() | (Byte() << 8)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Reader in{data + 1, size - 1};
  if (data[0] & 0x80) {
    // The rest is a packed DIB as a source manager might hand it over.
    CRasterImage img;
    if (scanning::ImageFromDib(in.p, in.n, img) == 0 && (img.m_width == 0 || img.m_height == 0)) std::abort();
    return 0;
  }
  const auto want = static_cast<scanning::PixelKind>(data[0] % 3);
  scanning::FrameAssembler a(want, 4u << 20);
  for (int frame = 0; frame < 4 && in.n > 0 && !a.Complete(); ++frame) {
    scanning::FrameParams p;
    p.format = in.Byte() % 6;
    p.lastFrame = in.Byte() & 1;
    p.bytesPerLine = in.Int16();
    p.pixelsPerLine = in.Int16();
    p.lines = in.Int16();
    p.depth = in.Byte();
    if (a.BeginFrame(p).status != scanning::ScanStatus::Ok) return 0;
    while (in.n > 0) {
      const std::size_t chunk = in.Byte();
      if (chunk == 0) break;  // end of frame
      const std::size_t take = chunk < in.n ? chunk : in.n;
      if (a.Feed(in.p, take).status != scanning::ScanStatus::Ok) return 0;
      in.p += take;
      in.n -= take;
    }
    if (a.EndFrame().status != scanning::ScanStatus::Ok) return 0;
  }
  scanning::ScanImage image;
  if (a.Finish(image).status != scanning::ScanStatus::Ok) return 0;
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * image.Channels()) std::abort();
  image.xDpi = image.yDpi = 300;
  std::size_t bytes = 0;
  void* dib = scanning::BuildDib(image, &bytes);
  if (!dib) return 0;
  CRasterImage img;
  if (scanning::ImageFromDib(static_cast<const std::uint8_t*>(dib), bytes, img) != 0)
    std::abort();  // our own DIB must read back
  if (img.m_width != image.width || img.m_height != image.height) std::abort();
  // Colour survives the round trip exactly.
  if (image.kind == scanning::PixelKind::Rgb &&
      std::memcmp(img.GetBits(), image.pixels.data(), image.pixels.size()) != 0)
    std::abort();
  std::free(dib);
  return 0;
}
