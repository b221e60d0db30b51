// The step window in the program's own main window: the five steps walked with real clicks,
// the palette column enabled at the first and last steps only, the measuring line with real
// Ctrl+clicks, and the bring-in panel's Paste reaching the program's paste.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "shell/Texts.h"
#include "shell/wx/GlassPaletteWnd.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "shell_test_app.h"
#include "view/wx/KorvalisView.h"

namespace {

namespace id = panel_id;

CStepPanelDlg* Panel() { return Frame().GetStepWnd()->GetPanel(); }
// Gives 0 while no panel exists, so a PumpUntil waiting on a template number keeps polling while
// panels are swapped.
int Template() { return Panel() ? static_cast<int>(Panel()->Template()) : 0; }

class StepMainWindowTest : public testing::Test {
protected:
  void SetUp() override {
    Frame().SetClientSize(1100, 760);
    Frame().LayoutColumns();
    Frame().Raise();
    // The predicate never holds, so the loop runs for the whole timeout and lets the new size,
    // column layout and raise reach the screen before any click aims at it.
    PumpUntil([] { return false; }, 100);
  }
  void Click(wxWindow* w, const std::function<bool()>& done) {
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    // Lets the pointer move be handled before the press, so the click lands on the control's
    // centre.
    wxYield();
    sim.MouseClick();
    PumpUntil(done, 3000);
  }
  // The point is in picture pixels; ImageToView maps it through the view's current zoom and scroll
  // to client coordinates, and ClientToScreen then gives the pointer's target.
  void CtrlClickAt(kit::KitPoint picture) {
    CKorvalisView* view = Frame().GetPatternView();
    const kit::KitPoint c = view->ImageToView(picture);
    sim.MouseMove(view->ClientToScreen(wxPoint(c.x, c.y)));
    sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    sim.KeyUp(WXK_CONTROL);
    PumpUntil([] { return false; }, 150);
  }
  // The column must be exactly its ideal width and the pattern view must start at that width plus
  // 7, so a panel change that resized the column without moving the view fails here.
  void ExpectColumnFitsThePanel() {
    EXPECT_EQ(Frame().GetStepWnd()->GetSize().x, Frame().GetStepWnd()->GetIdealWidth());
    EXPECT_EQ(Frame().GetPatternView()->GetPosition().x, Frame().GetStepWnd()->GetIdealWidth() + 7);
  }
  // The main window as it is on the screen, saved as a PNG in $KORVALIS_SHOT_DIR.
  static void Screenshot(const char* name) {
    const char* dir = std::getenv("KORVALIS_SHOT_DIR");
    if (!dir) return;
    PumpUntil([] { return false; }, 150);
    wxClientDC screen(&Frame());
    const wxSize size = Frame().GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  }
  wxUIActionSimulator sim;
};

TEST_F(StepMainWindowTest, FiveStepsWithRealClicksAndTheMeasuringLine) {
  CKorvalisDoc& doc = Doc();
  EXPECT_TRUE(Frame().GetPaletteWnd()->IsEnabled());
  CRasterImage picture;
  ASSERT_EQ(picture.Create(900, 700, 24), 0);
  for (unsigned y = 0; y < 700; ++y)
    for (unsigned x = 0; x < 900; ++x) {
      // A black frame from 50 to 849 across and 50 to 649 down, plus an upright line at x = 450
      // inside it, on white; the frame encloses the 800 x 600 pixels that step 4's crop expects.
      const bool line = x == 50 || x == 849 || y == 50 || y == 649 || x == 450;
      const bool inside = x >= 50 && x <= 849 && y >= 50 && y <= 649;
      picture.SetPixel(line && inside ? 0x000000 : 0xFFFFFF, x, y);
    }
  ASSERT_TRUE(doc.SetNewImage(picture));
  PumpUntil([] { return Template() == 146; });
  ASSERT_EQ(Template(), 146);
  EXPECT_FALSE(Frame().GetPaletteWnd()->IsEnabled());
  ExpectColumnFitsThePanel();
  Screenshot("main146");

  for (int next = 147; next <= 149; ++next) {
    Click(Panel()->FindControl(id::kNext), [next] { return Template() == next; });
    ASSERT_EQ(Template(), next);
    ExpectColumnFitsThePanel();
  }
  // At step 4 the working picture is the 800-pixel-wide inside of the frame, the palette is on
  // again, and there is one history entry per step passed.
  EXPECT_EQ(doc.m_step, 4);
  EXPECT_EQ(doc.m_work.m_width, 800u);
  EXPECT_TRUE(Frame().GetPaletteWnd()->IsEnabled());
  EXPECT_EQ(doc.m_history.size(), 4u);
  const float width = doc.m_width, height = doc.m_height;
  Screenshot("main149");

  // On All, two Ctrl+clicks only place the line.
  CtrlClickAt({100, 100});
  CtrlClickAt({500, 100});
  // From x = 100 to x = 500 in the picture is 400 pixels; the tolerance of 2 allows for rounding
  // between view and picture coordinates.
  EXPECT_NEAR(doc.m_measureX2 - doc.m_measureX1, 400, 2);
  EXPECT_EQ(doc.m_width, width);
  EXPECT_EQ(doc.m_height, height);

  // On By Part the printed size follows the measured line's length.
  auto* tabs = static_cast<wxNotebook*>(Panel()->FindControl(id::kSizeTabs));
  tabs->SetSelection(1);
  PumpUntil([&] { return doc.m_sizeMode == 1; });
  auto* length = static_cast<wxTextCtrl*>(Panel()->FindControl(id::kLength));
  length->SetFocus();
  length->SelectAll();
  wxYield();
  // A typed length of 4 for a 400-pixel line is 4 / 400 = 0.01 per pixel, so the 800-pixel-wide
  // picture prints 8 wide.
  sim.Text("4");
  PumpUntil([&] { return doc.m_width != width; });
  const float perPixel = 4.0f / static_cast<float>(doc.m_measureX2 - doc.m_measureX1);
  EXPECT_NEAR(doc.m_width, perPixel * 800, 0.05);
  CtrlClickAt({100, 100});  // the line now runs 400 pixels back to the left
  // Both sizes use the same scale: 0.01 x 800 = 8 and 0.01 x 600 = 6.
  EXPECT_NEAR(doc.m_width, 4.0f / 400 * 800, 0.1);
  EXPECT_NEAR(doc.m_height, 4.0f / 400 * 600, 0.1);
  EXPECT_EQ(static_cast<wxTextCtrl*>(Panel()->FindControl(id::kWidth))->GetValue(),
            wxString::Format("%.2f", doc.GetWidthInUnits()));
  tabs->SetSelection(0);
  PumpUntil([&] { return doc.m_sizeMode == 0; });

  // New Project goes back to the bring-in panel, whose Paste is the program's own.
  doc.SetModifiedFlag(false);
  Click(Panel()->FindControl(id::kNewProject), [] { return Template() == 145; });
  ASSERT_EQ(Template(), 145);
  EXPECT_TRUE(Frame().GetPaletteWnd()->IsEnabled());
  // An emptied clipboard makes the program's own paste show the nothing-on-clipboard box, which
  // proves the panel's Paste reached it.
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  const std::size_t boxes = ShellTestApp::Get().notifier->Boxes().size();
  Click(Panel()->FindControl(id::kPaste), [&] { return ShellTestApp::Get().notifier->Boxes().size() > boxes; });
  ASSERT_GT(ShellTestApp::Get().notifier->Boxes().size(), boxes);
  EXPECT_EQ(ShellTestApp::Get().notifier->Boxes().back().text, shell::texts::kNothingOnClipboard);
  EXPECT_EQ(doc.m_step, 0);
}

}  // namespace
