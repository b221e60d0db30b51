// Overlay geometry of the pattern view.
#include "view/ViewOverlays.h"

#include <algorithm>
#include <cmath>

namespace view {

// An empty box (no width or no height) has no pixel centre to clip to, so there is nothing to
// return.
std::optional<Segment> ClipSegment(Segment s, KitRect box) {
  if (box.right <= box.left || box.bottom <= box.top) return std::nullopt;
  // Liang-Barsky in doubles against the pixel centres' range, so far-away ends cost
  // nothing and the clipped ends stay inside the box.
  const double x0 = s.a.x, y0 = s.a.y;
  const double dx = static_cast<double>(s.b.x) - x0, dy = static_cast<double>(s.b.y) - y0;
  // The right and bottom edges are exclusive, so the last pixel inside is one less: a box {0, 0,
  // 10, 10} clips to x and y in 0..9.
  const double xmin = box.left, xmax = box.right - 1, ymin = box.top, ymax = box.bottom - 1;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this border lies wholly outside it when its start is on the wrong side
    // (q below 0), so it misses the box.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return std::nullopt;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the line enters across this border, which raises t0; a positive p means
    // it leaves, which lowers t1. Once t0 passes t1 nothing is left. For (-10, 5) to (20, 5) in
    // {0, 0, 10, 10}: t0 = 1/3 and t1 = 19/30, giving (0, 5) to (9, 5).
    if (p[i] < 0.0) {
      if (t > t1) return std::nullopt;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return std::nullopt;
      if (t < t1) t1 = t;
    }
  }
  auto at = [&](double t) {
    // Rounding a parameter that lies exactly on a border can still step half a pixel out, so the
    // clamp holds both ends on the box's pixels.
    const double x = std::clamp(std::round(x0 + t * dx), xmin, xmax);
    const double y = std::clamp(std::round(y0 + t * dy), ymin, ymax);
    return KitPoint{static_cast<int>(x), static_cast<int>(y)};
  };
  return Segment{at(t0), at(t1)};
}

Segment MeasureLineOnView(const ViewLayout& layout, float zoom, KitPoint from, KitPoint to) {
  return {ImageToView(layout, zoom, from), ImageToView(layout, zoom, to)};
}

KitPoint NumberTextOrigin(KitPoint labelOnView, KitSize text) {
  return {labelOnView.x - text.cx / 2, labelOnView.y - text.cy / 2};
}

// Integer division: 96 dpi gives 24 pixels and 120 dpi gives 30.
int GridSpacing(int screenDpi) { return screenDpi / 4; }

GridLines ComputeGrid(KitRect dest, int spacing) {
  GridLines grid;
  if (spacing < 1) return grid;
  // The loop counter is long long so that adding the spacing near the int maximum cannot overflow.
  // The first line sits one spacing in, which keeps the border off the grid: top 0, bottom 50 and
  // spacing 24 give rows 24 and 48.
  for (long long y = static_cast<long long>(dest.top) + spacing; y < dest.bottom; y += spacing)
    grid.rows.push_back(static_cast<int>(y));
  for (long long x = static_cast<long long>(dest.left) + spacing; x < dest.right; x += spacing)
    grid.columns.push_back(static_cast<int>(x));
  return grid;
}

CropBox CropBoxOnView(const ViewLayout& layout, float zoom, KitRect crop) {
  return {ImageToView(layout, zoom, {crop.left, crop.top}), ImageToView(layout, zoom, {crop.right, crop.bottom})};
}

std::array<KitRect, kCropBandWidth> CropBandRects(const CropBox& box) {
  std::array<KitRect, kCropBandWidth> rects;
  // Outline i is inset by i pixels on every side, so index 0 lies on the box's corners.
  for (int i = 0; i < kCropBandWidth; ++i)
    rects[static_cast<std::size_t>(i)] = {box.topLeft.x + i, box.topLeft.y + i, box.bottomRight.x - i,
                                          box.bottomRight.y - i};
  return rects;
}

std::array<KitRect, 8> CropHandles(const CropBox& box) {
  std::array<KitRect, 8> handles;
  // Hit codes 1..8 are contiguous, so code - 1 is the array slot and CropHandleRect never reaches
  // its empty default case here.
  for (int code = kCropTopLeft; code <= kCropLeft; ++code)
    handles[static_cast<std::size_t>(code - 1)] = CropHandleRect(code, box.topLeft, box.bottomRight);
  return handles;
}

}  // namespace view
