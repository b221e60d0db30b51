// Puts the view's composed canvas on a device context. Where the context draws with cairo (every
// window and memory context on GTK 3), the rows go straight onto it a band at a time through one
// small surface kept between paints: a whole-window bitmap (wxImage, then a pixbuf, then a cairo
// surface) made two fresh copies of the window's pixels at every change, some hundreds of page
// faults and a few milliseconds on the first paint alone.
#pragma once

#include <wx/bitmap.h>

struct _cairo_surface;
class wxDC;

namespace view {

class RgbCanvas;

class CanvasPainter {
public:
  // Rows per band.
  static constexpr int kBandRows = 32;

  CanvasPainter() = default;
  ~CanvasPainter();
  CanvasPainter(const CanvasPainter&) = delete;
  CanvasPainter& operator=(const CanvasPainter&) = delete;

  // Draws `canvas` at (0, 0). `composition` names the canvas's contents: the bitmap a context
  // without cairo gets is made again only when it changes.
  void Paint(wxDC& dc, const RgbCanvas& canvas, unsigned composition);

private:
  bool PaintInBands(wxDC& dc, const RgbCanvas& canvas);

  _cairo_surface* m_band = nullptr;
  wxBitmap m_bitmap;  // for contexts that do not draw with cairo
  unsigned m_bitmapOf = 0;
};

}  // namespace view
