// Everything one paint of the pattern view shows, as plain values taken from the document
// and the view: the picture, the step, and the overlays' inputs. The renderer draws a
// scene; nothing in it refers to a window.
#pragma once

#include <vector>

#include "imaging/kit/kit_types.h"

class CRasterImage;

namespace view {

// A piece's number and where it is written, in picture pixels.
struct PieceLabel {
  int number = 0;
  kit::KitPoint at;
};

struct ViewScene {
  // The image shown (the coloured or the working image); null when there is no document.
  const CRasterImage* picture = nullptr;
  // Changes whenever the picture's pixels may have changed (a document notice, another
  // image shown); reduced copies of the picture made for earlier paints are kept only
  // while it stays the same.
  unsigned pictureVersion = 0;
  // The working image's size: all zoom, scroll and mapping arithmetic uses it.
  kit::KitSize imageSize;
  int step = 0;
  // The measuring line, in picture pixels; drawn while the size is set by a measured line.
  bool showMeasureLine = false;
  kit::KitPoint measureFrom;
  kit::KitPoint measureTo;
  // The crop rectangle in picture pixels; the box is drawn at the crop step.
  kit::KitRect crop;
  // Piece numbers, in ascending piece id; drawn when Show Piece Numbers is on.
  bool showNumbers = false;
  std::vector<PieceLabel> labels;
  // Screen dots per inch: the straightening grid is a quarter inch.
  int screenDpi = 96;
};

// The steps whose overlays the view draws.
constexpr int kGridStep = 1;     // straighten
constexpr int kCropBoxStep = 2;  // crop

}  // namespace view
