// Where the view's overlays go on the client area: the measuring line, the piece numbers,
// the straightening grid, the frame around the picture and the crop box with its
// handles. Pure geometry over the last layout; the renderer draws what these compute.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "view/ViewGeometry.h"

namespace view {

// A line from a to b, both ends included.
struct Segment {
  KitPoint a;
  KitPoint b;
  friend bool operator==(const Segment&, const Segment&) = default;
};

// The part of a segment inside `box` (right and bottom exclusive), ends moved onto the
// box's border in whole pixels; no value when it misses the box. Works for ends far
// outside the int range a screen could use.
std::optional<Segment> ClipSegment(Segment s, KitRect box);

// The measuring line between two picture points, on the client area.
Segment MeasureLineOnView(const ViewLayout& layout, float zoom, KitPoint from, KitPoint to);

// The top-left corner of a piece number's text of `text` size, centred on its label
// point (already on the client area); halves truncate.
KitPoint NumberTextOrigin(KitPoint labelOnView, KitSize text);

// Grid spacing: a quarter inch of screen.
int GridSpacing(int screenDpi);

// Rows and columns of the straightening grid inside the picture's place: every `spacing`
// pixels from its top and its left, the border itself excluded. None for a spacing
// below 1.
struct GridLines {
  std::vector<int> rows;
  std::vector<int> columns;
};
GridLines ComputeGrid(KitRect dest, int spacing);

// The crop box: its corners are the crop rectangle's (left, top) and (right, bottom) mapped
// to the client area.
struct CropBox {
  KitPoint topLeft;
  KitPoint bottomRight;
};
CropBox CropBoxOnView(const ViewLayout& layout, float zoom, KitRect crop);

// The crop box is drawn as a band of five nested one-pixel outlines, the first on the
// corners and each next one a pixel further in.
constexpr int kCropBandWidth = 5;
std::array<KitRect, kCropBandWidth> CropBandRects(const CropBox& box);

// The grab zones of the box (corners first, then edges), in hit-code order 1..8.
std::array<KitRect, 8> CropHandles(const CropBox& box);

}  // namespace view
