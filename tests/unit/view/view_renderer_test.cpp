/*
 * Composes scenes with ViewRenderer onto an RgbCanvas and checks pixels: grey where no picture is,
 * the picture centred in a black frame, and the overlays each scene flag or step enables (measure
 * line, grid at step 1, crop band at step 2, piece numbers). ComposeScene computes the layout with
 * ComputeLayout and renders with a fresh renderer. The RendererTest fixture supplies a 200 x 100
 * white picture. The last tests exercise the canvas drawing functions, the built-in label font and
 * ClipSegment directly.
 */
#include <gtest/gtest.h>

#include "imaging/raster_image.h"
#include "view/ViewOverlays.h"
#include "view/ViewRenderer.h"
#include "view/canvas_draw.h"

namespace view {
namespace {

using kit::ColorRef;
using kit::MakeColorRef;

constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kBlack = MakeColorRef(0, 0, 0);
constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
constexpr ColorRef kCyan = MakeColorRef(0, 255, 255);
constexpr ColorRef kGrey = MakeColorRef(192, 192, 192);

// Create returns 0 on success; the ASSERT only leaves this helper, so the calling test goes on.
void MakeImage(CRasterImage& img, int w, int h, ColorRef colour) {
  ASSERT_EQ(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(colour, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// A white picture composed into a client area at a zoom, with the scene's overlays.
struct Composed {
  RgbCanvas canvas;
  ViewLayout layout;
  // Kept so DrawCropBox can be called again with the same zoom after composing.
  float zoom = 1.0f;
};

// Takes the scene by value, so tests reuse and modify their fixture scene between calls.
Composed ComposeScene(ViewScene scene, KitSize client, float zoom, KitPoint scroll = {0, 0}) {
  Composed c;
  c.zoom = zoom;
  c.canvas.SetSize(client.cx, client.cy);
  c.layout = ComputeLayout(client, scene.imageSize, zoom, scroll);
  ViewRenderer renderer;
  renderer.Compose(scene, c.layout, zoom, c.canvas);
  return c;
}

int CountColour(const RgbCanvas& canvas, ColorRef colour) {
  int n = 0;
  for (int y = 0; y < canvas.GetHeight(); ++y)
    for (int x = 0; x < canvas.GetWidth(); ++x) n += canvas.GetPixel(x, y) == colour;
  return n;
}

class RendererTest : public testing::Test {
protected:
  void SetUp() override {
    MakeImage(m_white, 200, 100, kWhite);
    m_scene.picture = &m_white;
    // imageSize must match the picture; the renderer is given both separately.
    m_scene.imageSize = {200, 100};
  }
  CRasterImage m_white;
  ViewScene m_scene;
};

TEST(Renderer, NoPictureShowsPlainGrey) {
  ViewScene scene;
  Composed c = ComposeScene(scene, {50, 40}, 1.0f);
  // With no picture, and with an image that was never created, every one of the 50 x 40 = 2000
  // pixels is grey.
  EXPECT_EQ(CountColour(c.canvas, kGrey), 50 * 40);
  CRasterImage empty;
  scene.picture = &empty;
  scene.imageSize = {10, 10};
  c = ComposeScene(scene, {50, 40}, 1.0f);
  EXPECT_EQ(CountColour(c.canvas, kGrey), 50 * 40);
}

TEST_F(RendererTest, PictureIsCentredInsideABlackFrame) {
  const Composed c = ComposeScene(m_scene, {300, 200}, 1.0f);
  // 200 x 100 in 300 x 200 at zoom 1 leaves (300 - 200) / 2 = 50 and (200 - 100) / 2 = 50 on each
  // side. The right and bottom of dest are exclusive, so the frame's last pixels are at 249 and
  // 149.
  EXPECT_EQ(c.layout.dest, (KitRect{50, 50, 250, 150}));
  // The frame is the outline of the picture's place; inside it the picture, outside grey.
  for (const KitPoint p :
       {KitPoint{50, 50}, KitPoint{249, 50}, KitPoint{50, 149}, KitPoint{249, 149}, KitPoint{150, 50}})
    EXPECT_EQ(c.canvas.GetPixel(p.x, p.y), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(c.canvas.GetPixel(51, 51), kWhite);
  EXPECT_EQ(c.canvas.GetPixel(248, 148), kWhite);
  EXPECT_EQ(c.canvas.GetPixel(49, 49), kGrey);
  EXPECT_EQ(c.canvas.GetPixel(250, 150), kGrey);
}

TEST_F(RendererTest, OnePixelPictureFillsItsPlaceAtTheFit) {
  CRasterImage dot;
  MakeImage(dot, 1, 1, MakeColorRef(10, 200, 30));
  m_scene.picture = &dot;
  m_scene.imageSize = {1, 1};
  const float fit = *FitZoom({100, 80}, {1, 1});
  const Composed c = ComposeScene(m_scene, {100, 80}, fit);
  // The single picture pixel spans the whole 40-pixel-wide dest; its centre (50, 40) shows its
  // colour, and dest.left carries the frame.
  EXPECT_EQ(c.layout.dest.right - c.layout.dest.left, 40);
  EXPECT_EQ(c.canvas.GetPixel(50, 40), MakeColorRef(10, 200, 30));
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left, 40), kBlack);
}

TEST_F(RendererTest, ScrolledPictureShowsTheScrolledPart) {
  CRasterImage ramp;
  ASSERT_EQ(ramp.Create(300, 10, 24), 0);
  for (unsigned x = 0; x < 300; ++x)
    for (unsigned y = 0; y < 10; ++y) ramp.SetPixel(MakeColorRef(static_cast<int>(x % 256), 0, 0), x, y);
  m_scene.picture = &ramp;
  m_scene.imageSize = {300, 10};
  const Composed c = ComposeScene(m_scene, {100, 10}, 1.0f, {120, 0});
  EXPECT_EQ(c.layout.src, (KitRect{120, 0, 220, 10}));
  // Scrolled by 120, canvas column 30 shows picture column 150, which has red 150.
  EXPECT_EQ(kit::RedOf(c.canvas.GetPixel(30, 5)), 150);
}

TEST_F(RendererTest, MeasureLineFollowsZoomAndScroll) {
  m_scene.showMeasureLine = true;
  m_scene.measureFrom = {20, 50};
  m_scene.measureTo = {180, 50};
  for (const float zoom : {1.0f, 0.5f, 0.25f}) {
    SCOPED_TRACE(zoom);
    const Composed c = ComposeScene(m_scene, {300, 200}, zoom, {30, 10});
    // The line's image midpoint (100, 50) is mapped to the view; at zooms where it falls outside
    // the 300 x 200 client it is skipped.
    const KitPoint mid = ImageToView(c.layout, zoom, {100, 50});
    if (!c.canvas.Contains(mid.x, mid.y)) continue;
    EXPECT_EQ(c.canvas.GetPixel(mid.x, mid.y), kRed);
    EXPECT_EQ(c.canvas.GetPixel(mid.x, mid.y - 1), kRed);  // three pixels thick
    EXPECT_EQ(c.canvas.GetPixel(mid.x, mid.y + 1), kRed);
    EXPECT_NE(c.canvas.GetPixel(mid.x, mid.y + 3), kRed);
  }
  m_scene.showMeasureLine = false;
  EXPECT_EQ(CountColour(ComposeScene(m_scene, {300, 200}, 1.0f).canvas, kRed), 0);
}

TEST_F(RendererTest, MeasureLineFarOutsideCostsNothingAndDrawsNothing) {
  m_scene.showMeasureLine = true;
  // Far-off endpoints near the int limits, drawn at zoom 0.25 where picture coordinates are
  // multiplied by 4, must still leave no red at all.
  m_scene.measureFrom = {-2000000000, -2000000000};
  m_scene.measureTo = {-1999999000, 2000000000};
  const Composed c = ComposeScene(m_scene, {300, 200}, 0.25f);
  EXPECT_EQ(CountColour(c.canvas, kRed), 0);
}

TEST_F(RendererTest, GridOnlyAtTheStraightenStep) {
  m_scene.step = 1;
  m_scene.screenDpi = 96;
  Composed c = ComposeScene(m_scene, {300, 200}, 1.0f);
  // Rows dest.top + 24, + 48, ...: grey dots with white gaps across the picture.
  const int y = c.layout.dest.top + 24;
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left, y), kBlack);  // the frame is drawn over it
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left + 1, y), kGrey);
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left + 3, y), kWhite);
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left + 6, y), kGrey);
  const int x = c.layout.dest.left + 48;
  EXPECT_EQ(c.canvas.GetPixel(x, c.layout.dest.top + 1), kGrey);
  const GridLines grid = ComputeGrid(c.layout.dest, GridSpacing(96));
  // Rows are dest.top + 24k below the bottom edge 150: 74, 98, 122, 146. Columns from dest.left 50
  // run 74 to 242, which is 8 lines.
  EXPECT_EQ(grid.rows, (std::vector<int>{74, 98, 122, 146}));
  EXPECT_EQ(grid.columns.size(), 8u);
  m_scene.step = 0;
  c = ComposeScene(m_scene, {300, 200}, 1.0f);
  EXPECT_EQ(c.canvas.GetPixel(c.layout.dest.left + 1, y), kWhite);
}

TEST_F(RendererTest, PictureSmallerThanAQuarterInchHasNoGrid) {
  m_scene.step = 1;
  // At zoom 10 the picture is 20 x 10 on screen, smaller than one 24-pixel spacing, so there is no
  // line; only the 200 picture pixels are not grey.
  const Composed c = ComposeScene(m_scene, {300, 200}, 10.0f);  // 20 x 10 on screen
  EXPECT_TRUE(ComputeGrid(c.layout.dest, 24).rows.empty());
  EXPECT_TRUE(ComputeGrid(c.layout.dest, 24).columns.empty());
  EXPECT_EQ(CountColour(c.canvas, kGrey), 300 * 200 - 20 * 10);
}

TEST_F(RendererTest, CropBandIsRedOverPaperAndCyanOverLines) {
  // Left half white, right half black.
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 100; x < 200; ++x) m_white.SetPixel(kBlack, x, y);
  m_scene.step = 2;
  m_scene.crop = {20, 20, 180, 80};
  Composed c = ComposeScene(m_scene, {200, 100}, 1.0f);
  ASSERT_EQ(c.layout.dest, (KitRect{0, 0, 200, 100}));
  for (int i = 0; i < kCropBandWidth; ++i) {
    // The band is drawn by exclusive-or with cyan: white becomes red and black stays cyan. It sits
    // just inside the crop rectangle, kCropBandWidth pixels deep on every edge.
    EXPECT_EQ(c.canvas.GetPixel(50, 20 + i), kRed) << i;    // top edge over white
    EXPECT_EQ(c.canvas.GetPixel(150, 20 + i), kCyan) << i;  // top edge over black
    EXPECT_EQ(c.canvas.GetPixel(179 - i, 50), kCyan) << i;  // right edge over black
    EXPECT_EQ(c.canvas.GetPixel(20 + i, 50), kRed) << i;
  }
  EXPECT_EQ(c.canvas.GetPixel(50, 25), kWhite);  // inside the band
  EXPECT_EQ(c.canvas.GetPixel(50, 19), kWhite);  // outside it
  // Drawn a second time at the same place, the band is gone.
  RgbCanvas& again = c.canvas;
  // A second exclusive-or with the same colour over the same pixels restores them, which the
  // checks below rely on.
  ViewRenderer::DrawCropBox(c.layout, c.zoom, m_scene.crop, again);
  EXPECT_EQ(again.GetPixel(50, 20), kWhite);
  EXPECT_EQ(again.GetPixel(150, 20), kBlack);
  EXPECT_EQ(CountColour(again, kRed) + CountColour(again, kCyan), 0);
}

TEST_F(RendererTest, CropBoxOnlyAtTheCropStepAndItsHandlesWhereTheRectangleMaps) {
  m_scene.crop = {20, 20, 180, 80};
  m_scene.step = 4;
  // At step 4 no crop box is drawn.
  EXPECT_EQ(CountColour(ComposeScene(m_scene, {300, 200}, 1.0f).canvas, kRed), 0);
  m_scene.step = 2;
  const Composed c = ComposeScene(m_scene, {300, 200}, 1.0f);
  const CropBox box = CropBoxOnView(c.layout, c.zoom, m_scene.crop);
  EXPECT_EQ(box.topLeft, ImageToView(c.layout, c.zoom, {20, 20}));
  EXPECT_EQ(c.canvas.GetPixel(box.topLeft.x, box.topLeft.y), kRed);
  EXPECT_EQ(c.canvas.GetPixel(box.bottomRight.x - 1, box.bottomRight.y - 1), kRed);
  const std::array<KitRect, 8> handles = CropHandles(box);
  // Each handle is a 14 x 14 square centred on its point; handles[0] is the one at the top-left
  // corner.
  EXPECT_EQ(handles[0], (KitRect{box.topLeft.x - 7, box.topLeft.y - 7, box.topLeft.x + 7, box.topLeft.y + 7}));
}

TEST_F(RendererTest, CropRectangleOutsideThePicturePaintsSafely) {
  m_scene.step = 2;
  // The cases are off the picture, wholly negative, reversed, and near the int limits. The centre
  // pixel must remain white picture in every case.
  for (const KitRect crop : {KitRect{5000, 5000, 9000, 9000}, KitRect{-100, -100, -50, -50}, KitRect{180, 80, 20, 20},
                             KitRect{-2000000000, -2000000000, 2000000000, 2000000000}}) {
    m_scene.crop = crop;
    const Composed c = ComposeScene(m_scene, {300, 200}, 0.25f);
    EXPECT_EQ(c.canvas.GetPixel(150, 100), kWhite);
  }
}

TEST_F(RendererTest, PieceNumbersAtTheirLabelPointsWhenShown) {
  m_scene.labels = {{7, {50, 50}}, {12, {150, 30}}};
  m_scene.showNumbers = false;
  Composed c = ComposeScene(m_scene, {200, 100}, 1.0f);
  // 198 x 98 is the inside of the 200 x 100 dest without its one-pixel frame: all white when
  // numbers are hidden.
  EXPECT_EQ(CountColour(c.canvas, kWhite), 198 * 98);
  m_scene.showNumbers = true;
  c = ComposeScene(m_scene, {200, 100}, 1.0f);
  // Ink near each label point, none far from them.
  auto inkAround = [&](KitPoint p, int r) {
    int n = 0;
    for (int y = p.y - r; y <= p.y + r; ++y)
      for (int x = p.x - r; x <= p.x + r; ++x) n += c.canvas.GetPixel(x, y) == kBlack;
    return n;
  };
  EXPECT_GT(inkAround({50, 50}, 8), 10);
  EXPECT_GT(inkAround({150, 30}, 10), 20);
  // A point away from both labels must carry no ink.
  EXPECT_EQ(inkAround({100, 75}, 10), 0);
  m_scene.labels.clear();
  c = ComposeScene(m_scene, {200, 100}, 1.0f);
  EXPECT_EQ(CountColour(c.canvas, kWhite), 198 * 98);
}

TEST(RendererFont, BuiltinDigitsHaveFixedCells) {
  BuiltinLabelFont font;
  const TextMask& one = font.Render("7");
  // Each character takes a fixed 9 x 15 cell, so "-12" is 3 x 9 = 27 wide.
  EXPECT_EQ(one.GetSize(), (KitSize{9, 15}));
  const TextMask& three = font.Render("-12");
  EXPECT_EQ(three.GetSize(), (KitSize{27, 15}));
  int ink = 0;
  for (std::uint8_t v : three.coverage) ink += v != 0;
  EXPECT_GT(ink, 20);
  // The text is centred on the point: 100 - 27 / 2 = 87 and 50 - 15 / 2 = 43 with integer
  // division.
  EXPECT_EQ(NumberTextOrigin({100, 50}, {27, 15}), (KitPoint{87, 43}));
}

TEST(RendererCanvas, DrawingClipsAtEveryEdge) {
  RgbCanvas canvas;
  canvas.SetSize(10, 10);
  FillRect(canvas, {-5, -5, 50, 50}, kWhite);
  // Right and bottom are exclusive, so only column 3 and row 3 of this frame land on the canvas,
  // and (2, 2) stays white.
  FrameRect(canvas, {-3, -3, 4, 4}, kBlack);
  EXPECT_EQ(canvas.GetPixel(3, 0), kBlack);
  EXPECT_EQ(canvas.GetPixel(0, 3), kBlack);
  EXPECT_EQ(canvas.GetPixel(2, 2), kWhite);
  XorFrameRect(canvas, {5, 5, 6, 6}, kCyan);  // one pixel: exclusive-or'ed once
  // A one-pixel frame is exclusive-or'ed once: white ^ cyan = red. A second pass would have
  // restored white.
  EXPECT_EQ(canvas.GetPixel(5, 5), kRed);
  // Three pixels thick, rows 4 to 6, clipped from endpoints far off the canvas.
  ThickLine(canvas, {-1000000000, 5}, {1000000000, 5}, kRed);
  EXPECT_EQ(canvas.GetPixel(0, 4), kRed);
  EXPECT_EQ(canvas.GetPixel(9, 6), kRed);
  const std::uint8_t mask[4] = {255, 0, 128, 255};
  BlendMask(canvas, 8, 8, 2, 2, mask, kBlack);
  EXPECT_EQ(canvas.GetPixel(8, 8), kBlack);
  EXPECT_EQ(canvas.GetPixel(9, 8), kWhite);
  // Coverage 128 of 255 blends black over white to 255 - 255 * 128 / 255 = 127.
  EXPECT_EQ(canvas.GetPixel(8, 9), MakeColorRef(127, 127, 127));
  BlendMask(canvas, -1, -1, 2, 2, mask, kBlack);  // only its last pixel lands
  EXPECT_EQ(canvas.GetPixel(0, 0), kBlack);
}

TEST(RendererOverlays, SegmentsAreClippedToTheBox) {
  // The box's right edge is exclusive, so the clipped end is at 9. A segment outside the box, or
  // any segment in an empty box, yields nothing; a single point inside is kept.
  EXPECT_EQ(ClipSegment({{-10, 5}, {20, 5}}, {0, 0, 10, 10}), (Segment{{0, 5}, {9, 5}}));
  EXPECT_FALSE(ClipSegment({{-10, 15}, {20, 15}}, {0, 0, 10, 10}));
  EXPECT_FALSE(ClipSegment({{0, 0}, {5, 5}}, {0, 0, 0, 0}));
  EXPECT_EQ(ClipSegment({{3, 3}, {3, 3}}, {0, 0, 10, 10}), (Segment{{3, 3}, {3, 3}}));
}

}  // namespace
}  // namespace view
