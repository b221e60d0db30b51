/*
 * Checks the view's pure geometry. FitZoom picks a zoom, and UpdateScrollAxis turns a zoom and the
 * previous bar into a new range, page and position. ComputeLayout turns scroll positions into the
 * part of the picture shown (src) and where it lands in the client (dest), and the mapping
 * functions convert points through such a layout. Zoom is picture pixels per client pixel, so a
 * larger zoom shows more of the picture, smaller. Crop hit zones, handle rectangles and the wheel
 * accumulator are checked with extreme sizes, zooms and positions to show that results stay in
 * range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "view/ViewGeometry.h"

namespace view {
namespace {

TEST(FitZoom, LimitingDirectionGetsOneSparePixel) {
  struct Case {
    KitSize client, image;
    float expected;
  };
  // The fit is (image + 1) / client along the axis with the larger image-to-client ratio, so the
  // picture shows just under the client's size. For 1000 x 100 in 800 x 600, 1000/800 beats
  // 100/600, which gives 1001/800.
  const Case cases[] = {
      {{800, 600}, {1600, 1200}, 1201.0f / 600.0f},  // equal ratios: the height decides
      {{800, 600}, {1000, 100}, 1001.0f / 800.0f},   // wide picture: the width limits
      {{800, 600}, {100, 1000}, 1001.0f / 600.0f},   // tall picture: the height limits
      {{1000, 1000}, {1, 1}, 2.0f / 1000.0f},        // 1 x 1 picture, enlarged far
      {{1, 1}, {6000, 8000}, 8001.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.cx << "x" << c.image.cy << " in " << c.client.cx << "x" << c.client.cy);
    const std::optional<float> fit = FitZoom(c.client, c.image);
    ASSERT_TRUE(fit.has_value());
    EXPECT_FLOAT_EQ(*fit, c.expected);
  }
}

// A zero or negative dimension on either side gives no value at all instead of a zoom.
TEST(FitZoom, NothingToFitWithoutSizes) {
  EXPECT_FALSE(FitZoom({0, 600}, {100, 100}));
  EXPECT_FALSE(FitZoom({800, 0}, {100, 100}));
  EXPECT_FALSE(FitZoom({800, 600}, {0, 0}));
  EXPECT_FALSE(FitZoom({800, 600}, {100, 0}));
  EXPECT_FALSE(FitZoom({-5, 600}, {100, 100}));
}

TEST(FitZoom, ShowsWholePictureCentredWithBothBarsOff) {
  const KitSize client{800, 600}, image{1000, 100};
  const float fit = *FitZoom(client, image);
  const ViewLayout l = ComputeLayout(client, image, fit, {0, 0});
  EXPECT_EQ(l.src, (KitRect{0, 0, 1000, 100}));
  // 1000 / 1.25125 is about 799.2, so the drawn width is 799 or 800.
  const int dw = l.dest.right - l.dest.left;
  // The whole width less a margin under one picture pixel's screen size.
  EXPECT_LE(dw, 800);
  EXPECT_GE(dw, 799);
  EXPECT_EQ(l.dest.left, 400 - dw / 2);
  const int dh = l.dest.bottom - l.dest.top;
  EXPECT_EQ(l.dest.top, 300 - dh / 2);
  // The page on each axis is the client times the zoom. 800 x 1.25125 exceeds 1000 columns and 600
  // x 1.25125 exceeds 100 rows, so both bars are off.
  EXPECT_FALSE(UpdateScrollAxis({}, client.cx, fit, image.cx).IsActive());
  EXPECT_FALSE(UpdateScrollAxis({}, client.cy, fit, image.cy).IsActive());
}

TEST(ZoomSteps, ZoomInStopsAtQuarterAndNeverZoomsOut) {
  struct Case {
    float from, to;
  };
  // ZoomInStep multiplies by 0.9 and stops at 0.25, but never returns more than it was given, so
  // zooms already under the limit stay where they are.
  const Case cases[] = {
      {1.0f, 1.0f * 0.9f}, {0.26f, 0.25f},  // 0.234 is past the limit
      {0.25f, 0.25f},                       // at the limit nothing changes
      {0.2777f, 0.25f},    {0.1f, 0.1f},    // a tiny picture fitted below the limit is not shown smaller
      {0.002f, 0.002f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(ZoomInStep(c.from), c.to);
    EXPECT_LE(ZoomInStep(c.from), c.from);
  }
  // 0.9f is the float nearest 0.9, so exact comparisons with a zoom times 0.9f hold.
  EXPECT_EQ(0.9f, 0.8999999761581421f);
}

TEST(ZoomSteps, ZoomOutLandsExactlyOnTheFit) {
  const float fit = 2.0f;
  // ZoomOutStep divides by 0.9 and stops at the fit: 1.95 / 0.9 is about 2.17, so the result lands
  // exactly on 2.
  EXPECT_EQ(ZoomOutStep(1.95f, fit), fit);
  EXPECT_EQ(ZoomOutStep(fit, fit), fit);
  EXPECT_EQ(ZoomOutStep(1.0f, fit), 1.0f / 0.9f);
  // Repeated steps from the quarter reach the fit and stay there.
  float z = 0.25f;
  for (int i = 0; i < 100; ++i) z = ZoomOutStep(z, fit);
  EXPECT_EQ(z, fit);
}

TEST(ScrollBars, ZoomingInFromFitShowsTopLeftThenKeepsCentre) {
  // From the fit the bar was off (page 0, position 0): the new position is clamped to 0.
  const ScrollAxis first = UpdateScrollAxis({}, 500, 1.0f, 1000);
  EXPECT_EQ(first, (ScrollAxis{999, 500, 0}));
  // Scrolled to 100, zooming in to 0.9 shows 450 columns: the centre (350) stays.
  ScrollAxis scrolled = first;
  scrolled.pos = 100;
  const ScrollAxis next = UpdateScrollAxis(scrolled, 500, 0.9f, 1000);
  EXPECT_EQ(next.page, 450);
  EXPECT_EQ(next.pos, 125);
  EXPECT_EQ(next.pos + next.page / 2, scrolled.pos + scrolled.page / 2);
  // Zooming out past the picture's size switches the bar off.
  EXPECT_EQ(UpdateScrollAxis(next, 500, 2.0f, 1000), ScrollAxis{});
}

TEST(ScrollBars, PositionStaysInsideRange) {
  ScrollAxis a{999, 500, 480};
  const ScrollAxis b = UpdateScrollAxis(a, 500, 1.2f, 1000);  // 600 visible
  EXPECT_EQ(b.page, 600);
  EXPECT_EQ(b.pos, 400);  // 480 - 50 = 430, held at 1000 - 600
  // ClampScrollPos holds a position between 0 and the length less the page. Without a bar, any
  // position becomes 0.
  EXPECT_EQ(ClampScrollPos(b, -10), 0);
  EXPECT_EQ(ClampScrollPos(b, 5000), 400);
  EXPECT_EQ(ClampScrollPos(ScrollAxis{}, 7), 0);
}

TEST(ScrollBars, RequestsMoveByTenthOrPage) {
  const ScrollAxis a{999, 500, 200};
  struct Case {
    ScrollCode code;
    int thumb;
    std::optional<int> pos;
  };
  // A line is a tenth of the page, 50, and a page is the whole page, 500. Results are held between
  // 0 and 1000 - 500. Top, Bottom and EndScroll give no position, so nothing moves.
  const Case cases[] = {
      {ScrollCode::LineUp, 0, 150},
      {ScrollCode::LineDown, 0, 250},
      {ScrollCode::PageUp, 0, 0},
      {ScrollCode::PageDown, 0, 500},
      {ScrollCode::ThumbTrack, 321, 321},
      {ScrollCode::ThumbPosition, 9999, 500},
      {ScrollCode::ThumbTrack, -5, 0},
      {ScrollCode::Top, 0, std::nullopt},
      {ScrollCode::Bottom, 0, std::nullopt},
      {ScrollCode::EndScroll, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(ScrollRequest(a, c.code, c.thumb), c.pos);
  }
  // A page under 10 has no line step.
  EXPECT_EQ(ScrollRequest(ScrollAxis{99, 9, 5}, ScrollCode::LineDown, 0), 5);
}

TEST(Layout, ScrolledPartComesFromScrollPositions) {
  const ViewLayout l = ComputeLayout({400, 300}, {2000, 1000}, 0.5f, {600, 350});
  // At zoom 0.5 the 400 x 300 client shows 200 x 150 picture pixels, starting at the scroll
  // position and filling the client.
  EXPECT_EQ(l.src, (KitRect{600, 350, 800, 500}));
  EXPECT_EQ(l.dest, (KitRect{0, 0, 400, 300}));
  // Positions past the end are held so the source stays inside the picture.
  const ViewLayout held = ComputeLayout({400, 300}, {2000, 1000}, 0.5f, {5000, -20});
  // x is held at 2000 - 200 = 1800 and y at 0.
  EXPECT_EQ(held.src, (KitRect{1800, 0, 2000, 150}));
}

TEST(Layout, EmptyWithoutPictureOrClient) {
  EXPECT_EQ(ComputeLayout({400, 300}, {0, 0}, 1.0f, {0, 0}), ViewLayout{});
  EXPECT_EQ(ComputeLayout({0, 0}, {10, 10}, 1.0f, {0, 0}), ViewLayout{});
  EXPECT_EQ(ComputeLayout({400, 300}, {10, 10}, 0.0f, {0, 0}), ViewLayout{});
}

TEST(Layout, ZoomLimitsKeepRectanglesInside) {
  const KitSize client{1600, 1000};
  for (const KitSize image : {KitSize{1, 1}, KitSize{6000, 8000}, KitSize{3, 70000}}) {
    for (const float zoom : {0.25f, 1.0f, 4.0f, 1.0e-6f, 1.0e6f, *FitZoom(client, image)}) {
      SCOPED_TRACE(testing::Message() << image.cx << "x" << image.cy << " zoom " << zoom);
      // Scroll positions of 1 << 30 and zooms from a millionth to a million must still leave src
      // inside the picture and dest inside the client.
      const ViewLayout l = ComputeLayout(client, image, zoom, {1 << 30, 1 << 30});
      EXPECT_GE(l.src.left, 0);
      EXPECT_GE(l.src.top, 0);
      EXPECT_LE(l.src.right, image.cx);
      EXPECT_LE(l.src.bottom, image.cy);
      EXPECT_GE(l.dest.left, 0);
      EXPECT_GE(l.dest.top, 0);
      EXPECT_LE(l.dest.right, client.cx);
      EXPECT_LE(l.dest.bottom, client.cy);
    }
  }
}

TEST(Mapping, RoundTripsAndTruncates) {
  const ViewLayout l{{100, 50, 300, 200}, {10, 20, 410, 320}};
  const float zoom = 0.5f;
  // A view point is dest's corner plus the offset from src's corner divided by the zoom: (150 -
  // 100) / 0.5 + 10 = 110 and (60 - 50) / 0.5 + 20 = 40.
  EXPECT_EQ(ImageToView(l, zoom, {100, 50}), (KitPoint{10, 20}));
  EXPECT_EQ(ImageToView(l, zoom, {150, 60}), (KitPoint{110, 40}));
  EXPECT_EQ(ViewToImage(l, zoom, {1000, 1000}, {110, 40}), (KitPoint{150, 60}));
  // On the way back, (111 - 10) x 0.5 = 50.5 truncates to 50, so every window pixel inside one
  // picture pixel's area maps to that pixel.
  EXPECT_EQ(ViewToImage(l, zoom, {1000, 1000}, {111, 41}), (KitPoint{150, 60}));  // half pixels truncate
  // Points outside the shown part map outside dest; the way back is held in the picture.
  EXPECT_EQ(ImageToView(l, zoom, {0, 0}), (KitPoint{-190, -80}));
  // The third argument is the picture size, and results are held between 0 and size - 1 on each
  // axis.
  EXPECT_EQ(ViewToImage(l, zoom, {1000, 1000}, {-10000, 99999}), (KitPoint{0, 999}));
  // An empty picture gives -1, for callers that test the picture first.
  EXPECT_EQ(ViewToImage(l, zoom, {0, 0}, {50, 50}), (KitPoint{-1, -1}));
}

TEST(Mapping, ExtremeZoomsAndPointsStayInRange) {
  const ViewLayout l{{0, 0, 1, 1}, {0, 0, 500, 500}};
  for (const float zoom : {1.0e-30f, 1.0e-6f, 0.002f, 1.0e30f}) {
    SCOPED_TRACE(zoom);
    // Far points at extreme zooms must not overflow, so results keep the sign of the direction
    // they went.
    const KitPoint far = ImageToView(l, zoom, {INT_MAX, INT_MIN});
    EXPECT_GE(far.x, 0);
    EXPECT_LE(far.y, 0);
    const KitPoint back = ViewToImage(l, zoom, {1, 1}, {INT_MAX, INT_MIN});
    EXPECT_EQ(back, (KitPoint{0, 0}));
  }
  // TruncToInt maps NaN to 0 and cuts toward zero. Values beyond int's range are held at one
  // bound, so 1e300 and 1e12 agree.
  EXPECT_EQ(TruncToInt(std::nan("")), 0);
  EXPECT_EQ(TruncToInt(-2.7), -2);
  EXPECT_EQ(TruncToInt(1e300), TruncToInt(1e12));
}

TEST(CropHitTest, CornersWinOverEdges) {
  const KitPoint tl{100, 100}, br{300, 200};
  const KitSize image{500, 400};
  struct Case {
    KitPoint p;
    int code;
  };
  // A grab zone reaches 6 pixels either side of a line. {106,106} still hits the corner, {107,100}
  // falls to the top edge and {92,100} misses. Where a corner and an edge both hit, the corner
  // wins.
  const Case cases[] = {
      {{100, 100}, kCropTopLeft},    {{93, 93}, kCropTopLeft},   {{106, 106}, kCropTopLeft},
      {{107, 100}, kCropTop},        {{92, 100}, kCropNone},     {{100, 107}, kCropLeft},
      {{300, 100}, kCropTopRight},   {{306, 93}, kCropTopRight}, {{300, 200}, kCropBottomRight},
      {{100, 200}, kCropBottomLeft}, {{200, 100}, kCropTop},     {{200, 94}, kCropTop},
      {{200, 106}, kCropTop},        {{200, 107}, kCropNone},    {{300, 150}, kCropRight},
      {{200, 200}, kCropBottom},     {{100, 150}, kCropLeft},    {{200, 150}, kCropNone},
      {{306, 150}, kCropRight},      {{307, 150}, kCropNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(HitTestCrop(tl, br, image, c.p), c.code);
  }
}

TEST(CropHitTest, EmptyPictureAndFarCornersAreSafe) {
  EXPECT_EQ(HitTestCrop({0, 0}, {10, 10}, {0, 0}, {0, 0}), kCropNone);
  EXPECT_EQ(HitTestCrop({0, 0}, {10, 10}, {5, 0}, {0, 0}), kCropNone);
  // Saturated coordinates from TruncToInt check that distance tests near huge crop corners do not
  // overflow.
  const int big = TruncToInt(1e20);
  EXPECT_EQ(HitTestCrop({-big, -big}, {big, big}, {10, 10}, {0, 0}), kCropNone);
  EXPECT_EQ(HitTestCrop({-big, -big}, {big, big}, {10, 10}, {-big + 3, -big + 3}), kCropTopLeft);
}

TEST(CropHitTest, HandleRectsMatchTheHitZones) {
  const KitPoint tl{50, 60}, br{250, 160};
  // The loop relies on the handle codes forming one contiguous range from top left to left. Each
  // handle must be at least 14 pixels wide, and its centre must hit its own code.
  for (int code = kCropTopLeft; code <= kCropLeft; ++code) {
    const KitRect r = CropHandleRect(code, tl, br);
    EXPECT_EQ(r.right - r.left >= 14, true);
    // The handle's centre hits its own code (corners) or at least its zone's code.
    EXPECT_EQ(HitTestCrop(tl, br, {400, 400}, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}), code);
  }
  EXPECT_EQ(CropHandleRect(kCropNone, tl, br), KitRect{});
}

TEST(WheelZoom, OneStepPerWholeDeltaAndNoneSideways) {
  struct Case {
    const char* what;
    std::vector<int> rotations;
    bool horizontal;
    std::vector<int> steps;
  };
  // Each call gives at most one step, in the turn's direction, so 240 gives one. Smaller turns
  // gather until they reach the notch and then start again from zero. A turn the other way drops
  // what was gathered, and horizontal turns never zoom.
  const Case cases[] = {
      {"notch up", {120}, false, {1}},
      {"double notch is one step", {240}, false, {1}},
      {"notch down", {-120}, false, {-1}},
      {"zero", {0}, false, {0}},
      {"horizontal", {120, -120}, true, {0, 0}},
      {"smooth deltas gather", {30, 30, 30, 30, 30}, false, {0, 0, 0, 1, 0}},
      {"reversal starts over", {90, -30, -90}, false, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WheelZoom wheel;
    for (std::size_t i = 0; i < c.rotations.size(); ++i)
      EXPECT_EQ(wheel.Add(c.rotations[i], 120, c.horizontal), c.steps[i]);
  }
  WheelZoom wheel;
  EXPECT_EQ(wheel.Add(INT_MAX, 0, false), 1);  // a missing wheel delta counts as 120
  // The extreme turns still give exactly one step each way.
  EXPECT_EQ(wheel.Add(INT_MIN, 120, false), -1);
}

}  // namespace
}  // namespace view
