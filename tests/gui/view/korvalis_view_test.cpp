#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <functional>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/DocNotices.h"
#include "view/ViewOverlays.h"
#include "view/wx/KorvalisView.h"

namespace {

using kit::KitPoint;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kGrey{192, 192, 192};

void FillImage(CRasterImage& img, int w, int h, kit::ColorRef c) {
  ASSERT_EQ(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// A frame hosting the view over a small document: a 200 x 100 white picture with a black
// right half, shown 1:1 in a client area a little larger than it.
class ViewWindowTest : public testing::Test {
protected:
  void SetUp() override {
    FillImage(m_doc.m_work, 200, 100, kit::MakeColorRef(255, 255, 255));
    for (unsigned y = 0; y < 100; ++y)
      for (unsigned x = 100; x < 200; ++x) m_doc.m_work.SetPixel(0, x, y);
    m_frame = new wxFrame(nullptr, wxID_ANY, "view test");
    m_view = new CKorvalisView(m_frame);
    m_frame->SetClientSize(360, 260);
    m_frame->Show();
    wxYield();
    m_view->SetDocument(&m_doc);
    m_view->OnInitialUpdate();
    m_view->SetZoom(1.0f);
    wxYield();
  }
  void TearDown() override {
    // Off the screen at once: Destroy waits for idle time, and the next test reads the screen
    // where this window lies.
    m_frame->Hide();
    m_frame->Destroy();
    wxYield();
  }

  // The view painted into a bitmap of its client size, as its paint handler paints.
  wxImage Render() {
    const wxSize size = m_view->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxGREEN_BRUSH);
      dc.Clear();
      m_view->DrawTo(dc);
    }
    return bitmap.ConvertToImage();
  }
  // The screen read back where the view's client area lies, once `painted` says the view's
  // own paint has reached it (at most two seconds): a window just shown may not be drawn yet,
  // and what lay there before (another test's window) would be read instead.
  wxImage Screen(const std::function<bool(const wxImage&)>& painted) {
    m_view->Refresh();
    m_view->Update();
    wxImage img;
    for (int i = 0; i < 200; ++i) {
      wxYield();
      const wxSize size = m_view->GetClientSize();
      const wxPoint origin = m_view->ClientToScreen(wxPoint(0, 0));
      wxBitmap shot(size.x, size.y, 24);
      {
        wxMemoryDC mem(shot);
        wxScreenDC screen;
        mem.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
      }
      img = shot.ConvertToImage();
      if (painted(img)) break;
      wxMilliSleep(10);
    }
    return img;
  }
  static Rgb At(const wxImage& img, KitPoint p) {
    if (p.x < 0 || p.y < 0 || p.x >= img.GetWidth() || p.y >= img.GetHeight()) return {-1, -1, -1};
    return {img.GetRed(p.x, p.y), img.GetGreen(p.x, p.y), img.GetBlue(p.x, p.y)};
  }

  CKorvalisDoc m_doc;
  wxFrame* m_frame = nullptr;
  CKorvalisView* m_view = nullptr;
};

TEST_F(ViewWindowTest, PictureSitsCentredInsideItsBlackFrame) {
  const wxImage img = Render();
  const wxSize c = m_view->GetClientSize();
  ASSERT_GT(c.x, 200);
  ASSERT_GT(c.y, 100);
  const kit::KitRect d = m_view->GetDestRect();
  EXPECT_EQ(d.left, c.x / 2 - 100);
  EXPECT_EQ(d.top, c.y / 2 - 50);
  EXPECT_EQ(d.right - d.left, 200);
  for (const KitPoint p : {KitPoint{d.left, d.top}, KitPoint{d.right - 1, d.top}, KitPoint{d.left, d.bottom - 1},
                           KitPoint{d.left + 50, d.top}, KitPoint{d.left, d.top + 50}})
    EXPECT_EQ(At(img, p), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(At(img, {d.left + 50, d.top + 50}), kWhite);
  EXPECT_EQ(At(img, {d.left + 150, d.top + 50}), kBlack);
  EXPECT_EQ(At(img, {d.left - 1, d.top - 1}), kGrey);
  EXPECT_EQ(At(img, {2, 2}), kGrey);
}

TEST_F(ViewWindowTest, PaintHandlerPutsThePictureOnTheScreen) {
  const wxImage img = Screen([this](const wxImage& shot) {
    const kit::KitRect d = m_view->GetDestRect();
    return At(shot, {d.left + 50, d.top + 50}) == kWhite;
  });
  const kit::KitRect d = m_view->GetDestRect();
  ASSERT_GT(d.right, d.left);
  EXPECT_EQ(At(img, {d.left, d.top}), kBlack);
  EXPECT_EQ(At(img, {d.left + 50, d.top + 50}), kWhite);
  EXPECT_EQ(At(img, {d.left + 150, d.top + 50}), kBlack);
  EXPECT_EQ(At(img, {2, 2}), kGrey);
}

// The canvas goes onto a cairo context in bands of rows: every pixel of the picture arrives
// where it belongs, across the bands' edges, and again in a window of another size (a new band
// width). Read from a memory context, which draws with cairo as the window's paint does: under
// a bare X server a window shown later at the same place may keep this picture on the screen.
TEST_F(ViewWindowTest, EveryRowOfThePictureReachesTheScreenAcrossTheBands) {
  auto colourAt = [](int x, int y) { return Rgb{(y * 2) & 255, 255 - ((y * 2) & 255), (x * 5) & 255}; };
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 200; ++x) {
      const Rgb c = colourAt(static_cast<int>(x), static_cast<int>(y));
      m_doc.m_work.SetPixel(kit::MakeColorRef(c.r, c.g, c.b), x, y);
    }
  m_frame->Hide();
  for (const wxSize client : {wxSize(360, 260), wxSize(331, 299)}) {
    m_frame->SetClientSize(client);
    for (int i = 0; i < 50 && m_frame->GetClientSize() != client; ++i) {
      wxYield();
      wxMilliSleep(10);
    }
    wxYield();
    m_view->SetZoom(1.0f);
    m_view->Refresh();  // the picture changed under the view
    const wxImage rendered = Render();
    const kit::KitRect d = m_view->GetDestRect();
    ASSERT_EQ(d.right - d.left, 200);
    ASSERT_EQ(d.bottom - d.top, 100);
    auto wrongPixels = [&](const wxImage& img) {
      int wrong = 0;
      // The picture's outermost pixels carry its black frame.
      for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 199; ++x)
          if (At(img, {d.left + x, d.top + y}) != colourAt(x, y)) ++wrong;
      return wrong;
    };
    EXPECT_EQ(wrongPixels(rendered), 0) << "client " << client.x << " x " << client.y;
    EXPECT_EQ(At(rendered, {2, rendered.GetHeight() - 2}), kGrey);
  }
}

TEST_F(ViewWindowTest, NoDocumentPaintsPlainGrey) {
  m_view->SetDocument(nullptr);
  const wxImage img = Render();
  EXPECT_EQ(At(img, {5, 5}), kGrey);
  EXPECT_EQ(At(img, {img.GetWidth() / 2, img.GetHeight() / 2}), kGrey);
}

TEST_F(ViewWindowTest, CropBoxAndHandlesWhereTheCropRectangleMaps) {
  m_doc.m_step = 2;
  m_doc.m_crop = {20, 10, 180, 90};
  m_view->Refresh();
  const wxImage img = Render();
  const KitPoint tl = m_view->ImageToView({20, 10});
  const KitPoint br = m_view->ImageToView({180, 90});
  EXPECT_EQ(At(img, tl), kRed);                              // over white paper
  EXPECT_EQ(At(img, {tl.x + 4, tl.y + 30}), kRed);           // fifth line of the band
  EXPECT_EQ(At(img, {tl.x + 5, tl.y + 30}), kWhite);         // inside the band
  EXPECT_EQ(At(img, {br.x - 1, br.y - 1}), kCyan);           // over the black half
  EXPECT_EQ(At(img, {br.x - 1, (tl.y + br.y) / 2}), kCyan);  // right edge
  EXPECT_EQ(m_view->HitTestCrop(tl), view::kCropTopLeft);
  EXPECT_EQ(m_view->HitTestCrop({br.x + 6, br.y + 6}), view::kCropBottomRight);
  EXPECT_EQ(m_view->HitTestCrop({(tl.x + br.x) / 2, tl.y - 7}), view::kCropTop);
  EXPECT_EQ(m_view->HitTestCrop({(tl.x + br.x) / 2, (tl.y + br.y) / 2}), view::kCropNone);
  m_doc.m_step = 3;
  m_view->Refresh();
  EXPECT_EQ(At(Render(), tl), kWhite);
}

TEST_F(ViewWindowTest, GridLinesOnlyAtTheStraightenStep) {
  m_doc.m_step = 1;
  m_view->Refresh();
  wxImage img = Render();
  const kit::KitRect d = m_view->GetDestRect();
  const int s = view::GridSpacing(m_view->GetDPI().x);
  ASSERT_GT(s, 0);
  ASSERT_LT(s, 100);
  // A grid row over the white half: grey dots with white gaps.
  int grey = 0, white = 0;
  for (int x = d.left + 1; x < d.left + 60; ++x) {
    const Rgb c = At(img, {x, d.top + s});
    grey += c == kGrey;
    white += c == kWhite;
  }
  EXPECT_GT(grey, 20);
  EXPECT_GT(white, 20);
  EXPECT_EQ(At(img, {d.left + 1, d.top + s}), kGrey);
  m_doc.m_step = 0;
  m_view->Refresh();
  img = Render();
  EXPECT_EQ(At(img, {d.left + 1, d.top + s}), kWhite);
}

TEST_F(ViewWindowTest, MeasureLineWhileSizingByMeasurement) {
  m_doc.m_sizeMode = 1;
  m_doc.m_measureX1 = 10;
  m_doc.m_measureY1 = 30;
  m_doc.m_measureX2 = 90;
  m_doc.m_measureY2 = 30;
  m_view->Refresh();
  wxImage img = Render();
  const KitPoint mid = m_view->ImageToView({50, 30});
  EXPECT_EQ(At(img, mid), kRed);
  EXPECT_EQ(At(img, {mid.x, mid.y + 1}), kRed);
  EXPECT_EQ(At(img, {mid.x, mid.y + 3}), kWhite);
  m_doc.m_sizeMode = 0;
  m_view->Refresh();
  img = Render();
  EXPECT_EQ(At(img, mid), kWhite);
}

TEST_F(ViewWindowTest, PieceNumbersAtTheirLabelPointsWhenShown) {
  m_doc.m_pieces[1].number = 8;
  m_doc.m_pieces[1].labelX = 50;
  m_doc.m_pieces[1].labelY = 50;
  auto inkNear = [&](const wxImage& img, KitPoint p) {
    int n = 0;
    for (int y = p.y - 8; y <= p.y + 8; ++y)
      for (int x = p.x - 8; x <= p.x + 8; ++x) {
        const Rgb c = At(img, {x, y});
        n += c.r < 128 && c.g < 128 && c.b < 128;
      }
    return n;
  };
  EXPECT_EQ(inkNear(Render(), m_view->ImageToView({50, 50})), 0);
  const KitPoint at = m_view->ImageToView({50, 50});  // mapped through the last paint
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::View, &m_view->Commands());
  EXPECT_TRUE(router.Execute(platform::cmd::kShowPieceNumbers));
  EXPECT_EQ(router.QueryState(platform::cmd::kShowPieceNumbers).check, 1);
  EXPECT_GT(inkNear(Render(), at), 8);
  EXPECT_EQ(inkNear(Render(), m_view->ImageToView({50, 20})), 0);
}

TEST_F(ViewWindowTest, ColouredImageWhenShowColorsIsOnAndItHasPixels) {
  Render();
  const KitPoint at = m_view->ImageToView({50, 50});  // mapped through the last paint
  m_view->SetShowColors(true);
  EXPECT_EQ(At(Render(), at), kWhite);  // no coloured pixels yet: the working image
  FillImage(m_doc.m_colored, 200, 100, kit::MakeColorRef(0, 0, 255));
  m_view->Refresh();
  EXPECT_EQ(At(Render(), at), (Rgb{0, 0, 255}));
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::View, &m_view->Commands());
  EXPECT_TRUE(router.Execute(platform::cmd::kShowColors));
  EXPECT_FALSE(m_view->GetShowColors());
  EXPECT_EQ(router.QueryState(platform::cmd::kShowColors).check, 0);
  EXPECT_EQ(At(Render(), at), kWhite);
}

TEST_F(ViewWindowTest, PaintingTwiceWithoutChangesComposesOnce) {
  Render();
  const unsigned count = m_view->Core().GetComposeCount();
  Render();
  m_view->Update();
  EXPECT_EQ(m_view->Core().GetComposeCount(), count);
  m_view->Refresh();
  Render();
  EXPECT_EQ(m_view->Core().GetComposeCount(), count + 1);
}

TEST_F(ViewWindowTest, WheelKeysAndScrollBarsDriveTheZoomAndPosition) {
  const float zoom = m_view->GetZoom();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_HORIZONTAL;
  m_view->ProcessWindowEvent(wheel);
  EXPECT_EQ(m_view->GetZoom(), zoom);  // sideways: nothing
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  wheel.m_wheelRotation = 40;
  m_view->ProcessWindowEvent(wheel);
  EXPECT_EQ(m_view->GetZoom(), zoom);  // a third of a notch: not yet
  wheel.m_wheelRotation = 80;
  m_view->ProcessWindowEvent(wheel);
  EXPECT_EQ(m_view->GetZoom(), zoom * 0.9f);

  // Zoomed in so the picture is larger than the window: bars on, keys scroll.
  m_view->SetZoom(0.25f);
  EXPECT_TRUE(m_view->Core().GetPort().GetScroll(view::Orientation::Horizontal).IsActive());
  EXPECT_GT(m_view->GetScrollRange(wxHORIZONTAL), 0);
  const int before = m_view->Core().GetPort().GetScroll(view::Orientation::Horizontal).pos;
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_NUMPAD6;
  m_view->ProcessWindowEvent(key);
  const int after = m_view->Core().GetPort().GetScroll(view::Orientation::Horizontal).pos;
  EXPECT_GT(after, before);
  EXPECT_EQ(m_view->GetScrollPos(wxHORIZONTAL), after);
  key.m_keyCode = WXK_RIGHT;
  m_view->ProcessWindowEvent(key);
  EXPECT_EQ(m_view->Core().GetPort().GetScroll(view::Orientation::Horizontal).pos, after + (after - before));

  Render();
  const int top = m_view->GetSrcRect().top;
  wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, top + 20, wxVERTICAL);
  m_view->ProcessWindowEvent(track);
  EXPECT_EQ(m_view->GetSrcRect().top, top);  // the rectangles change at the next paint
  Render();
  EXPECT_EQ(m_view->GetSrcRect().top, top + 20);
  EXPECT_EQ(m_view->GetScrollPos(wxVERTICAL), top + 20);

  key.m_keyCode = '-';
  m_view->ProcessWindowEvent(key);
  EXPECT_EQ(m_view->GetZoom(), 0.25f / 0.9f);
}

TEST_F(ViewWindowTest, ScrollingAndZoomingKeepThePicturesReducedCopies) {
  // Only document changes (and repaint requests from outside) count as a new picture.
  m_view->SetZoom(0.25f);
  Render();
  const unsigned version = m_view->Core().MakeScene().pictureVersion;
  wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 10, wxHORIZONTAL);
  m_view->ProcessWindowEvent(track);
  m_view->Update();
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_NUMPAD_ADD;
  m_view->ProcessWindowEvent(key);
  m_view->Update();
  wxYield();
  EXPECT_EQ(m_view->Core().MakeScene().pictureVersion, version);
  m_view->Refresh();
  EXPECT_NE(m_view->Core().MakeScene().pictureVersion, version);
}

TEST_F(ViewWindowTest, AnswersTheDocumentsNotices) {
  platform::WindowNotices notices;
  notices.SetView(&m_view->Notices());
  platform::DocServices services;
  services.notices = &notices;
  m_doc.SetServices(services);
  m_doc.Notices().SetZoom(0.0f);
  EXPECT_FLOAT_EQ(m_view->GetZoom(), m_view->GetFitZoom());
  m_doc.Notices().SetShowColors(false);
  EXPECT_FALSE(m_view->GetShowColors());
  EXPECT_FALSE(m_doc.Notices().GetShowColors());
  // A repaint notice after the document changed its picture shows the new pixels.
  Render();
  const KitPoint at = m_view->ImageToView({50, 50});
  for (unsigned y = 0; y < 100; ++y)
    for (unsigned x = 0; x < 100; ++x) m_doc.m_work.SetPixel(kit::MakeColorRef(0, 128, 0), x, y);
  m_doc.Notices().UpdateAllViews();
  EXPECT_EQ(At(Render(), at), (Rgb{0, 128, 0}));
  notices.SetView(nullptr);
}

TEST_F(ViewWindowTest, FitShowsEverythingWithBarsDisabled) {
  m_view->SetZoom(0.0f);
  EXPECT_FLOAT_EQ(m_view->GetZoom(), m_view->GetFitZoom());
  EXPECT_FALSE(m_view->Core().GetPort().GetScroll(view::Orientation::Horizontal).IsActive());
  EXPECT_FALSE(m_view->Core().GetPort().GetScroll(view::Orientation::Vertical).IsActive());
  Render();
  EXPECT_EQ(m_view->GetSrcRect(), (kit::KitRect{0, 0, 200, 100}));
}

TEST_F(ViewWindowTest, OnePixelPictureAndZoomLimitsPaint) {
  FillImage(m_doc.m_work, 1, 1, kit::MakeColorRef(10, 20, 30));
  m_view->Refresh();
  m_view->SetZoom(0.0f);
  wxImage img = Render();
  EXPECT_EQ(At(img, {img.GetWidth() / 2, img.GetHeight() / 2}), (Rgb{10, 20, 30}));
  for (const float z : {0.25f, 1.0e-6f, 1.0e6f}) {
    m_view->SetZoom(z);
    img = Render();
    EXPECT_TRUE(img.IsOk());
  }
}

}  // namespace
