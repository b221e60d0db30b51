// Zoom, scroll and mapping arithmetic of the pattern view.
#include "view/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace view {

namespace {

// Far beyond any screen or picture, yet with room for the small offsets added to mapped
// points (the crop handles' 7 pixels) without leaving the int range.
constexpr double kCoordLimit = 1.0e9;

bool InHalfOpen(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v < hi; }

// A degenerate rectangle from a to b widened by the grab distance, tested the usual way:
// left and top inclusive, right and bottom exclusive. A rectangle whose corners are the
// wrong way round holds nothing.
bool InGrabRect(KitPoint a, KitPoint b, KitPoint p) {
  return InHalfOpen(p.x, std::int64_t{a.x} - kCropGrab, std::int64_t{b.x} + kCropGrab) &&
         InHalfOpen(p.y, std::int64_t{a.y} - kCropGrab, std::int64_t{b.y} + kCropGrab);
}

// a - b as a float, without the int overflow a point far outside could cause.
float Diff(int a, int b) { return static_cast<float>(std::int64_t{a} - b); }

int ClampToImage(int v, int extent) {
  // Held at extent - 1 first, so an empty picture gives -1 as callers expect.
  const int lo = std::max(v, 0);
  return lo >= extent - 1 ? extent - 1 : lo;
}

}  // namespace

int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kCoordLimit) return static_cast<int>(kCoordLimit);
  if (v <= -kCoordLimit) return -static_cast<int>(kCoordLimit);
  return static_cast<int>(v);
}

std::optional<float> FitZoom(KitSize client, KitSize image) {
  if (client.cx <= 0 || client.cy <= 0 || image.cx <= 0 || image.cy <= 0) return std::nullopt;
  const float cw = static_cast<float>(client.cx);
  const float ch = static_cast<float>(client.cy);
  const float w = static_cast<float>(image.cx);
  const float h = static_cast<float>(image.cy);
  // The direction with the smaller client-to-picture ratio limits the fit.
  if (ch / h > cw / w) return (w + 1.0f) / cw;
  return (h + 1.0f) / ch;
}

float ZoomInStep(float zoom) {
  const float z = zoom * kZoomFactor;
  const float next = z > kMostZoomIn ? z : kMostZoomIn;
  return std::min(next, zoom);
}

float ZoomOutStep(float zoom, float fitZoom) {
  const float z = zoom / kZoomFactor;
  return fitZoom > z ? z : fitZoom;
}

int ClampScrollPos(const ScrollAxis& axis, int pos) {
  const int last = axis.page > 0 ? axis.max - axis.page + 1 : axis.max;
  return std::clamp(pos, 0, std::max(last, 0));
}

ScrollAxis UpdateScrollAxis(const ScrollAxis& old, int clientExtent, float zoom, int imageExtent) {
  const int visible = TruncToInt(static_cast<double>(static_cast<float>(clientExtent) * zoom));
  if (visible >= imageExtent || imageExtent <= 0) return ScrollAxis{};
  ScrollAxis next;
  next.max = imageExtent - 1;
  next.page = std::max(visible, 0);
  // Keep the centre of the shown part; a bar that was off (page 0) starts at 0.
  next.pos = ClampScrollPos(next, old.pos + (old.page - next.page) / 2);
  return next;
}

std::optional<int> ScrollRequest(const ScrollAxis& axis, ScrollCode code, int thumbPos) {
  std::int64_t pos = axis.pos;
  switch (code) {
    case ScrollCode::LineUp: pos -= axis.page / 10; break;
    case ScrollCode::LineDown: pos += axis.page / 10; break;
    case ScrollCode::PageUp: pos -= axis.page; break;
    case ScrollCode::PageDown: pos += axis.page; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: pos = thumbPos; break;
    default: return std::nullopt;
  }
  pos = std::clamp<std::int64_t>(pos, -1, std::int64_t{axis.max} + 1);
  return ClampScrollPos(axis, static_cast<int>(pos));
}

ViewLayout ComputeLayout(KitSize client, KitSize image, float zoom, KitPoint scroll) {
  ViewLayout layout;
  if (client.cx <= 0 || client.cy <= 0 || image.cx <= 0 || image.cy <= 0 || !(zoom > 0.0f)) return layout;
  const float cw = static_cast<float>(client.cx);
  const float ch = static_cast<float>(client.cy);
  const float w = static_cast<float>(image.cx);
  const float h = static_cast<float>(image.cy);
  // Shown size on screen and in the picture, each limited by the client area.
  const int dw = w / zoom < cw ? TruncToInt(w / zoom) : client.cx;
  const int dh = h / zoom < ch ? TruncToInt(h / zoom) : client.cy;
  const int sw = w < cw * zoom ? image.cx : std::min(TruncToInt(cw * zoom), image.cx);
  const int sh = h < ch * zoom ? image.cy : std::min(TruncToInt(ch * zoom), image.cy);
  const int sx = std::clamp(scroll.x, 0, image.cx - sw);
  const int sy = std::clamp(scroll.y, 0, image.cy - sh);
  layout.src = {sx, sy, sx + sw, sy + sh};
  layout.dest.left = client.cx / 2 - dw / 2;
  layout.dest.top = client.cy / 2 - dh / 2;
  layout.dest.right = layout.dest.left + dw;
  layout.dest.bottom = layout.dest.top + dh;
  return layout;
}

KitPoint ImageToView(const ViewLayout& layout, float zoom, KitPoint p) {
  if (!(zoom > 0.0f)) return {layout.dest.left, layout.dest.top};
  const float x = Diff(p.x, layout.src.left) / zoom + static_cast<float>(layout.dest.left);
  const float y = Diff(p.y, layout.src.top) / zoom + static_cast<float>(layout.dest.top);
  return {TruncToInt(x), TruncToInt(y)};
}

KitPoint ViewToImage(const ViewLayout& layout, float zoom, KitSize image, KitPoint p) {
  const float x = Diff(p.x, layout.dest.left) * zoom + static_cast<float>(layout.src.left);
  const float y = Diff(p.y, layout.dest.top) * zoom + static_cast<float>(layout.src.top);
  return {ClampToImage(TruncToInt(x), image.cx), ClampToImage(TruncToInt(y), image.cy)};
}

int HitTestCrop(KitPoint topLeft, KitPoint bottomRight, KitSize image, KitPoint p) {
  if (image.cx <= 0 || image.cy <= 0) return kCropNone;
  const KitPoint tl = topLeft;
  const KitPoint br = bottomRight;
  const KitPoint tr{br.x, tl.y};
  const KitPoint bl{tl.x, br.y};
  if (InGrabRect(tl, tl, p)) return kCropTopLeft;
  if (InGrabRect(tr, tr, p)) return kCropTopRight;
  if (InGrabRect(br, br, p)) return kCropBottomRight;
  if (InGrabRect(bl, bl, p)) return kCropBottomLeft;
  if (InGrabRect(tl, tr, p)) return kCropTop;
  if (InGrabRect(tr, br, p)) return kCropRight;
  if (InGrabRect(bl, br, p)) return kCropBottom;
  if (InGrabRect(tl, bl, p)) return kCropLeft;
  return kCropNone;
}

KitRect CropHandleRect(int code, KitPoint topLeft, KitPoint bottomRight) {
  const KitPoint tl = topLeft;
  const KitPoint br = bottomRight;
  const KitPoint tr{br.x, tl.y};
  const KitPoint bl{tl.x, br.y};
  KitPoint a;
  KitPoint b;
  switch (code) {
    case kCropTopLeft: a = b = tl; break;
    case kCropTopRight: a = b = tr; break;
    case kCropBottomRight: a = b = br; break;
    case kCropBottomLeft: a = b = bl; break;
    case kCropTop:
      a = tl;
      b = tr;
      break;
    case kCropRight:
      a = tr;
      b = br;
      break;
    case kCropBottom:
      a = bl;
      b = br;
      break;
    case kCropLeft:
      a = tl;
      b = bl;
      break;
    default: return KitRect{};
  }
  return {a.x - kCropGrab, a.y - kCropGrab, b.x + kCropGrab, b.y + kCropGrab};
}

int WheelZoom::Add(int rotation, int wheelDelta, bool horizontal) {
  if (horizontal || rotation == 0) return 0;
  const int delta = wheelDelta > 0 ? wheelDelta : 120;
  // A turn against the gathered direction starts a new gathering.
  if ((rotation > 0) != (m_sum > 0) && m_sum != 0) m_sum = 0;
  const std::int64_t sum = std::int64_t{m_sum} + rotation;
  if (sum >= delta) {
    m_sum = 0;
    return 1;
  }
  if (sum <= -delta) {
    m_sum = 0;
    return -1;
  }
  m_sum = static_cast<int>(sum);
  return 0;
}

}  // namespace view
