/*
 * Turns a ScanImage into a packed device-independent bitmap in memory. The block holds a 40-byte
 * header, then a grey palette (256 entries for Gray, 2 for Bw, none for Rgb), then bottom-up rows
 * padded to a multiple of 4 bytes. DibBytes checks the image and computes the size. BuildDib
 * allocates the block with malloc and fills it, returning null whenever DibBytes gives 0.
 */
#include "scanning/sane/Dib.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scanning {
namespace {

constexpr std::uint64_t kHeaderBytes = 40;

unsigned BitsOf(PixelKind k) { return k == PixelKind::Rgb ? 24u : k == PixelKind::Gray ? 8u : 1u; }
unsigned PaletteEntries(PixelKind k) { return k == PixelKind::Rgb ? 0u : k == PixelKind::Gray ? 256u : 2u; }

// Row bytes are rounded up to whole 32-bit words. For example, width 10 at 24 bits gives
// (240+31)/32*4 = 32 bytes, and width 10 at 1 bit gives 4.
std::uint64_t Stride(std::uint64_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

// Values are stored little-endian, low byte first.
void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

std::uint64_t DibBytes(const ScanImage& image) {
  if (image.width == 0 || image.height == 0) return 0;
  if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) return 0;
  const std::uint64_t expected = static_cast<std::uint64_t>(image.width) * image.height * image.Channels();
  // The pixel buffer must hold exactly one byte per channel per pixel, with no row padding.
  if (image.pixels.size() != expected) return 0;
  const std::uint64_t imageBytes = Stride(image.width, BitsOf(image.kind)) * image.height;
  // The 2048 margin leaves room for the header and palette, so the total also fits in 32 bits.
  if (imageBytes > 0xFFFFFFFFull - 2048) return 0;  // biSizeImage is 32 bits
  // For example, a 100×50 Gray image has a stride of 100, which gives 40 + 1024 + 5000 = 5064
  // bytes.
  return kHeaderBytes + 4ull * PaletteEntries(image.kind) + imageBytes;
}

void* BuildDib(const ScanImage& image, std::size_t* size) {
  const std::uint64_t total = DibBytes(image);
  if (total == 0) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(total)));
  if (!block) return nullptr;
  std::memset(block, 0, static_cast<std::size_t>(total));

  const unsigned bits = BitsOf(image.kind);
  const unsigned entries = PaletteEntries(image.kind);
  const std::uint64_t stride = Stride(image.width, bits);
  // Converts dots per inch to pixels per metre; 300 dpi becomes round(11811.02) = 11811.
  const double ppmX = std::round(image.xDpi * 10000.0 / 254.0);
  const double ppmY = std::round(image.yDpi * 10000.0 / 254.0);
  // Resolutions that are zero, negative or too large are written as 0.
  auto ppm = [](double v) { return v > 0 && v < 2147483647.0 ? static_cast<std::uint32_t>(v) : 0u; };

  Put32(block + 0, 40);
  Put32(block + 4, image.width);
  Put32(block + 8, image.height);  // positive: bottom-up
  Put16(block + 12, 1);
  Put16(block + 14, bits);
  Put32(block + 16, 0);  // uncompressed
  Put32(block + 20, static_cast<std::uint32_t>(stride * image.height));
  Put32(block + 24, ppm(ppmX));
  Put32(block + 28, ppm(ppmY));
  Put32(block + 32, entries);
  Put32(block + 36, 0);

  std::uint8_t* pal = block + kHeaderBytes;
  for (unsigned i = 0; i < entries; ++i) {
    // Bw gets black at index 0 and white (255) at index 1, while Gray gets an identity ramp. The
    // fourth byte of each entry stays zero from the memset.
    const std::uint8_t v = static_cast<std::uint8_t>(entries == 2 ? i * 255 : i);
    pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = v;
  }

  std::uint8_t* rows = pal + 4 * entries;
  const std::size_t w = image.width;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(y) * w * image.Channels();
    // Source row y goes to row height-1-y because the positive height declares bottom-up order.
    std::uint8_t* dst = rows + static_cast<std::size_t>(image.height - 1 - y) * stride;
    switch (image.kind) {
      case PixelKind::Rgb:
        for (std::size_t x = 0; x < w; ++x) {
          // DIB pixels are stored blue, green, red, so the source's first and third bytes are
          // swapped.
          dst[3 * x] = src[3 * x + 2];
          dst[3 * x + 1] = src[3 * x + 1];
          dst[3 * x + 2] = src[3 * x];
        }
        break;
      case PixelKind::Gray: std::memcpy(dst, src, w); break;
      case PixelKind::Bw:
        for (std::size_t x = 0; x < w; ++x)
          if (src[x] >= 128) dst[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        break;
    }
  }
  // The size output is optional, and the caller releases the block with free.
  if (size) *size = static_cast<std::size_t>(total);
  return block;
}

}  // namespace scanning
