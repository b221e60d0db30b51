/*
 * Converts between unpadded pixel layouts: palette indices to R,G,B, one packed 1-bit row to one
 * byte per pixel, and 3- or 4-byte pixels to grey. Each function clears the kit error, checks
 * pointers, sizes and strides, then walks rows by the caller's strides, so padded rows work too.
 */
#include "imaging/kit/kit_convert.h"

#include "imaging/kit/kit_error.h"

namespace kit {

bool ExpandPaletteToRgb(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                        std::uint8_t* dst, std::size_t dstRowBytes, int paletteCount, const PaletteEntry* palette,
                        int /*flags*/) {
  ClearKitError();
  if (!src || !dst || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (srcRowBytes < width || dstRowBytes < 3ull * width) return Fail(kErrBadArgument, "row too short");
  if (paletteCount > 0 && !palette) return Fail(kErrBadArgument, "no palette");
  // A negative count counts as 0 and one above 256 as 256, so the copy below never reads past 256
  // entries.
  const int count = paletteCount < 0 ? 0 : (paletteCount > 256 ? 256 : paletteCount);
  // All 256 entries start zeroed, so any byte index lands in the table; with paletteCount 2 an
  // index of 5 gives 0,0,0.
  std::uint8_t lut[256][3] = {};
  for (int i = 0; i < count; ++i) {
    lut[i][0] = palette[i].red;
    lut[i][1] = palette[i].green;
    lut[i][2] = palette[i].blue;
  }
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* s = src + y * srcRowBytes;
    std::uint8_t* d = dst + y * dstRowBytes;
    for (unsigned x = 0; x < width; ++x, d += 3) {
      const std::uint8_t* e = lut[s[x]];
      d[0] = e[0];
      d[1] = e[1];
      d[2] = e[2];
    }
  }
  return true;
}

bool Unpack1To8Bit(const std::uint8_t* srcRow, unsigned width, int srcBits, int dstBytes, std::uint8_t* dstRow) {
  ClearKitError();
  if (!srcRow || !dstRow || width == 0) return Fail(kErrNoPixels, "no pixels");
  if (srcBits != 1 || dstBytes != 1) return Fail(kErrUnsupported, "only 1 bit to 1 byte is supported");
  // Pixel x sits in byte x>>3 at bit 7-(x&7): for x = 10 that is byte 1 shifted right by 5,
  // leaving 0 or 1.
  for (unsigned x = 0; x < width; ++x) dstRow[x] = static_cast<std::uint8_t>((srcRow[x >> 3] >> (7 - (x & 7))) & 1);
  return true;
}

bool RgbToGray(const std::uint8_t* src, unsigned width, unsigned height, int srcBytesPerPixel, std::size_t srcRowBytes,
               std::uint8_t* dst, std::size_t dstRowBytes, int /*flags*/) {
  ClearKitError();
  if (!src || !dst || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (srcBytesPerPixel < 3 || srcBytesPerPixel > 4) return Fail(kErrUnsupported, "RGB pixels expected");
  if (srcRowBytes < static_cast<std::size_t>(srcBytesPerPixel) * width || dstRowBytes < width)
    return Fail(kErrBadArgument, "row too short");
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* s = src + y * srcRowBytes;
    std::uint8_t* d = dst + y * dstRowBytes;
    for (unsigned x = 0; x < width; ++x, s += srcBytesPerPixel)
      d[x] = static_cast<std::uint8_t>((306u * s[0] + 601u * s[1] + 117u * s[2]) >> 10);
  }
  return true;
}

}  // namespace kit
