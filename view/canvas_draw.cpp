// Overlay drawing into the view's off-screen picture.
#include "view/canvas_draw.h"

#include <algorithm>
#include <cstdlib>

#include "view/ViewOverlays.h"

namespace view {

namespace {

using kit::ColorRef;
using kit::KitPoint;
using kit::KitRect;

// Pixels are three bytes, red first; nothing is checked here, so the pointer must already lie on
// the canvas.
void Put(std::uint8_t* p, ColorRef c) {
  p[0] = static_cast<std::uint8_t>(kit::RedOf(c));
  p[1] = static_cast<std::uint8_t>(kit::GreenOf(c));
  p[2] = static_cast<std::uint8_t>(kit::BlueOf(c));
}

// Drops points off the canvas, which ThickLine's three-by-three pen reaches near the edges.
void PutChecked(RgbCanvas& canvas, int x, int y, ColorRef c) {
  if (canvas.Contains(x, y)) Put(canvas.Row(y) + static_cast<std::ptrdiff_t>(x) * 3, c);
}

// Exclusive-or undoes itself: a byte 255 masked with 255 gives 0, and masking again gives 255.
void XorChecked(RgbCanvas& canvas, int x, int y, ColorRef mask) {
  if (!canvas.Contains(x, y)) return;
  std::uint8_t* p = canvas.Row(y) + static_cast<std::ptrdiff_t>(x) * 3;
  p[0] ^= static_cast<std::uint8_t>(kit::RedOf(mask));
  p[1] ^= static_cast<std::uint8_t>(kit::GreenOf(mask));
  p[2] ^= static_cast<std::uint8_t>(kit::BlueOf(mask));
}

// The result is empty or inverted when r lies wholly off the canvas, and loops over it then run no
// times.
KitRect ClipToCanvas(const RgbCanvas& canvas, KitRect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, canvas.GetWidth());
  r.bottom = std::min(r.bottom, canvas.GetHeight());
  return r;
}

// Calls f(x, y) once for each pixel of a rectangle's one-pixel outline that lies on the
// canvas; a pixel shared by two sides (a rectangle one pixel wide or high) comes once.
template <typename F>
void ForEachOutlinePixel(const RgbCanvas& canvas, KitRect r, F f) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int last = r.right - 1, bottom = r.bottom - 1;
  const KitRect c = ClipToCanvas(canvas, r);
  for (int x = c.left; x < c.right; ++x) {
    // The top and bottom rows span the clipped columns and carry the corners; the bottom row is
    // skipped when it is the top row, since an exclusive-or visited twice would cancel.
    if (r.top >= 0 && r.top < canvas.GetHeight()) f(x, r.top);
    if (bottom != r.top && bottom >= 0 && bottom < canvas.GetHeight()) f(x, bottom);
  }
  // The side columns take only rows strictly between top and bottom. For r = {2, 5, 3, 6}, a
  // single pixel, the row loop visits (2, 5) once and this loop visits nothing.
  for (int y = std::max(c.top, r.top + 1); y < std::min(c.bottom, bottom); ++y) {
    if (r.left >= 0 && r.left < canvas.GetWidth()) f(r.left, y);
    if (last != r.left && last >= 0 && last < canvas.GetWidth()) f(last, y);
  }
}

}  // namespace

void FillRect(RgbCanvas& canvas, KitRect r, ColorRef colour) {
  r = ClipToCanvas(canvas, r);
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* p = canvas.Row(y) + static_cast<std::ptrdiff_t>(r.left) * 3;
    for (int x = r.left; x < r.right; ++x, p += 3) Put(p, colour);
  }
}

// Put needs no check here because the outline walk passes only on-canvas pixels.
void FrameRect(RgbCanvas& canvas, KitRect r, ColorRef colour) {
  ForEachOutlinePixel(canvas, r,
                      [&](int x, int y) { Put(canvas.Row(y) + static_cast<std::ptrdiff_t>(x) * 3, colour); });
}

void XorFrameRect(RgbCanvas& canvas, KitRect r, ColorRef mask) {
  ForEachOutlinePixel(canvas, r, [&](int x, int y) { XorChecked(canvas, x, y, mask); });
}

void DottedRow(RgbCanvas& canvas, int y, int x0, int x1, int on, int off, ColorRef ink, ColorRef gap) {
  // The dot phase counts from x0 even when x0 lies left of the canvas, so scrolling keeps the dots
  // in place. With 3 on, 3 off and x0 = -4, pixel 0 is at phase 4, a gap.
  if (y < 0 || y >= canvas.GetHeight() || on < 1 || off < 0) return;
  const int period = on + off;
  for (int x = std::max(x0, 0); x < std::min(x1, canvas.GetWidth()); ++x)
    Put(canvas.Row(y) + static_cast<std::ptrdiff_t>(x) * 3, (x - x0) % period < on ? ink : gap);
}

void DottedColumn(RgbCanvas& canvas, int x, int y0, int y1, int on, int off, ColorRef ink, ColorRef gap) {
  if (x < 0 || x >= canvas.GetWidth() || on < 1 || off < 0) return;
  const int period = on + off;
  for (int y = std::max(y0, 0); y < std::min(y1, canvas.GetHeight()); ++y)
    Put(canvas.Row(y) + static_cast<std::ptrdiff_t>(x) * 3, (y - y0) % period < on ? ink : gap);
}

void ThickLine(RgbCanvas& canvas, KitPoint a, KitPoint b, ColorRef colour) {
  // Clip first (with room for the pen's half width), so a line whose ends lie far off
  // the canvas costs only the visible part.
  const std::optional<Segment> s = ClipSegment({a, b}, {-1, -1, canvas.GetWidth() + 1, canvas.GetHeight() + 1});
  if (!s) return;
  int x = s->a.x, y = s->a.y;
  // Bresenham's walk in any direction, with dy kept negative so one error term serves both axes.
  // From (0, 0) to (3, 1) the centres are (0, 0), (1, 0), (2, 1), (3, 1).
  const int dx = std::abs(s->b.x - x), dy = -std::abs(s->b.y - y);
  const int stepX = x < s->b.x ? 1 : -1, stepY = y < s->b.y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) PutChecked(canvas, x + ox, y + oy, colour);
    // The test comes after the stamp, so the end point is drawn too.
    if (x == s->b.x && y == s->b.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
}

void BlendMask(RgbCanvas& canvas, int x, int y, int maskWidth, int maskHeight, const std::uint8_t* coverage,
               ColorRef colour) {
  if (!coverage || maskWidth <= 0 || maskHeight <= 0) return;
  const int ink[3] = {kit::RedOf(colour), kit::GreenOf(colour), kit::BlueOf(colour)};
  const KitRect c = ClipToCanvas(canvas, {x, y, x + maskWidth, y + maskHeight});
  for (int py = c.top; py < c.bottom; ++py) {
    // Clipping can start below y or right of x, so the mask is read at the clipped pixel's offset
    // from its corner.
    const std::uint8_t* m = coverage + static_cast<std::ptrdiff_t>(py - y) * maskWidth;
    std::uint8_t* p = canvas.Row(py) + static_cast<std::ptrdiff_t>(c.left) * 3;
    for (int px = c.left; px < c.right; ++px, p += 3) {
      const int a = m[px - x];
      if (a == 0) continue;
      // A rounded blend over 255. White under black ink at a = 128 gives (255 * 127 + 127) / 255 =
      // 127, and a = 255 gives the ink exactly.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] * (255 - a) + ink[k] * a + 127) / 255);
    }
  }
}

}  // namespace view
