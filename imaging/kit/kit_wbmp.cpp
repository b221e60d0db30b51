// WBMP type 0: multi-byte integers for type, width and height, then rows of packed bits
// (most significant first, 1 = white).
#include "imaging/kit/kit_wbmp.h"

#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// A multi-byte integer: 7 bits per byte, high bit set on every byte but the last. More
// than four bytes (28 bits) is more than any picture side and is refused.
bool ReadMultiByte(ByteCursor* c, std::uint32_t* value) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = 0;
    if (!c->U8(&b)) return Fail(kErrRead, "WBMP header cut off");
    v = (v << 7) | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      *value = v;
      return true;
    }
  }
  return Fail(kErrCorrupt, "WBMP integer too long");
}

struct WbmpHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t dataStart = 0;
};

bool ParseWbmpHeader(const std::vector<std::uint8_t>& d, WbmpHeader* h) {
  ByteCursor c(d.data(), d.size());
  std::uint32_t type = 0;
  std::uint8_t fixHeader = 0;
  if (!ReadMultiByte(&c, &type)) return false;
  if (type != 0) return Fail(kErrUnsupported, "WBMP type not supported");
  if (!c.U8(&fixHeader)) return Fail(kErrRead, "WBMP header cut off");
  if (fixHeader != 0) return Fail(kErrUnsupported, "WBMP extension headers not supported");
  if (!ReadMultiByte(&c, &h->width) || !ReadMultiByte(&c, &h->height)) return false;
  if (h->width == 0 || h->height == 0) return Fail(kErrCorrupt, "WBMP picture empty");
  h->dataStart = c.Position();
  return true;
}

}  // namespace

bool GetWbmpDimensions(SourceHandle source, int* width, int* height) {
  ClearKitError();
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes, 16)) return false;
  WbmpHeader h;
  if (!ParseWbmpHeader(bytes.data, &h)) return false;
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  return true;
}

std::uint8_t* ReadWbmp(SourceHandle source, int* width, int* height, PaletteEntry* palette, int bits) {
  ClearKitError();
  if (bits != 8) {
    Fail(kErrBadArgument, "WBMP is read at 8 bits");
    return nullptr;
  }
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes)) return nullptr;
  WbmpHeader h;
  if (!ParseWbmpHeader(bytes.data, &h)) return nullptr;
  // The sizes are checked against what the file holds before anything is allocated.
  const std::uint64_t rowBytes = (std::uint64_t{h.width} + 7) / 8;
  if (rowBytes * h.height > bytes.data.size() - h.dataStart) {
    Fail(kErrRead, "WBMP pixels cut off");
    return nullptr;
  }
  KitBufferPtr pixels = AllocatePicture(h.width, h.height, 8);
  if (!pixels) return nullptr;
  const std::uint8_t* src = bytes.data.data() + h.dataStart;
  std::uint8_t* out = pixels.get();
  for (std::uint32_t y = 0; y < h.height; ++y, src += rowBytes, out += h.width)
    for (std::uint32_t x = 0; x < h.width; ++x) out[x] = (src[x >> 3] >> (7 - (x & 7))) & 1u;
  if (palette) {
    palette[0] = PaletteEntry{0, 0, 0, 0};
    palette[1] = PaletteEntry{255, 255, 255, 0};
    ZeroPaletteFrom(palette, 2);
  }
  PositionSourceAfter(source, bytes, h.dataStart + static_cast<std::size_t>(rowBytes * h.height));
  if (width) *width = static_cast<int>(h.width);
  if (height) *height = static_cast<int>(h.height);
  return pixels.release();
}

}  // namespace kit
