/*
 * Exercises ViewCore through its public calls and a window that only counts the notifications it
 * receives. The fixture attaches a document with a 400 x 200 white working picture, sets a 200 x
 * 100 client and then asks for zoom 0, which the assertions treat as the fit. That order matters,
 * since without a client size there is nothing to fit. Zoom counts picture pixels per window
 * pixel, so zooming in lowers it. The tests follow what the core shows, composes, repaints and
 * reports as the document and the input change.
 */
#include <gtest/gtest.h>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "view/ViewCommandTexts.h"
#include "view/ViewCore.h"

namespace view {
namespace {

using kit::MakeColorRef;

// Counts repaint requests and scroll-bar notifications, so a test can assert that a call caused
// them or, as at the zoom limit, did not.
class CountingWindow : public IViewWindow {
public:
  void InvalidateView() override { ++invalidations; }
  void ScrollBarsChanged() override { ++barChanges; }
  int invalidations = 0;
  int barChanges = 0;
};

// Create must return 0 for a 24-bit picture. A failed ASSERT here only leaves this helper, so the
// calling test carries on to its own checks.
void Fill(CRasterImage& img, int w, int h, kit::ColorRef c) {
  ASSERT_EQ(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

class ViewCoreTest : public testing::Test {
protected:
  void SetUp() override {
    Fill(m_doc.m_work, 400, 200, MakeColorRef(255, 255, 255));
    m_core.SetDocument(&m_doc);
    m_core.OnSize({200, 100});
    // The picture and the client share the same 2:1 shape, so the height decides the fit: (200 +
    // 1) / 100 = 2.01.
    m_core.SetZoom(0.0f);
  }
  CKorvalisDoc m_doc;
  CountingWindow m_window;
  ViewCore m_core{&m_window};
};

TEST_F(ViewCoreTest, ZoomInAtTheLimitDoesNotRepaint) {
  m_core.SetZoom(0.26f);
  // 0.26 x 0.9 = 0.234 is below the 0.25 limit, so the step stops at the limit.
  m_core.OnZoomIn();
  EXPECT_EQ(m_core.GetZoom(), 0.25f);
  const int before = m_window.invalidations;
  // A second step cannot go lower, and the counter shows the core then skips the repaint.
  m_core.OnZoomIn();
  EXPECT_EQ(m_window.invalidations, before);
}

TEST_F(ViewCoreTest, CommandsAndTheirCheckMarksThroughTheRouter) {
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::View, &m_core.Commands());
  namespace cmd = platform::cmd;
  EXPECT_EQ(router.QueryState(cmd::kShowColors).check, 1);
  EXPECT_EQ(router.QueryState(cmd::kShowPieceNumbers).check, 0);
  EXPECT_TRUE(router.QueryState(cmd::kShowColors).enabled);
  EXPECT_TRUE(router.Execute(cmd::kShowColors));
  EXPECT_FALSE(m_core.GetShowColors());
  EXPECT_EQ(router.QueryState(cmd::kShowColors).check, 0);
  EXPECT_TRUE(router.Execute(cmd::kShowPieceNumbers));
  EXPECT_TRUE(m_core.GetShowNumbers());
  EXPECT_EQ(router.QueryState(cmd::kShowPieceNumbers).check, 1);
  // Zoom commands have no update handler and are enabled because the view handles them.
  EXPECT_TRUE(router.QueryState(cmd::kZoomIn).enabled);
  const float fit = m_core.GetZoom();
  EXPECT_TRUE(router.Execute(cmd::kZoomIn));
  // From the fit of 2.01 one step in gives 1.809, and zoom all returns to a value exactly equal to
  // the fit.
  EXPECT_EQ(m_core.GetZoom(), fit * 0.9f);
  EXPECT_TRUE(router.Execute(cmd::kZoomAll));
  EXPECT_EQ(m_core.GetZoom(), fit);
}

TEST_F(ViewCoreTest, DisplayImageFollowsShowColorsAndColouredPixels) {
  EXPECT_EQ(&m_core.GetDisplayImage(), &m_doc.m_work);  // no coloured pixels yet
  Fill(m_doc.m_colored, 400, 200, MakeColorRef(0, 0, 255));
  EXPECT_EQ(&m_core.GetDisplayImage(), &m_doc.m_colored);
  m_core.SetShowColors(false);
  EXPECT_EQ(&m_core.GetDisplayImage(), &m_doc.m_work);
  m_core.SetShowColors(true);
  const RgbCanvas& canvas = m_core.Compose();
  EXPECT_EQ(canvas.GetPixel(100, 50), MakeColorRef(0, 0, 255));
  // A coloured image that does not match the working image's size is not shown.
  Fill(m_doc.m_colored, 40, 20, MakeColorRef(0, 0, 255));
  EXPECT_EQ(&m_core.GetDisplayImage(), &m_doc.m_work);
  // A core with no document still returns an image, an invalid one, so callers can test it instead
  // of checking for a document.
  ViewCore lonely;
  EXPECT_FALSE(lonely.GetDisplayImage().IsValid());
}

// Every entry in the text table must be handled by a bare core, and each prompt must contain a
// newline. The third entry is zoom all, whose caption has no tab and so shows no key.
TEST(ViewCommandTexts, EveryViewCommandIsHandledAndZoomAllShowsNoKey) {
  ViewCore core;
  for (const CommandText& t : kViewCommandTexts) {
    SCOPED_TRACE(t.caption);
    EXPECT_NE(core.Commands().FindCommand(t.id), nullptr);
    EXPECT_NE(t.prompt.find('\n'), std::string_view::npos);
  }
  EXPECT_EQ(kViewCommandTexts[2].id, platform::cmd::kZoomAll);
  EXPECT_EQ(kViewCommandTexts[2].caption.find('\t'), std::string_view::npos);
}

TEST_F(ViewCoreTest, ComposesOnlyWhenSomethingChanged) {
  m_core.Compose();
  const unsigned first = m_core.GetComposeCount();
  m_core.Compose();
  EXPECT_EQ(m_core.GetComposeCount(), first);
  m_core.Refresh();  // a document change
  m_core.Compose();
  EXPECT_EQ(m_core.GetComposeCount(), first + 1);
  // ScrollRequest gives no position for Top, so nothing moves and nothing is marked for composing.
  m_core.OnScroll(Orientation::Horizontal, ScrollCode::Top, 0);  // ignored request
  m_core.Compose();
  EXPECT_EQ(m_core.GetComposeCount(), first + 1);
}

TEST_F(ViewCoreTest, EmptyDocumentShowsGreyAndKeepsTheLastRectangles) {
  m_core.Compose();
  const kit::KitRect dest = m_core.m_destRect;
  EXPECT_NE(dest, kit::KitRect{});
  m_doc.m_work.Free();
  m_core.Refresh();
  const RgbCanvas& canvas = m_core.Compose();
  EXPECT_EQ(canvas.GetPixel(100, 50), MakeColorRef(192, 192, 192));
  EXPECT_EQ(m_core.m_destRect, dest);
  EXPECT_EQ(m_core.ViewToImage({100, 50}), (kit::KitPoint{-1, -1}));
  EXPECT_EQ(m_core.HitTestCrop({100, 50}), 0);
  m_core.OnZoomOut();  // nothing to fit: stays
  m_core.OnZoomIn();
}

TEST_F(ViewCoreTest, WheelAndKeys) {
  const float fit = m_core.GetZoom();
  m_core.OnWheel(120, 120, true);
  EXPECT_EQ(m_core.GetZoom(), fit);
  // Three turns of 40 against a notch of 120 gather into one step. A positive turn zooms in,
  // multiplying the zoom by 0.9.
  m_core.OnWheel(40, 120, false);
  m_core.OnWheel(40, 120, false);
  EXPECT_EQ(m_core.GetZoom(), fit);
  m_core.OnWheel(40, 120, false);
  EXPECT_EQ(m_core.GetZoom(), fit * 0.9f);
  m_core.SetZoom(1.0f);
  // Zooming in kept the centre: 361 columns were shown, now 200.
  const int x0 = m_core.GetPort().GetScroll(Orientation::Horizontal).pos;
  const int y0 = m_core.GetPort().GetScroll(Orientation::Vertical).pos;
  // The fit showed 200 x 1.809 = 361 columns. At zoom 1 the 200 columns shown keep the same
  // centre, so the bar sits at 80.
  EXPECT_EQ(x0, (361 - 200) / 2);
  EXPECT_TRUE(m_core.OnKey(ViewKey::Right));  // a tenth of the page
  // The page is 200 columns, so Right moves 20. Down moves a tenth of the 100-row page, which is
  // 10.
  EXPECT_EQ(m_core.GetPort().GetScroll(Orientation::Horizontal).pos, x0 + 20);
  EXPECT_TRUE(m_core.OnKey(ViewKey::Down));
  EXPECT_EQ(m_core.GetPort().GetScroll(Orientation::Vertical).pos, y0 + 10);
  EXPECT_TRUE(m_core.OnKey(ViewKey::Left));
  EXPECT_EQ(m_core.GetPort().GetScroll(Orientation::Horizontal).pos, x0);
  EXPECT_TRUE(m_core.OnKey(ViewKey::ZoomIn));
  EXPECT_EQ(m_core.GetZoom(), 0.9f);
  EXPECT_FALSE(m_core.OnKey(ViewKey::Other));
}

TEST_F(ViewCoreTest, NewPictureOfAnotherSizeResetsTheBars) {
  m_core.SetZoom(1.0f);
  EXPECT_TRUE(m_core.GetPort().GetScroll(Orientation::Horizontal).IsActive());
  Fill(m_doc.m_work, 50, 20, MakeColorRef(255, 255, 255));
  m_core.Refresh();
  m_core.Compose();
  // At zoom 1 the 50 x 20 picture fits inside 200 x 100, so after Refresh and Compose the bar is
  // off and the source is the whole picture.
  EXPECT_FALSE(m_core.GetPort().GetScroll(Orientation::Horizontal).IsActive());
  EXPECT_EQ(m_core.m_srcRect, (kit::KitRect{0, 0, 50, 20}));
}

TEST_F(ViewCoreTest, SceneCarriesTheDocumentsOverlays) {
  m_doc.m_step = 2;
  m_doc.m_crop = {10, 20, 300, 180};
  // Size mode 1 turns the measure line on. Its ends come from the document's measure fields, with
  // unset fields at 0.
  m_doc.m_sizeMode = 1;
  m_doc.m_measureX1 = 5;
  m_doc.m_measureY2 = 7;
  m_doc.m_pieces[3].number = 2;
  m_doc.m_pieces[3].labelX = 30;
  m_doc.m_pieces[1].number = 1;
  ViewScene scene = m_core.MakeScene();
  EXPECT_EQ(scene.step, 2);
  EXPECT_EQ(scene.crop, m_doc.m_crop);
  EXPECT_TRUE(scene.showMeasureLine);
  EXPECT_EQ(scene.measureFrom, (kit::KitPoint{5, 0}));
  EXPECT_EQ(scene.measureTo, (kit::KitPoint{0, 7}));
  EXPECT_TRUE(scene.labels.empty());  // numbers off
  // Labels are built only while numbers are shown, one per piece, in piece-id order. labelX
  // becomes the x of the label's point.
  m_core.SetShowNumbers(true);
  scene = m_core.MakeScene();
  ASSERT_EQ(scene.labels.size(), 2u);
  EXPECT_EQ(scene.labels[0].number, 1);  // ascending piece id
  EXPECT_EQ(scene.labels[1].at, (kit::KitPoint{30, 0}));
}

TEST_F(ViewCoreTest, CursorByStepAndPlace) {
  m_core.Compose();
  const kit::KitRect d = m_core.m_destRect;
  const kit::KitPoint inside{(d.left + d.right) / 2, (d.top + d.bottom) / 2};
  m_doc.m_step = 4;
  EXPECT_EQ(m_core.CursorAt(inside), ViewCursor::PaintCan);
  EXPECT_EQ(m_core.CursorAt({d.right + 1, d.bottom + 1}), ViewCursor::Arrow);
  m_doc.m_step = 1;
  EXPECT_EQ(m_core.CursorAt(inside), ViewCursor::Arrow);
  m_doc.m_step = 2;
  m_doc.m_crop = {0, 0, 400, 200};
  // These are the crop's corners in window coordinates. Corners give diagonal size cursors and
  // edge midpoints give straight ones, matching the crop hit zones.
  const kit::KitPoint tl = m_core.ImageToView({0, 0});
  const kit::KitPoint br = m_core.ImageToView({400, 200});
  EXPECT_EQ(m_core.CursorAt(tl), ViewCursor::SizeNwSe);
  EXPECT_EQ(m_core.CursorAt({br.x, tl.y}), ViewCursor::SizeNeSw);
  EXPECT_EQ(m_core.CursorAt({(tl.x + br.x) / 2, br.y}), ViewCursor::SizeNs);
  EXPECT_EQ(m_core.CursorAt({tl.x, (tl.y + br.y) / 2}), ViewCursor::SizeWe);
  EXPECT_EQ(m_core.CursorAt(inside), ViewCursor::Arrow);
}

TEST(ViewCoreAlone, FitWaitsForTheWindowsSize) {
  CKorvalisDoc doc;
  Fill(doc.m_work, 300, 300, MakeColorRef(255, 255, 255));
  ViewCore core;
  core.SetDocument(&doc);
  // Without a client size no fit can be worked out, so the zoom falls back to 1.
  core.SetZoom(0.0f);  // no client area yet
  EXPECT_EQ(core.GetZoom(), 1.0f);
  core.OnSize({100, 100});
  // Sizing the window then applies the fit: (300 + 1) / 100 = 3.01.
  EXPECT_FLOAT_EQ(core.GetZoom(), 3.01f);
  core.OnSize({0, 0});  // minimised: the zoom stays, composing has nothing to do
  EXPECT_FLOAT_EQ(core.GetZoom(), 3.01f);
  EXPECT_TRUE(core.Compose().IsEmpty());
}

}  // namespace
}  // namespace view
