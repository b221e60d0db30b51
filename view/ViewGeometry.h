// The pattern view's arithmetic without a window: zoom steps and the fit, the scroll bars'
// ranges, which part of the picture is shown where, and the mapping between client and
// picture points. The window class keeps the state and calls these.
//
// The zoom counts picture pixels per screen pixel: 1 shows the picture 1:1, 0.25 four
// screen pixels per picture pixel, 2 half size. It is kept as a float and stepped with
// the float factor 0.9, so repeated steps land on the same values every time.
#pragma once

#include <optional>

#include "imaging/kit/kit_types.h"

namespace view {

using kit::KitPoint;
using kit::KitRect;
using kit::KitSize;

constexpr float kZoomFactor = 0.9f;
// Zoom In stops here: four screen pixels per picture pixel.
constexpr float kMostZoomIn = 0.25f;

// Converts a computed coordinate to int the way the view does everywhere: truncation
// toward zero, with NaN mapped to 0 and values beyond the int range held at its ends
// (a far zoom or a point far outside must never overflow).
int TruncToInt(double v);

// The zoom at which the whole picture fits the client area, with one spare picture pixel
// in the limiting direction so the scroll bars switch off at the fit. No value when the
// client or the picture has no width or height: there is nothing to fit to.
std::optional<float> FitZoom(KitSize client, KitSize image);

// One Zoom In step: the zoom times 0.9, held at 0.25. A zoom already below 0.25 (a tiny
// picture fitted to a large window) stays where it is: Zoom In never shows the picture
// smaller.
float ZoomInStep(float zoom);

// One Zoom Out step: the zoom divided by 0.9, but never past the fit zoom.
float ZoomOutStep(float zoom, float fitZoom);

// One scroll bar as the view models it: range 0..max, a page (0 when the bar is off) and
// a position the bar keeps within 0..max - page + 1.
struct ScrollAxis {
  int max = 0;
  int page = 0;
  int pos = 0;
  bool IsActive() const { return page > 0; }
  friend bool operator==(const ScrollAxis&, const ScrollAxis&) = default;
};

// Keeps a position inside the bar's range, as the window system does.
int ClampScrollPos(const ScrollAxis& axis, int pos);

// The bar after a change of zoom or client size along one direction: active with page
// = the picture pixels that fit across when they are fewer than the picture's, keeping
// the centre of the shown part; otherwise off (all 0).
ScrollAxis UpdateScrollAxis(const ScrollAxis& old, int clientExtent, float zoom, int imageExtent);

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// The new position for a scroll request, clamped; no value for the requests the view
// ignores (top, bottom, end of scroll). A line is a tenth of the page.
std::optional<int> ScrollRequest(const ScrollAxis& axis, ScrollCode code, int thumbPos);

// Where the shown part of the picture lies: `src` in picture pixels and `dest` in client
// pixels, right and bottom exclusive. Both are empty when there is no picture.
struct ViewLayout {
  KitRect src;
  KitRect dest;
  friend bool operator==(const ViewLayout&, const ViewLayout&) = default;
};

// The shown part for a client size, picture size, zoom and scroll positions: as much of
// the picture as fits, starting at the scroll position, centred in the client area. The
// source is kept inside the picture whatever the scroll positions say.
ViewLayout ComputeLayout(KitSize client, KitSize image, float zoom, KitPoint scroll);

// Picture point to client point through the last layout; no clamping, so points outside
// the shown part land outside `dest`.
KitPoint ImageToView(const ViewLayout& layout, float zoom, KitPoint p);

// Client point to picture point through the last layout, held inside the picture. An
// empty picture gives -1 in that direction; callers test the picture first.
KitPoint ViewToImage(const ViewLayout& layout, float zoom, KitSize image, KitPoint p);

// What a point over the crop box would grab: 1..4 the corners (top-left, top-right,
// bottom-right, bottom-left), 5..8 the edges (top, right, bottom, left), 0 nothing.
// `topLeft` and `bottomRight` are the box's corners in client pixels. Corners win over
// edges; each reaches 7 pixels past the box's line. 0 when the picture is empty.
enum CropHit : int {
  kCropNone = 0,
  kCropTopLeft = 1,
  kCropTopRight = 2,
  kCropBottomRight = 3,
  kCropBottomLeft = 4,
  kCropTop = 5,
  kCropRight = 6,
  kCropBottom = 7,
  kCropLeft = 8,
};
constexpr int kCropGrab = 7;
int HitTestCrop(KitPoint topLeft, KitPoint bottomRight, KitSize image, KitPoint p);

// The client rectangle a hit code owns (its handle): a corner's 14 x 14 square or an
// edge's 14-pixel band. Empty for kCropNone.
KitRect CropHandleRect(int code, KitPoint topLeft, KitPoint bottomRight);

// Wheel turns to zoom steps. Touchpads and smooth-scrolling mice send many small deltas,
// so rotations are summed and a step is taken once a whole wheel delta has gathered;
// a turn in the other direction starts over. A single event yields at most one step, as
// a notch of a classic wheel does, whatever its size. Horizontal and zero turns are
// ignored.
class WheelZoom {
public:
  // +1 Zoom In, -1 Zoom Out, 0 nothing yet.
  int Add(int rotation, int wheelDelta, bool horizontal);
  void Reset() { m_sum = 0; }

private:
  int m_sum = 0;
};

}  // namespace view
