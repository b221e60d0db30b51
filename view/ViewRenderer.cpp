// Composition of the pattern view's client area.
#include "view/ViewRenderer.h"

#include <string>

#include "imaging/raster_image.h"
#include "view/ViewOverlays.h"
#include "view/canvas_draw.h"

namespace view {

void ViewRenderer::Compose(const ViewScene& scene, const ViewLayout& layout, float zoom, RgbCanvas& canvas) {
  // An empty canvas (a client area of zero size) has nothing to draw on.
  if (canvas.IsEmpty()) return;
  // The grey fill comes first, so it stays around the centred picture and is all that shows when
  // there is no picture.
  FillRect(canvas, {0, 0, canvas.GetWidth(), canvas.GetHeight()}, kBackgroundGrey);
  if (!scene.picture || !scene.picture->IsValid() || scene.imageSize.cx <= 0 || scene.imageSize.cy <= 0) return;

  // The order of the layers matters: picture, measuring line, numbers, grid and frame are drawn
  // first, and the XOR crop box goes last over all of them.
  DrawPicture(*scene.picture, scene.pictureVersion, layout, canvas);
  if (scene.showMeasureLine) {
    const Segment line = MeasureLineOnView(layout, zoom, scene.measureFrom, scene.measureTo);
    ThickLine(canvas, line.a, line.b, kMeasureRed);
  }
  if (scene.showNumbers) DrawNumbers(scene, layout, zoom, canvas);
  if (scene.step == kGridStep) DrawGrid(layout, scene.screenDpi, canvas);
  FrameRect(canvas, layout.dest, kFrameBlack);
  if (scene.step == kCropBoxStep) DrawCropBox(layout, zoom, scene.crop, canvas);
}

void ViewRenderer::DrawPicture(const CRasterImage& picture, unsigned version, const ViewLayout& layout,
                               RgbCanvas& canvas) {
  // Only 24-bit pictures are drawn; any other depth leaves the grey background in place.
  if (!picture.IsValid() || picture.m_bits != 24) return;
  RgbRows src;
  src.bits = picture.GetBits();
  src.stride = static_cast<std::ptrdiff_t>(picture.GetRowBytes());
  src.width = static_cast<int>(picture.m_width);
  src.height = static_cast<int>(picture.m_height);
  RgbTarget dst;
  dst.bits = canvas.GetBits();
  dst.stride = canvas.GetStride();
  dst.width = canvas.GetWidth();
  dst.height = canvas.GetHeight();
  // The picture's address and version travel with m_pyramid, the picture's reduced copies, into
  // the resample from layout.src to layout.dest.
  m_resampler.Resample(src, layout.src, dst, layout.dest, m_pyramid, &picture, version);
}

void ViewRenderer::DrawNumbers(const ViewScene& scene, const ViewLayout& layout, float zoom, RgbCanvas& canvas) {
  for (const PieceLabel& label : scene.labels) {
    // Each number is rendered as decimal text through m_font, so a label font has to be set before
    // Show Piece Numbers draws anything.
    const TextMask& mask = m_font->Render(std::to_string(label.number));
    // The label point is mapped to the client area first and the text is then centred on it;
    // labels outside dest are still placed there.
    const KitPoint origin = NumberTextOrigin(ImageToView(layout, zoom, label.at), mask.GetSize());
    BlendMask(canvas, origin.x, origin.y, mask.width, mask.height, mask.coverage.data(), kNumberInk);
  }
}

void ViewRenderer::DrawGrid(const ViewLayout& layout, int screenDpi, RgbCanvas& canvas) {
  const KitRect& d = layout.dest;
  // The spacing follows the screen's dots per inch: at 96 dpi the lines fall every 24 pixels,
  // counted from dest's top and left.
  const GridLines grid = ComputeGrid(d, GridSpacing(screenDpi));
  // Grey dots with white gaps, as an opaque dotted pen draws them.
  for (int y : grid.rows) DottedRow(canvas, y, d.left, d.right, kGridDotOn, kGridDotOff, kGridGrey, kGridGap);
  for (int x : grid.columns) DottedColumn(canvas, x, d.top, d.bottom, kGridDotOn, kGridDotOff, kGridGrey, kGridGap);
}

void ViewRenderer::DrawCropBox(const ViewLayout& layout, float zoom, KitRect crop, RgbCanvas& canvas) {
  // Each of the five nested outlines is XORed onto the pixels below, so the box stays visible over
  // both light and dark parts of the picture.
  for (const KitRect& r : CropBandRects(CropBoxOnView(layout, zoom, crop))) XorFrameRect(canvas, r, kCropXor);
}

}  // namespace view
