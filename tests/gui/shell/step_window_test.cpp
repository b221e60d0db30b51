#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "shell/BlackWhiteStep.h"
#include "shell/StraightenStep.h"
#include "step_host.h"

namespace {

using steptest::Pump;
using steptest::StepHost;
namespace id = panel_id;

[[maybe_unused]] std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  if (!img.IsValid()) return {};
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

// No two controls of a window overlap, and none is lower than the toolkit needs.
void ExpectControlsApart(wxWindow* parent, const std::string& what) {
  const wxWindowList& children = parent->GetChildren();
  std::vector<wxWindow*> shown;
  for (wxWindow* c : children)
    if (c->IsShown()) shown.push_back(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_GE(shown[i]->GetSize().y, shown[i]->GetBestSize().y) << what << ": " << shown[i]->GetLabel();
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(shown[i]->GetRect().Intersects(shown[j]->GetRect()))
          << what << ": '" << shown[i]->GetLabel() << "' and '" << shown[j]->GetLabel() << "'";
    EXPECT_LE(shown[i]->GetRect().GetRight(), parent->GetClientSize().x) << what << ": " << shown[i]->GetLabel();
    EXPECT_LE(shown[i]->GetRect().GetBottom(), parent->GetClientSize().y) << what << ": " << shown[i]->GetLabel();
  }
}

// Runs the loop until the view's size has stopped changing (the toolkit hands a new column
// width over in more than one step on a loaded machine) and the view's own idea of its size
// agrees with the window's, so a fit is judged against the final width.
void SettleView(StepHost& host) {
  wxSize last(-1, -1);
  int still = 0;
  for (int i = 0; i < 300 && still < 5; ++i) {
    Pump({}, 1);
    const wxSize now = host.view->GetClientSize();
    still = now == last ? still + 1 : 0;
    last = now;
  }
}

class StepWindowTest : public testing::Test {
protected:
  // A 900 x 700 picture with a frame 50 pixels in, taken in at 100 pixels per inch.
  void TakeIn() {
    CRasterImage picture;
    steptest::FramedPicture(picture, 900, 700, 50);
    picture.m_xRes = 100;
    picture.m_resUnit = 2;
    ASSERT_TRUE(host.doc.SetNewImage(picture));
    Pump();
    SettleView(host);
  }
  StepHost host;
};

TEST_F(StepWindowTest, WelcomePageShowsTheBringInPanelWithThePaletteOn) {
  EXPECT_EQ(host.Template(), 145);
  EXPECT_TRUE(host.paletteEnabled);
  EXPECT_EQ(host.step->GetSize().x, host.step->GetIdealWidth());
  EXPECT_GT(host.step->GetIdealWidth(), 100);
  auto* open = host.Control<wxButton>(id::kOpenFile);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetLabel(), "Open File");
  EXPECT_EQ(dynamic_cast<wxTopLevelWindow*>(host.frame)->GetDefaultItem(), open);
  ExpectControlsApart(host.Panel(), "145");
  host.Screenshot("panel145");
}

TEST_F(StepWindowTest, WalkThroughTheStepsWithRealClicks) {
  TakeIn();
  CKorvalisDoc& d = host.doc;
  EXPECT_EQ(host.Template(), 146);
  EXPECT_EQ(d.m_history.size(), 1u);
  EXPECT_FALSE(host.paletteEnabled);
  EXPECT_EQ(host.step->GetSize().x, host.step->GetIdealWidth());
  ExpectControlsApart(host.Panel(), "146");
  host.Screenshot("panel146");

  CStepPanelDlg* straighten = host.Panel();
  host.Click(host.Control(id::kNext), [&] { return host.Template() == 147; });
  ASSERT_EQ(host.Template(), 147);
  SettleView(host);
  EXPECT_EQ(d.m_step, 2);
  EXPECT_EQ(d.m_crop.left, 50);
  EXPECT_EQ(d.m_crop.top, 50);
  EXPECT_EQ(d.m_crop.right, 849);
  EXPECT_EQ(d.m_crop.bottom, 649);
  EXPECT_FLOAT_EQ(host.view->GetZoom(), host.view->GetFitZoom());
  // The old panel went at idle time, once its handler had returned.
  Pump([&] { return host.step->RetiredCount() == 0; });
  EXPECT_EQ(host.step->RetiredCount(), 0u);
  EXPECT_EQ(wxWindow::FindWindowByName("StepPanel146", host.frame), nullptr);
  (void)straighten;
  ExpectControlsApart(host.Panel(), "147");
  host.Screenshot("panel147");

  host.Click(host.Control(id::kNext), [&] { return host.Template() == 148; });
  ASSERT_EQ(host.Template(), 148);
  EXPECT_EQ(d.m_work.m_width, 800u);
  EXPECT_EQ(d.m_work.m_height, 600u);
  EXPECT_EQ(d.m_history.size(), 3u);
  ExpectControlsApart(host.Panel(), "148");
  host.Screenshot("panel148");

  host.Click(host.Control(id::kNext), [&] { return host.Template() == 149; });
  ASSERT_EQ(host.Template(), 149);
  EXPECT_TRUE(d.m_pieceMap.IsValid());
  EXPECT_FLOAT_EQ(d.m_width, 8.0f);
  EXPECT_FLOAT_EQ(d.m_height, 6.0f);
  EXPECT_TRUE(host.paletteEnabled);
  EXPECT_EQ(d.m_history.size(), 4u);
  EXPECT_EQ(host.step->GetSize().x, host.step->GetIdealWidth());
  ExpectControlsApart(host.Panel(), "149");
  auto* tabs = host.Control<wxNotebook>(id::kSizeTabs);
  ASSERT_NE(tabs, nullptr);
  ExpectControlsApart(tabs->GetPage(0), "149 All");
  ExpectControlsApart(tabs->GetPage(1), "149 By Part");
  host.Screenshot("panel149");

  d.OnEditUndo();
  Pump();
  EXPECT_EQ(host.Template(), 148);
  EXPECT_EQ(d.m_step, 3);
  EXPECT_EQ(d.m_history.size(), 3u);
  EXPECT_FALSE(host.paletteEnabled);
  d.OnEditRedo();
  Pump();
  EXPECT_EQ(host.Template(), 149);
  EXPECT_TRUE(host.paletteEnabled);
}

// On a short screen the size panel is taller than its column: it scrolls, the column makes
// room for the bar, and New Project at its foot can still be clicked.
TEST_F(StepWindowTest, APanelTallerThanTheColumnScrolls) {
  host.frame->SetClientSize(1000, 450);
  TakeIn();
  CKorvalisDoc& d = host.doc;
  for (int next = 147; next <= 149; ++next) {
    // Next sits low in the taller panels: scrolled into sight first, as a person would.
    host.step->Scroll(0, host.step->GetVirtualSize().y);
    Pump({}, 5);
    host.Click(host.Control(id::kNext), [&] { return host.Template() == next; });
  }
  ASSERT_EQ(host.Template(), 149);
  host.LayoutColumns();
  Pump();
  const wxSize panel = host.Panel()->GetSize();
  ASSERT_GT(panel.y, 450);
  EXPECT_GT(host.step->GetIdealWidth(), panel.x);
  EXPECT_EQ(host.step->GetSize().x, host.step->GetIdealWidth());
  EXPECT_EQ(host.step->GetVirtualSize().y, panel.y);
  wxWindow* newProject = host.Control(id::kNewProject);
  EXPECT_GT(newProject->GetScreenRect().GetBottom(), host.frame->GetScreenRect().GetBottom());
  host.step->Scroll(0, host.step->GetVirtualSize().y);
  Pump();
  EXPECT_LE(newProject->GetScreenRect().GetBottom(), host.step->GetScreenRect().GetBottom());
  host.Screenshot("panel149-short");
  d.SetModifiedFlag(false);
  host.Click(newProject, [&] { return host.Template() == 145; });
  EXPECT_EQ(host.Template(), 145);
  // The next panel starts at the top again, and one that fits needs no bar.
  EXPECT_EQ(host.step->GetViewStart().y, 0);
  host.frame->SetClientSize(1000, host.Panel()->GetSize().y + 20);
  host.LayoutColumns();
  Pump();
  EXPECT_EQ(host.step->GetIdealWidth(), host.Panel()->GetSize().x);
}

}  // namespace
