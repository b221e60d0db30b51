// Size and orientation changes of CRasterImage: resampling, filling, turning, cropping.
// The in-place operations build the result in a temporary image and move it in, so on
// failure the image keeps its pixels.
#include <cstring>
#include <utility>

#include "imaging/kit/kit_cropfill.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_geometry.h"
#include "imaging/kit/kit_quantize.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/raster_image.h"

namespace {

// Runs the resampler the mode selects for the source's depth into `dst` (already created).
bool ResampleByMode(const CRasterImage& src, CRasterImage& dst, int mode) {
  // The sides are taken from both images, so the caller must already have created `dst` at the
  // target size and the source's depth; every resampler writes straight into `dst`'s buffer using
  // each image's own row bytes.
  const unsigned sw = src.m_width, sh = src.m_height, dw = dst.m_width, dh = dst.m_height;
  const std::uint8_t* s = src.GetBits();
  std::uint8_t* d = dst.GetBits();
  const std::size_t srb = src.GetRowBytes(), drb = dst.GetRowBytes();
  // The picture counts as enlarging when either side grows. For example, 100 x 50 to 200 x 40
  // counts as enlarging, so the smooth mode uses bicubic there even though the height shrinks.
  const bool enlarging = dw > sw || dh > sh;
  // Each depth selects its own resampler family. 24-bit pictures pass 3 bytes per pixel to the
  // kit.
  switch (src.m_bits) {
    case 24:
      switch (mode) {
        // Smooth and area-shrink modes average areas only when no side grows. Otherwise they fall
        // back to bicubic and bilinear respectively.
        case kResizeSmooth:
          return enlarging ? kit::ResizeBicubic(s, sw, sh, srb, d, dw, dh, drb, 3)
                           : kit::ShrinkAreaAverage(s, sw, sh, srb, d, dw, dh, drb, 3, 1);
        case kResizeBicubic: return kit::ResizeBicubic(s, sw, sh, srb, d, dw, dh, drb, 3);
        case kResizeAreaShrink:
          return enlarging ? kit::ResizeBilinear(s, sw, sh, srb, d, dw, dh, drb, 3)
                           : kit::ShrinkAreaAverage(s, sw, sh, srb, d, dw, dh, drb, 3, 1);
        case kResizeNearest: return kit::ResizeNearest(s, sw, sh, srb, d, dw, dh, drb, 3);
        case kResizeLanczos: return kit::ResampleFiltered(s, sw, sh, srb, d, dw, dh, drb, 3, kit::kKernelLanczos3);
        case kResizeCatmullRom: return kit::ResampleFiltered(s, sw, sh, srb, d, dw, dh, drb, 3, kit::kKernelCatmullRom);
        case kResizeMitchell: return kit::ResampleFiltered(s, sw, sh, srb, d, dw, dh, drb, 3, kit::kKernelMitchell);
        default: return kit::ResizeBilinear(s, sw, sh, srb, d, dw, dh, drb, 3);
      }
    // Nearest copies palette indices as 1-byte pixels. Every other 8-bit mode, apart from a pure
    // area shrink, goes through the palette-aware resizer.
    case 8:
      if (mode == kResizeNearest) return kit::ResizeNearest(s, sw, sh, srb, d, dw, dh, drb, 1);
      if (mode == kResizeAreaShrink && !enlarging)
        return kit::ShrinkPalette8AreaAverage(s, sw, sh, srb, d, dw, dh, drb, src.m_palette, src.m_paletteCount, 0);
      return kit::ResizePalette8(s, sw, sh, srb, d, dw, dh, drb, src.m_paletteCount, src.m_palette);
    case 1:
      if (mode == kResizeAreaShrink && !enlarging) {
        // The whole source is counted first. A threshold of 64 is used when zero pixels outnumber
        // one pixels, and 192 otherwise, so a tie also gives 192.
        std::uint64_t zeros = 0, ones = 0;
        if (!kit::Count1BitPixels(s, sw, sh, srb, &zeros, &ones)) return false;
        return kit::Shrink1BitThreshold(s, sw, sh, srb, d, dw, dh, drb, zeros > ones ? 64 : 192, 0);
      }
      return kit::Resize1Bit(s, sw, sh, srb, d, dw, dh, drb);
    // The kit error is set here so that ResizeFrom has a code to return for depths other than 1, 8
    // and 24.
    default: kit::SetLastKitError(kit::kErrUnsupported, "unsupported depth"); return false;
  }
}

}  // namespace

// The result is built in a separate image and moved in only on success, so a failed resize leaves
// this image's pixels as they were.
int CRasterImage::Resize(kit::KitSize size, int mode) {
  CRasterImage result;
  const int rc = result.ResizeFrom(*this, size, mode);
  if (rc != kStatusOk) return rc;
  return TakeOver(result);
}

int CRasterImage::ResizeFrom(const CRasterImage& src, unsigned width, unsigned height, int mode) {
  if (!src.IsValid()) return kStatusNoPixels;
  // When the size is unchanged, the mode is ignored and the result is a plain copy.
  if (width == src.m_width && height == src.m_height) return CopyFrom(src);
  // Resizing into itself is routed through Resize, so Create never runs on the very image the
  // resampler is about to read.
  if (&src == this) return Resize(kit::KitSize{static_cast<int>(width), static_cast<int>(height)}, mode);
  int rc = Create(width, height, src.m_bits);
  if (rc != kStatusOk) {
    Free();
    return rc;
  }
  if (!ResampleByMode(src, *this, mode)) {
    // An unfilled buffer is not a picture: leave this image empty rather than garbage.
    rc = kit::GetLastKitError();
    Free();
    // The kit error code is used when one is set. When none is set, kErrLibrary is returned, so a
    // failed resample never reports kStatusOk.
    return rc != kStatusOk ? rc : kit::kErrLibrary;
  }
  // The palette count is clamped to the 256-entry array. For example, -1 copies nothing and 300
  // copies 256 entries.
  const int count = src.m_paletteCount < 0 ? 0 : (src.m_paletteCount > 256 ? 256 : src.m_paletteCount);
  std::memcpy(m_palette, src.m_palette, sizeof(kit::PaletteEntry) * static_cast<std::size_t>(count));
  m_paletteCount = count;
  // File type and resolution are copied only after a successful resample. A failure leaves this
  // image freed, with no description.
  m_fileType = src.m_fileType;
  m_xRes = src.m_xRes;
  m_yRes = src.m_yRes;
  m_resUnit = src.m_resUnit;
  return kStatusOk;
}

int CRasterImage::Fill(kit::ColorRef colour) {
  if (!IsValid()) return kStatusNoPixels;
  // The fill rectangle covers the whole picture: left 0, top 0, right the width, bottom the
  // height.
  const kit::KitRect all{0, 0, static_cast<int>(m_width), static_cast<int>(m_height)};
  bool ok = true;
  switch (m_bits) {
    case 24: ok = kit::FillImageRect(GetBits(), m_width, m_height, 3, GetRowBytes(), all, colour, 0); break;
    case 8: {
      // Without a palette there is nothing to match: entry 0 it is.
      int index = 0;
      // The matcher is built from the current palette, used for one lookup, and then destroyed.
      if (kit::ColorMatcher* matcher = kit::CreateColorMatcher(m_palette, m_paletteCount)) {
        index = kit::FindNearestPaletteIndex(matcher, kit::RedOf(colour), kit::GreenOf(colour), kit::BlueOf(colour));
        kit::DestroyColorMatcher(matcher);
      }
      ok =
          kit::FillImageRect(GetBits(), m_width, m_height, 1, GetRowBytes(), all, static_cast<std::uint32_t>(index), 0);
      break;
    }
    case 1: ok = kit::FillImageRect1Bit(GetBits(), m_width, m_height, GetRowBytes(), all, colour); break;
    // Other depths leave the pixels untouched and still return kStatusOk.
    default: break;
  }
  return ok ? kStatusOk : kit::GetLastKitError();
}

int CRasterImage::Rotate(double angle, kit::ColorRef background, bool fast) {
  if (!IsValid()) return kStatusNoPixels;
  // A zero angle returns before any checks or allocation, so the image stays exactly as it was.
  if (angle == 0.0) return kStatusOk;
  if (m_bits != 1 && m_bits != 8 && m_bits != 24) return kStatusNoPixels;
  kit::KitSize size;
  // The canvas size is the rotated bounding box. A too-large result is reported as
  // kStatusNoMemory.
  if (!kit::GetRotatedSize(m_width, m_height, angle, &size, nullptr, nullptr)) {
    const int code = kit::GetLastKitError();
    return code == kit::kErrTooLarge ? kStatusNoMemory : code;
  }
  CRasterImage canvas;
  const int rc = canvas.Create(size, m_bits);
  if (rc != kStatusOk) return rc;
  // The canvas takes this image's palette first, so filling an 8-bit canvas matches the background
  // against the same colours the picture uses.
  canvas.CopyPalette(*this);
  // The turn writes every canvas pixel that shows the picture: a colour canvas gets the
  // background only around it.
  if (m_bits == 24) {
    if (!kit::FillRotatedBackground(canvas.GetBits(), canvas.GetRowBytes(), canvas.m_width, canvas.m_height, 3, m_width,
                                    m_height, angle, background))
      return kit::GetLastKitError();
  } else if (const int filled = canvas.Fill(background); filled != kStatusOk) {
    return filled;
  }
  bool ok = false;
  const unsigned cw = canvas.m_width, ch = canvas.m_height;
  switch (m_bits) {
    case 24:
      // 24-bit pictures turn with bicubic sampling and 8-bit ones with bilinear sampling through
      // the palette. When `fast` is set, both use nearest sampling.
      ok = kit::RotateImage(GetBits(), m_width, m_height, 3, GetRowBytes(), canvas.GetBits(), canvas.GetRowBytes(), cw,
                            ch, nullptr, 0, angle, fast ? kit::kRotateNearest : kit::kRotateBicubic);
      break;
    case 8:
      ok = kit::RotateImage(GetBits(), m_width, m_height, 1, GetRowBytes(), canvas.GetBits(), canvas.GetRowBytes(), cw,
                            ch, m_palette, m_paletteCount, angle, fast ? kit::kRotateNearest : kit::kRotateBilinear);
      break;
    default:
      // 1-bit pictures receive `!fast` as the kit's flag instead of a sampling mode.
      ok = kit::Rotate1Bit(GetBits(), m_width, m_height, GetRowBytes(), canvas.GetBits(), canvas.GetRowBytes(), cw, ch,
                           angle, !fast);
      break;
  }
  // A canvas holding only background is no turned picture: keep the image instead.
  if (!ok) return kit::GetLastKitError();
  return TakeOver(canvas);
}

int CRasterImage::Crop(kit::KitRect rect) {
  if (!IsValid()) return kStatusNoPixels;
  if (m_bits != 1 && m_bits != 8 && m_bits != 24) return kStatusNoPixels;
  // Normalise, make right and bottom exclusive, then keep only what lies in the picture.
  std::int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  right += 1;
  bottom += 1;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > m_width) right = m_width;
  if (bottom > m_height) bottom = m_height;
  const kit::KitRect cut{static_cast<int>(left < right ? left : 0), static_cast<int>(top < bottom ? top : 0),
                         static_cast<int>(left < right ? right : 0), static_cast<int>(top < bottom ? bottom : 0)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) {
    // Nothing of the picture is inside: the kit refuses the rectangle, and its code is the
    // status.
    (void)kit::CropImage(GetBits(), m_width, m_height, GetRowBytes(), GetBits(), GetRowBytes(), cut, 1);
    return kit::GetLastKitError();
  }
  CRasterImage result;
  const int rc =
      result.Create(static_cast<unsigned>(cut.right - cut.left), static_cast<unsigned>(cut.bottom - cut.top), m_bits);
  if (rc != kStatusOk) return rc;
  result.CopyPalette(*this);
  // 1-bit pictures use their own cropper. The 8- and 24-bit paths pass `m_bits / 8`, that is 1 or
  // 3 bytes per pixel.
  const bool ok = m_bits == 1 ? kit::Crop1Bit(GetBits(), m_width, m_height, GetRowBytes(), result.GetBits(),
                                              result.GetRowBytes(), cut)
                              : kit::CropImage(GetBits(), m_width, m_height, GetRowBytes(), result.GetBits(),
                                               result.GetRowBytes(), cut, m_bits / 8);
  if (!ok) return kit::GetLastKitError();
  // The cropped picture replaces this one only after the copy succeeds.
  return TakeOver(result);
}
