// Composes the pattern view's whole client area into an RgbCanvas: grey background, the
// visible part of the picture at the zoom, then the overlays of the step in their order
// (measuring line, piece numbers, straightening grid, frame, crop box). The window copies
// the result to the screen in one piece, so nothing flickers.
#pragma once

#include "view/LabelFont.h"
#include "view/RgbCanvas.h"
#include "view/ViewGeometry.h"
#include "view/ViewScene.h"
#include "view/display_pyramid.h"
#include "view/display_resample.h"

namespace view {

// Colours of the view, red in the low byte.
constexpr kit::ColorRef kBackgroundGrey = kit::MakeColorRef(192, 192, 192);
constexpr kit::ColorRef kMeasureRed = kit::MakeColorRef(255, 0, 0);
constexpr kit::ColorRef kGridGrey = kit::MakeColorRef(192, 192, 192);
constexpr kit::ColorRef kGridGap = kit::MakeColorRef(255, 255, 255);
constexpr kit::ColorRef kFrameBlack = kit::MakeColorRef(0, 0, 0);
constexpr kit::ColorRef kNumberInk = kit::MakeColorRef(0, 0, 0);
// Exclusive-or mask of the crop band: red over white paper, cyan over black lines.
constexpr kit::ColorRef kCropXor = kit::MakeColorRef(0, 255, 255);
// The grid's dots: runs of 3 grey pixels and 3 white ones.
constexpr int kGridDotOn = 3;
constexpr int kGridDotOff = 3;

class ViewRenderer {
public:
  // The font of the piece numbers; the built-in digit font until one is given. Not owned.
  void SetLabelFont(ILabelFont* font) { m_font = font ? font : &m_builtinFont; }

  // Composes the scene for `layout` (from ComputeLayout with the same zoom) into the
  // canvas, which keeps its size. A scene without a picture, or whose working image has
  // no width or height, shows plain grey.
  void Compose(const ViewScene& scene, const ViewLayout& layout, float zoom, RgbCanvas& canvas);

  // The visible part of the picture alone, into its place on the canvas. Only 24-bit
  // pictures are drawn. Reduced copies of the picture are kept between calls while
  // `version` stays the same (see ViewScene::pictureVersion).
  void DrawPicture(const CRasterImage& picture, unsigned version, const ViewLayout& layout, RgbCanvas& canvas);

  // The picture changed in rows [rowLo, rowHi) only; its reduced copies keep the rest.
  void InvalidatePictureRows(int rowLo, int rowHi) { m_pyramid.InvalidateRows(rowLo, rowHi); }

  void DrawNumbers(const ViewScene& scene, const ViewLayout& layout, float zoom, RgbCanvas& canvas);
  static void DrawGrid(const ViewLayout& layout, int screenDpi, RgbCanvas& canvas);
  // Exclusive-or's the crop band onto the canvas; a second call at the same place
  // removes it.
  static void DrawCropBox(const ViewLayout& layout, float zoom, kit::KitRect crop, RgbCanvas& canvas);

private:
  DisplayResampler m_resampler;
  DisplayPyramid m_pyramid;
  BuiltinLabelFont m_builtinFont;
  ILabelFont* m_font = &m_builtinFont;
};

}  // namespace view
