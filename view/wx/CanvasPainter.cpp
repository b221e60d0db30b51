/*
 * Puts the composed RGB canvas on a device context. Paint first tries the cairo path, which fills
 * one band surface of kBandRows rows at a time with the canvas's rows and draws each band at its
 * place. The band surface is kept between paints and made again only when the canvas width
 * changes. When the context has no cairo, or the surface cannot be made, a wxBitmap of the whole
 * canvas is drawn instead; it is rebuilt only when the composition number differs from the one it
 * was made for.
 */
#include "view/wx/CanvasPainter.h"

#include <cairo.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>

#include "view/RgbCanvas.h"

namespace view {

CanvasPainter::~CanvasPainter() {
  if (m_band) cairo_surface_destroy(m_band);
}

void CanvasPainter::Paint(wxDC& dc, const RgbCanvas& canvas, unsigned composition) {
  if (canvas.IsEmpty()) return;
  // A false answer means no cairo context or no band surface, and the bitmap path below is taken.
  if (PaintInBands(dc, canvas)) return;
  if (!m_bitmap.IsOk() || m_bitmapOf != composition) {
    // The canvas has wxImage's own layout: the image borrows its rows without a copy.
    wxImage image(canvas.GetWidth(), canvas.GetHeight(), const_cast<unsigned char*>(canvas.GetBits()), true);
    m_bitmap = wxBitmap(image);
    m_bitmapOf = composition;
  }
  dc.DrawBitmap(m_bitmap, 0, 0, false);
}

bool CanvasPainter::PaintInBands(wxDC& dc, const RgbCanvas& canvas) {
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  if (!cr) return false;
  const int width = canvas.GetWidth();
  const int height = canvas.GetHeight();
  // The band is always kBandRows high, so only a change of canvas width makes it unusable.
  if (m_band && cairo_image_surface_get_width(m_band) != width) {
    cairo_surface_destroy(m_band);
    m_band = nullptr;
  }
  if (!m_band) {
    m_band = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kBandRows);
    if (cairo_surface_status(m_band) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(m_band);
      m_band = nullptr;
      return false;
    }
  }
  const int stride = cairo_image_surface_get_stride(m_band);
  cairo_save(cr);
  // Height 100 gives bands at tops 0, 32, 64 and 96; the last one has min(32, 100 - 96) = 4 rows.
  for (int top = 0; top < height; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    // Cairo may still hold the band from the last fill: it lets go of it here.
    cairo_surface_flush(m_band);
    unsigned char* band = cairo_image_surface_get_data(m_band);
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* in = canvas.Row(top + y);
      // Rows are addressed by cairo's stride, which may be wider than width * 4 bytes.
      auto* out = reinterpret_cast<std::uint32_t*>(band + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < width; ++x, in += 3)
        out[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
    cairo_surface_mark_dirty(m_band);
    // Offsetting the source by top puts band row 0 on window row top; the rectangle limits the
    // fill to the rows written, which is 4 in a last band of 4.
    cairo_set_source_surface(cr, m_band, 0, top);
    cairo_rectangle(cr, 0, top, width, rows);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  return true;
}

}  // namespace view
