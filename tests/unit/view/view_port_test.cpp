/*
 * Checks how ViewPort picks and limits its zoom and scrolls the shown part. The expectations pin
 * down several behaviours: zero, negative or non-finite zoom means "fit"; a fit waits for a client
 * size; ZoomIn and ZoomOut return false when nothing changes; a new picture size refreshes the
 * scroll bars. Both fit values expected here equal (picture side + 1) / client side: 1001 / 500
 * and 200 / 100.
 */
#include <gtest/gtest.h>

#include <limits>

#include "view/ViewPort.h"

namespace view {
namespace {

TEST(ViewPort, FitAsksWaitForAClientArea) {
  ViewPort port;
  port.SetImageSize({1000, 500});
  // Without a client size a requested fit is refused and the zoom stays at its initial 1; the fit
  // is applied once SetClientSize supplies an area.
  EXPECT_FALSE(port.SetZoom(0.0f));  // no client yet: nothing to fit to
  EXPECT_EQ(port.GetZoom(), 1.0f);
  EXPECT_TRUE(port.SetClientSize({500, 500}));
  EXPECT_FLOAT_EQ(port.GetZoom(), 1001.0f / 500.0f);
  // Later resizes keep the zoom.
  port.SetClientSize({800, 800});
  EXPECT_FLOAT_EQ(port.GetZoom(), 1001.0f / 500.0f);
}

TEST(ViewPort, NotANumberOrNegativeMeansFit) {
  ViewPort port;
  port.SetClientSize({100, 100});
  port.SetImageSize({199, 199});
  // Before each case the zoom is set to 3, so every SetZoom(z) is a real change and must return
  // true. For the 199 x 199 picture in 100 x 100 the fit is 2.
  for (const float z : {-1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    port.SetZoom(3.0f);
    EXPECT_TRUE(port.SetZoom(z));
    EXPECT_FLOAT_EQ(port.GetZoom(), 2.0f);
  }
}

TEST(ViewPort, ZoomInAtTheLimitChangesNothing) {
  ViewPort port;
  port.SetClientSize({400, 400});
  port.SetImageSize({2000, 2000});
  // ZoomIn lowers the zoom value, and 0.25 is its floor: from 0.26 one step lands exactly on 0.25,
  // and a second step changes nothing.
  EXPECT_TRUE(port.SetZoom(0.26f));
  EXPECT_TRUE(port.ZoomIn());
  EXPECT_EQ(port.GetZoom(), 0.25f);
  EXPECT_FALSE(port.ZoomIn());  // no change, so no repaint
  EXPECT_EQ(port.GetZoom(), 0.25f);
}

TEST(ViewPort, TinyPictureIsNotShrunkByZoomIn) {
  ViewPort port;
  port.SetClientSize({1000, 1000});
  port.SetImageSize({10, 10});
  port.SetZoom(0.0f);
  const float fit = port.GetZoom();
  // For 10 x 10 in 1000 x 1000 the fit is below the 0.25 floor, and ZoomIn must not raise it to
  // the floor.
  EXPECT_LT(fit, 0.25f);
  EXPECT_FALSE(port.ZoomIn());
  EXPECT_EQ(port.GetZoom(), fit);
}

TEST(ViewPort, ZoomOutStopsAtTheWholePicture) {
  ViewPort port;
  port.SetClientSize({300, 200});
  port.SetImageSize({3000, 2000});
  port.SetZoom(0.25f);
  const float fit = *port.GetFitZoom();
  int steps = 0;
  while (port.ZoomOut()) ++steps;
  EXPECT_GT(steps, 5);
  EXPECT_EQ(port.GetZoom(), fit);
  EXPECT_FALSE(port.GetScroll(Orientation::Horizontal).IsActive());
  EXPECT_FALSE(port.GetScroll(Orientation::Vertical).IsActive());
}

TEST(ViewPort, NewPictureSizeUpdatesBarsEvenAtTheSameZoom) {
  ViewPort port;
  port.SetClientSize({400, 300});
  port.SetImageSize({400, 300});
  EXPECT_FALSE(port.GetScroll(Orientation::Horizontal).IsActive());
  EXPECT_TRUE(port.SetImageSize({4000, 3000}));
  // At zoom 1, each axis holds the picture side minus one (3999), the client side (400) and
  // position 0.
  EXPECT_EQ(port.GetScroll(Orientation::Horizontal), (ScrollAxis{3999, 400, 0}));
  EXPECT_EQ(port.GetScroll(Orientation::Vertical), (ScrollAxis{2999, 300, 0}));
}

TEST(ViewPort, ScrollingMovesTheShownPart) {
  ViewPort port;
  port.SetClientSize({400, 300});
  port.SetImageSize({4000, 3000});
  EXPECT_TRUE(port.Scroll(Orientation::Horizontal, ScrollCode::LineDown));
  // One LineDown moves the shown part 40 picture pixels to the right.
  EXPECT_EQ(port.GetLayout().src.left, 40);
  EXPECT_TRUE(port.Scroll(Orientation::Vertical, ScrollCode::ThumbTrack, 2900));
  // ThumbTrack asks for 2900, but the top stops at 2700 = 3000 - 300, so the 300-high view stays
  // inside the picture; PageDown and Bottom then report no change.
  EXPECT_EQ(port.GetLayout().src, (kit::KitRect{40, 2700, 440, 3000}));
  EXPECT_FALSE(port.Scroll(Orientation::Vertical, ScrollCode::PageDown));  // already at the end
  EXPECT_FALSE(port.Scroll(Orientation::Vertical, ScrollCode::Bottom));
}

}  // namespace
}  // namespace view
