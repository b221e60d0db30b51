// A walk through the five steps as a person takes it, with a picture of the screen at each
// step: run by hand to look at the program (it asserts only that each step was reached).
//   KORVALIS_TOUR_DIR=/tmp/tour xvfb-run -a bin/gui_tests_shell
//     --gtest_also_run_disabled_tests --gtest_filter='*Tour*'
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/wx/GlassPaletteWnd.h"
#include "shell/wx/MainFrame.h"
#include "view/wx/KorvalisView.h"
#include "shell/wx/StepWnd.h"
#include "shell_test_app.h"
#include "support/corpus_support.h"
#include "support/picture_files.h"

namespace {

void Shot(const std::string& name) {
  const char* dir = std::getenv("KORVALIS_TOUR_DIR");
  if (!dir) return;
  PumpUntil([] { return false; }, 400);
  const std::string command = "xwd -root -silent | convert xwd:- '" + std::string(dir) + "/" + name + ".png'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

void PressNext() {
  wxWindow* next = wxWindow::FindWindowById(1045, Frame().GetStepWnd());
  ASSERT_NE(next, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, next->GetId());
  click.SetEventObject(next);
  next->GetEventHandler()->ProcessEvent(click);
  PumpUntil([] { return false; }, 300);
}

}  // namespace

TEST(Tour, DISABLED_FiveStepsOfACorpusPicture) {
  // The picture named, else a grey PNG of the shared corpus, else a drawing of the test's own.
  const char* picture = std::getenv("KORVALIS_TOUR_PICTURE");
  const std::string corpusRoot = corpus::Root();
  const std::string path = picture ? picture
                           : !corpusRoot.empty()
                               ? corpusRoot + "/img/png/basn0g08.png"
                               : testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/tour.png",
                                                            testpics::PictureKind::RgbPng, 600, 420);
  Frame().SetClientSize(1024, 700);
  Shot("0-welcome");
  ShellTestApp::Get().dialogs->answers.push_back(path);
  SendMenuCommand(platform::cmd::kFileOpen);
  ASSERT_EQ(Doc().m_step, kStepStraighten);
  Shot("1-straighten");
  for (int step = kStepCrop; step <= kStepSizeColor; ++step) {
    PressNext();
    ASSERT_EQ(Doc().m_step, step);
    Shot(std::to_string(step) + "-step");
  }
  // Colour a piece in each quarter of the picture with the mouse, a glass each.
  CKorvalisView* view = Frame().GetPatternView();
  wxUIActionSimulator mouse;
  const int w = static_cast<int>(Doc().m_work.m_width), h = static_cast<int>(Doc().m_work.m_height);
  const kit::KitPoint spots[] = {{w / 5, h / 3},         {4 * w / 5, h / 3}, {w / 5, 2 * h / 3},
                                 {4 * w / 5, 2 * h / 3}, {w / 2, h / 2},     {w / 2 - w / 8, h / 2 - h / 12}};
  int entry = 1;
  for (const kit::KitPoint& at : spots) {
    Frame().GetPaletteWnd()->SelectEntry(entry++ % 10);
    const kit::KitPoint c = view->ImageToView(at);
    mouse.MouseMove(view->ClientToScreen(wxPoint(c.x, c.y)));
    mouse.MouseClick();
    PumpUntil([] { return false; }, 200);
  }
  Shot("5-coloured");
}
