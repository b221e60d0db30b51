// Depth and colour conversions of CRasterImage. Each builds its result in a temporary
// image and moves it into place, so a failure leaves both images as they were.
#include <cstring>

#include "imaging/kit/kit_convert.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_quantize.h"
#include "imaging/raster_image.h"

namespace {

// A deep copy of `from` moved into `target`, so a failed copy leaves the target as it was.
int CopyInto(CRasterImage& target, const CRasterImage& from) {
  // A copy onto itself does nothing. Otherwise the copy is made first, so running out of memory
  // leaves target untouched.
  if (&target == &from) return kStatusOk;
  CRasterImage copy;
  const int rc = copy.CopyFrom(from);
  if (rc != kStatusOk) return rc;
  // TakeOver moves pixels, palette, resolution and type but not path or page, which is why those
  // two are set here from the source.
  if (const int moved = target.TakeOver(copy); moved != kStatusOk) return moved;
  target.m_path = from.m_path;
  target.m_page = from.m_page;
  return kStatusOk;
}

// Moves a finished conversion into `target` with the description of `from`.
int Deliver(CRasterImage& target, CRasterImage& result, const CRasterImage& from) {
  // The result gets the source's resolution, path, page and type before the move; TakeOver then
  // carries all of these except path and page.
  result.CopyInfo(from);
  if (const int rc = target.TakeOver(result); rc != kStatusOk) return rc;
  // When an image is converted into itself, its own path and page are already in place.
  if (&target != &from) {
    target.m_path = from.m_path;
    target.m_page = from.m_page;
  }
  return kStatusOk;
}

}  // namespace

int CRasterImage::MakeRgb() {
  CRasterImage result;
  // Conversion goes to a local image first, and only a success replaces this image's pixels.
  const int rc = ConvertToRgb(result);
  if (rc != kStatusOk) return rc;
  return TakeOver(result);
}

int CRasterImage::ConvertToRgb(CRasterImage& target) const {
  if (!IsValid()) return kStatusNoPixels;
  if (m_bits == 24) return CopyInto(target, *this);
  CRasterImage result;
  if (m_bits == 1) {
    // Through 8 bits, so each bit takes the colour of palette entry 0 or 1.
    CRasterImage eight;
    int rc = ConvertTo8Bit(eight);
    if (rc != kStatusOk) return rc;
    rc = eight.ConvertToRgb(result);
    if (rc != kStatusOk) return rc;
    return Deliver(target, result, *this);
  }
  // Apart from 1 and 8 bits, only 24 was accepted above; any other depth gives status 5.
  if (m_bits != 8) return kStatusNoPixels;
  int rc = result.Create(m_width, m_height, 24);
  if (rc != kStatusOk) return rc;
  // On a kit failure the kit's own error code is returned, and the partly filled result is
  // discarded along with the local image.
  if (!kit::ExpandPaletteToRgb(GetBits(), m_width, m_height, GetRowBytes(), result.GetBits(), result.GetRowBytes(),
                               m_paletteCount, m_palette, 0))
    return kit::GetLastKitError();
  return Deliver(target, result, *this);
}

int CRasterImage::ConvertTo8Bit(CRasterImage& target) const {
  if (!IsValid()) return kStatusNoPixels;
  if (m_bits == 8) return CopyInto(target, *this);
  if (m_bits != 1 && m_bits != 24) return kStatusNoPixels;
  CRasterImage result;
  const int rc = result.Create(m_width, m_height, 8);
  if (rc != kStatusOk) return rc;
  if (m_bits == 1) {
    const unsigned srcRow = GetRowBytes(), dstRow = result.GetRowBytes();
    // Rows are unpacked one at a time, each at its own offset in source and destination, because
    // the two row lengths differ.
    for (unsigned y = 0; y < m_height; ++y)
      if (!kit::Unpack1To8Bit(GetBits() + static_cast<std::size_t>(y) * srcRow, m_width, 1, 1,
                              result.GetBits() + static_cast<std::size_t>(y) * dstRow))
        return kit::GetLastKitError();
    // Entries beyond the copied count stay zero from the fresh image, yet the count is set to 256
    // below in both branches.
    const int count = m_paletteCount < 0 ? 0 : (m_paletteCount > 256 ? 256 : m_paletteCount);
    std::memcpy(result.m_palette, m_palette, sizeof(kit::PaletteEntry) * static_cast<std::size_t>(count));
  } else if (!kit::ReduceRgbTo8Bit(GetBits(), m_width, m_height, GetRowBytes(), result.GetBits(), result.GetRowBytes(),
                                   256, result.m_palette, 1, 20, 0)) {
    return kit::GetLastKitError();
  }
  result.m_paletteCount = 256;
  return Deliver(target, result, *this);
}

int CRasterImage::MakeGray() {
  if (!IsValid()) return kStatusNoPixels;
  // A 1-bit image is left as it is and reported done; ConvertToGray itself would refuse that
  // depth.
  if (m_bits == 1) return kStatusOk;
  CRasterImage result;
  const int rc = ConvertToGray(result);
  if (rc != kStatusOk) return rc;
  return TakeOver(result);
}

int CRasterImage::ConvertToGray(CRasterImage& target) const {
  if (!IsValid()) return kStatusNoPixels;
  if (m_bits != 8 && m_bits != 24) return kStatusNoPixels;
  CRasterImage result;
  const int rc = result.Create(m_width, m_height, 8);
  if (rc != kStatusOk) return rc;
  if (m_bits == 8) {
    std::uint8_t grey[256];
    // All 256 entries are mapped, whatever m_paletteCount says. Example: pure red (255, 0, 0)
    // gives 0.299 * 255 = 76.245, which the cast cuts to 76.
    for (int i = 0; i < 256; ++i) {
      const kit::PaletteEntry& e = m_palette[i];
      grey[i] = static_cast<std::uint8_t>(0.114 * e.blue + 0.587 * e.green + 0.299 * e.red);
    }
    const unsigned srcRow = GetRowBytes(), dstRow = result.GetRowBytes();
    for (unsigned y = 0; y < m_height; ++y) {
      const std::uint8_t* s = GetBits() + static_cast<std::size_t>(y) * srcRow;
      std::uint8_t* d = result.GetBits() + static_cast<std::size_t>(y) * dstRow;
      for (unsigned x = 0; x < m_width; ++x) d[x] = grey[s[x]];
    }
  } else if (!kit::RgbToGray(GetBits(), m_width, m_height, 3, GetRowBytes(), result.GetBits(), result.GetRowBytes(),
                             0)) {
    return kit::GetLastKitError();
  }
  // The new palette is the identity grey ramp, so entry i is (i, i, i) and a pixel's index is its
  // grey level.
  for (int i = 0; i < 256; ++i) {
    result.m_palette[i].blue = static_cast<std::uint8_t>(i);
    result.m_palette[i].green = static_cast<std::uint8_t>(i);
    result.m_palette[i].red = static_cast<std::uint8_t>(i);
  }
  result.m_paletteCount = 256;
  return Deliver(target, result, *this);
}
