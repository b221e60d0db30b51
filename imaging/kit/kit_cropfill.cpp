/*
 * Cuts rectangles out of pixel buffers and fills rectangles within them, for 1 to 4 byte pixels
 * and for packed 1-bit rows. Crops demand a rectangle lying wholly inside the picture and fail
 * otherwise, while fills clip the rectangle to the picture first and succeed without writing when
 * nothing remains. Each entry point clears the kit error, then checks pointers, pixel size and row
 * strides before touching memory.
 */
#include "imaging/kit/kit_cropfill.h"

#include <cstring>

#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

// Half-open rectangle [left,right) x [top,bottom), not empty; right and bottom are widened to 64
// bits before being compared with the unsigned sides.
bool RectInside(const KitRect& r, unsigned width, unsigned height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<std::int64_t>(r.right) <= width && static_cast<std::int64_t>(r.bottom) <= height;
}

// The rectangle clipped to the picture; false when nothing is left.
bool ClipRect(KitRect& r, unsigned width, unsigned height) {
  // Edges are clamped in 64 bits: with width 100, {-5,10,150,20} becomes {0,10,100,20}; a
  // rectangle wholly left of or below the picture ends with l >= rr or t >= b.
  std::int64_t l = r.left < 0 ? 0 : r.left, t = r.top < 0 ? 0 : r.top;
  std::int64_t rr = r.right > static_cast<std::int64_t>(width) ? width : r.right;
  std::int64_t b = r.bottom > static_cast<std::int64_t>(height) ? height : r.bottom;
  if (l >= rr || t >= b) return false;
  r = KitRect{static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr), static_cast<int>(b)};
  return true;
}

}  // namespace

bool CropImage(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes, std::uint8_t* dst,
               std::size_t dstRowBytes, KitRect rect, int bytesPerPixel) {
  ClearKitError();
  if (!src || !dst || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrUnsupported, "unsupported pixel size");
  if (!RectInside(rect, width, height)) return Fail(kErrNoPixels, "rectangle empty or outside the picture");
  const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel);
  // Bytes copied per output row; dst rows hold exactly this many pixel bytes when dstRowBytes
  // equals n.
  const std::size_t n = static_cast<std::size_t>(rect.right - rect.left) * bpp;
  if (srcRowBytes < width * bpp || dstRowBytes < n) return Fail(kErrBadArgument, "row too short");
  for (int y = rect.top; y < rect.bottom; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y - rect.top) * dstRowBytes,
                src + static_cast<std::size_t>(y) * srcRowBytes + static_cast<std::size_t>(rect.left) * bpp, n);
  return true;
}

bool Crop1Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes, std::uint8_t* dst,
              std::size_t dstRowBytes, KitRect rect) {
  ClearKitError();
  if (!src || !dst || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (!RectInside(rect, width, height)) return Fail(kErrNoPixels, "rectangle empty or outside the picture");
  const unsigned outWidth = static_cast<unsigned>(rect.right - rect.left);
  const std::size_t outBytes = (static_cast<std::size_t>(outWidth) + 7) / 8;
  const std::size_t inBytes = (static_cast<std::size_t>(width) + 7) / 8;
  if (srcRowBytes < inBytes || dstRowBytes < outBytes) return Fail(kErrBadArgument, "row too short");
  // The cut starts mid-byte when left is not a multiple of 8: for left = 13 reading starts at byte
  // 1 with shift 5, so each output byte is the low 3 bits of s[i] moved up and the top 5 bits of
  // s[i+1].
  const unsigned shift = static_cast<unsigned>(rect.left) & 7;
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcRowBytes + (static_cast<unsigned>(rect.left) >> 3);
    // Counted from the first byte read, so the neighbour fetch below stops at the end of the
    // source row instead of reading past it.
    const std::size_t available = inBytes - (static_cast<unsigned>(rect.left) >> 3);  // bytes readable from s
    std::uint8_t* d = dst + static_cast<std::size_t>(y - rect.top) * dstRowBytes;
    for (std::size_t i = 0; i < outBytes; ++i) {
      const unsigned hi = s[i];
      // With shift 0 the bytes line up and no neighbour is needed; past the last readable byte
      // zeros fill in.
      const unsigned lo = (shift && i + 1 < available) ? s[i + 1] : 0u;
      d[i] = static_cast<std::uint8_t>(((hi << shift) | (lo >> (8 - shift))) & 0xFF);
    }
    // Bits past the right edge of the cut are cleared, so rows compare cleanly.
    if (outWidth & 7) d[outBytes - 1] = static_cast<std::uint8_t>(d[outBytes - 1] & (0xFF00u >> (outWidth & 7)));
  }
  return true;
}

bool FillImageRect(std::uint8_t* pixels, unsigned width, unsigned height, int bytesPerPixel, std::size_t rowBytes,
                   KitRect rect, std::uint32_t value, int /*flags*/) {
  ClearKitError();
  if (!pixels || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (bytesPerPixel != 1 && bytesPerPixel != 3) return Fail(kErrUnsupported, "unsupported pixel size");
  if (rowBytes < static_cast<std::size_t>(width) * bytesPerPixel) return Fail(kErrBadArgument, "row too short");
  // Clipping here, unlike the crops, lets a rectangle hanging over the edge fill just the part
  // inside.
  if (!ClipRect(rect, width, height)) return true;  // nothing of the picture is covered
  const std::size_t n = static_cast<std::size_t>(rect.right - rect.left);
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row =
        pixels + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(rect.left) * bytesPerPixel;
    if (bytesPerPixel == 1) {
      std::memset(row, static_cast<int>(value & 0xFF), n);
    } else {
      // The low byte of value is written first: 0x332211 gives bytes 0x11, 0x22, 0x33.
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16)};
      // A grey value repeats one byte, so a single memset covers the whole run of 3n bytes.
      if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
        std::memset(row, rgb[0], 3 * n);
      } else {
        for (std::size_t x = 0; x < n; ++x) std::memcpy(row + 3 * x, rgb, 3);
      }
    }
  }
  return true;
}

bool FillImageRect1Bit(std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes, KitRect rect,
                       ColorRef colour) {
  ClearKitError();
  if (!pixels || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (rowBytes < (static_cast<std::size_t>(width) + 7) / 8) return Fail(kErrBadArgument, "row too short");
  if (!ClipRect(rect, width, height)) return true;
  // Only the red channel decides: any nonzero red sets the bits, zero red clears them.
  const bool set = RedOf(colour) != 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row = pixels + static_cast<std::size_t>(y) * rowBytes;
    for (int x = rect.left; x < rect.right; ++x) {
      // Bits run most significant first: x = 13 gives mask 0x80 >> 5 = 0x04 in byte 1.
      const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>(set ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
    }
  }
  return true;
}

}  // namespace kit
