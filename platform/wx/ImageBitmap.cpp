/*
 * Converts CRasterImage pictures of 24, 8 or 1 bits into wxImage and wxBitmap, draws them on
 * device contexts, and reads bitmaps back into 24-bit pictures. ToImage is the common first step:
 * ToBitmap and StretchDraw call it and Draw calls ToBitmap, so a conversion failure ends each of
 * them with the same code. Every public function starts by clearing the kit's last error, and each
 * error path either goes through Failed or returns the kit's last error, so the returned code and
 * that error agree. Results are built in locals and handed to the caller's object only on success.
 */
#include "platform/wx/ImageBitmap.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/dcps.h>
#include <wx/image.h>

#include <cstring>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_convert.h"
#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

namespace platform {
namespace {

// Records the error in the kit and hands back its code, so each error path is a single return
// statement.
int Failed(int code, const char* text) {
  kit::SetLastKitError(code, text);
  return code;
}

// Both printer and PostScript contexts count as printers; StretchDraw gives them the unscaled
// picture.
bool IsPrinter(const wxDC& dc) {
  return wxDynamicCast(&dc, wxPrinterDC) != nullptr || wxDynamicCast(&dc, wxPostScriptDC) != nullptr;
}

}  // namespace

int ToImage(const CRasterImage& image, wxImage& out) {
  kit::ClearKitError();
  if (!image.IsValid()) return Failed(kStatusNoPixels, "no pixels");
  const unsigned w = image.m_width, h = image.m_height;
  // A size whose 24-bit byte count the kit refuses is rejected before wxImage allocates; the code
  // returned is whatever the check left as the kit's last error.
  if (!kit::CheckedImageBytes(w, h, 24, nullptr)) return kit::GetLastKitError();
  // Not cleared on creation: every supported depth below writes each pixel.
  wxImage result(static_cast<int>(w), static_cast<int>(h), false);
  if (!result.IsOk()) return Failed(kit::kErrNoMemory, "wxImage could not be made");
  unsigned char* rgb = result.GetData();  // unpadded R, G, B rows: the same layout as ours
  const std::uint8_t* src = image.GetBits();
  const std::size_t rowBytes = image.GetRowBytes();
  switch (image.m_bits) {
    case 24: std::memcpy(rgb, src, 3ull * w * h); break;
    case 8:
      // Each palette index becomes its RGB triple; source rows are rowBytes apart, output rows 3 *
      // w bytes apart.
      if (!kit::ExpandPaletteToRgb(src, w, h, rowBytes, rgb, 3ull * w, image.m_paletteCount, image.m_palette, 0))
        return kit::GetLastKitError();
      break;
    case 1: {
      const kit::PaletteEntry* pal = image.m_palette;
      const int count = image.m_paletteCount;
      // The two colours come from the first two palette entries; an entry the palette lacks is
      // black.
      const std::uint8_t colour[2][3] = {
          {count > 0 ? pal[0].red : std::uint8_t{0}, count > 0 ? pal[0].green : std::uint8_t{0},
           count > 0 ? pal[0].blue : std::uint8_t{0}},
          {count > 1 ? pal[1].red : std::uint8_t{0}, count > 1 ? pal[1].green : std::uint8_t{0},
           count > 1 ? pal[1].blue : std::uint8_t{0}}};
      for (unsigned y = 0; y < h; ++y) {
        const std::uint8_t* row = src + y * rowBytes;
        unsigned char* d = rgb + 3ull * w * y;
        // Most significant bit first: x = 10 reads byte 1 of the row, bit 7 - 2 = 5.
        for (unsigned x = 0; x < w; ++x, d += 3) std::memcpy(d, colour[(row[x >> 3] >> (7 - (x & 7))) & 1], 3);
      }
      break;
    }
    default: return Failed(kit::kErrUnsupported, "unsupported depth");
  }
  out = result;
  return kStatusOk;
}

int ToBitmap(const CRasterImage& image, wxBitmap& bitmap) {
  wxImage img;
  const int rc = ToImage(image, img);
  if (rc != kStatusOk) return rc;
  wxBitmap result(img);
  if (!result.IsOk()) return Failed(kit::kErrLibrary, "bitmap could not be made");
  bitmap = result;
  return kStatusOk;
}

int Draw(const CRasterImage& image, wxDC& dc, kit::KitPoint at) {
  wxBitmap bitmap;
  const int rc = ToBitmap(image, bitmap);
  if (rc != kStatusOk) return rc;
  dc.DrawBitmap(bitmap, at.x, at.y, false);
  return kStatusOk;
}

int StretchDraw(const CRasterImage& image, wxDC& dc, kit::KitRect rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  wxImage img;
  const int rc = ToImage(image, img);
  if (rc != kStatusOk) return rc;
  // Tested after the conversion, so an empty rectangle still reports a picture that cannot be
  // converted; with left 10 and right 110 the width is 100.
  if (width <= 0 || height <= 0) return kStatusOk;  // nothing to cover
  // A printer gets the picture at full resolution and scales it itself. So does a screen
  // rectangle too large to smooth into a temporary picture.
  if (IsPrinter(dc) ||
      !kit::CheckedImageBytes(static_cast<unsigned>(width), static_cast<unsigned>(height), 24, nullptr)) {
    // The size check in the condition may have left an error; this path succeeds, so it is
    // cleared.
    kit::ClearKitError();
    wxBitmap bitmap(img);
    if (!bitmap.IsOk()) return Failed(kit::kErrLibrary, "bitmap could not be made");
    wxMemoryDC source;
    // Selected only for reading, and deselected below before the bitmap goes out of scope.
    source.SelectObjectAsSource(bitmap);
    dc.StretchBlit(rect.left, rect.top, width, height, &source, 0, 0, bitmap.GetWidth(), bitmap.GetHeight());
    source.SelectObject(wxNullBitmap);
    return kStatusOk;
  }
  // Smoothed to exactly width x height pixels here, then drawn without further scaling.
  wxBitmap scaled(img.Scale(width, height, wxIMAGE_QUALITY_HIGH));
  if (!scaled.IsOk()) return Failed(kit::kErrLibrary, "bitmap could not be made");
  dc.DrawBitmap(scaled, rect.left, rect.top, false);
  return kStatusOk;
}

bool GetBitmapDimensions(const wxBitmap& bitmap, int* width, int* height) {
  kit::ClearKitError();
  if (!bitmap.IsOk()) return kit::Fail(kStatusNoPixels, "no bitmap");
  if (width) *width = bitmap.GetWidth();
  if (height) *height = bitmap.GetHeight();
  return true;
}

int BitmapToRgb(const wxBitmap& bitmap, CRasterImage& target) {
  kit::ClearKitError();
  if (!bitmap.IsOk()) return Failed(kStatusNoPixels, "no bitmap");
  const wxImage img = bitmap.ConvertToImage();
  if (!img.IsOk() || img.GetWidth() <= 0 || img.GetHeight() <= 0)
    return Failed(kit::kErrLibrary, "bitmap could not be read");
  const unsigned w = static_cast<unsigned>(img.GetWidth()), h = static_cast<unsigned>(img.GetHeight());
  CRasterImage result;
  const int rc = result.Create(w, h, 24);
  if (rc != kStatusOk) return rc;
  const unsigned char* rgb = img.GetData();
  // wxImage data is unpadded RGB, so it is copied whole; transparency is applied in place
  // afterwards.
  std::memcpy(result.GetBits(), rgb, 3ull * w * h);
  if (img.HasAlpha()) {
    // Paper is white: what shows through a transparent pixel is white.
    const unsigned char* alpha = img.GetAlpha();
    std::uint8_t* d = result.GetBits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
      for (int c = 0; c < 3; ++c)
        d[3 * i + c] = static_cast<std::uint8_t>((d[3 * i + c] * alpha[i] + 255 * (255 - alpha[i]) + 127) / 255);
  } else if (img.HasMask()) {
    // With a mask and no alpha, pixels of exactly the mask colour become white.
    const unsigned char mr = img.GetMaskRed(), mg = img.GetMaskGreen(), mb = img.GetMaskBlue();
    std::uint8_t* d = result.GetBits();
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
      if (d[3 * i] == mr && d[3 * i + 1] == mg && d[3 * i + 2] == mb) d[3 * i] = d[3 * i + 1] = d[3 * i + 2] = 255;
  }
  // Only here does the finished picture reach target, so every failure above leaves it as it was.
  return target.TakeOver(result);
}

}  // namespace platform
