// Line pictures of the shared corpus taken through the five steps in the real main window
// with the mouse and the keyboard, as a new user would: in through File Open, Next to the
// last step, a width typed, then Then Print to a PostScript file; the printed lines span the
// width chosen.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "shell/AppCommands.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "shell_test_app.h"

namespace {

namespace fs = std::filesystem;
namespace id = panel_id;

const std::string kCorpus = KORVALIS_SOURCE_DIR "/../shared/corpus/img/";

CStepPanelDlg* Panel() { return Frame().GetStepWnd()->GetPanel(); }
int Template() { return Panel() ? static_cast<int>(Panel()->Template()) : 0; }

// The dark pixels' extent on the first page of a PostScript file rasterised at `dpi`, below
// the page number in the top margin.
wxRect DarkExtent(const std::string& ps, int dpi) {
  const std::string png = ps + ".png";
  const std::string command = "timeout 120 gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 "
                              "-sPAPERSIZE=letter -dFIXEDMEDIA -sDEVICE=png16m -r" +
                              std::to_string(dpi) + " -sOutputFile='" + png + "' '" + ps + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage page(png, wxBITMAP_TYPE_PNG);
  if (!page.IsOk()) return {};
  int left = page.GetWidth(), top = page.GetHeight(), right = -1, bottom = -1;
  for (int y = dpi * 6 / 10; y < page.GetHeight(); ++y)
    for (int x = 0; x < page.GetWidth(); ++x)
      if (page.GetRed(x, y) < 128 && page.GetGreen(x, y) < 128 && page.GetBlue(x, y) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

class StepCorpusTest : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    Frame().SetClientSize(1100, 760);
    Frame().LayoutColumns();
    Frame().Raise();
    m_ps = (fs::path(ShellTestApp::Root()) / ("print-" + std::to_string(::getpid()) + ".ps")).string();
    ::setenv("KORVALIS_PRINT_TO_FILE", m_ps.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KORVALIS_PRINT_TO_FILE"); }

  void Click(wxWindow* w, const std::function<bool()>& done) {
    ASSERT_NE(w, nullptr);
    Frame().GetStepWnd()->Scroll(0, 0);
    const wxRect r = w->GetScreenRect();
    m_sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    wxYield();
    m_sim.MouseClick();
    PumpUntil(done, 5000);
  }

  std::string m_ps;
  wxUIActionSimulator m_sim;
};

TEST_P(StepCorpusTest, ThroughTheFiveStepsAndPrintedAtTheChosenWidth) {
  CKorvalisDoc& doc = Doc();
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(ShellTestApp::Get().Commands().TakeInPictureFile(kCorpus + GetParam()));
  PumpUntil([] { return Template() == 146; });
  ASSERT_EQ(Template(), 146);
  for (int next = 147; next <= 149; ++next) {
    Click(Panel()->FindControl(id::kNext), [next] { return Template() == next; });
    ASSERT_EQ(Template(), next) << GetParam();
  }
  ASSERT_EQ(doc.m_step, 4);

  // Three inches wide, typed; the height follows the picture's proportion.
  auto* width = static_cast<wxTextCtrl*>(Panel()->FindControl(id::kWidth));
  width->SetFocus();
  width->SelectAll();
  wxYield();
  m_sim.Text("3");
  PumpUntil([&] { return doc.m_width == 3.0f; });
  ASSERT_FLOAT_EQ(doc.m_width, 3.0f);
  const float height = doc.m_height;
  EXPECT_NEAR(height, 3.0f * doc.m_work.m_height / doc.m_work.m_width, 0.01);

  fs::remove(m_ps);
  Click(Panel()->FindControl(id::kThenPrint), [&] { return fs::exists(m_ps) && fs::file_size(m_ps) > 0; });
  ASSERT_TRUE(fs::exists(m_ps)) << GetParam();
  PumpUntil([] { return false; }, 300);
  constexpr int dpi = 100;
  const wxRect lines = DarkExtent(m_ps, dpi);
  ASSERT_FALSE(lines.IsEmpty()) << GetParam();
  // The crop keeps the drawing's lines at the picture's edges: they span the width printed,
  // to within a line's thickness.
  EXPECT_NEAR(lines.width, 3 * dpi, 0.05 * 3 * dpi) << GetParam();
  EXPECT_NEAR(lines.height, height * dpi, 0.05 * height * dpi + 2) << GetParam();
  fs::remove(m_ps);
  fs::remove(m_ps + ".png");
}

INSTANTIATE_TEST_SUITE_P(Corpus, StepCorpusTest,
                         testing::Values("emf/drawing.emf", "wbmp/sample_640x426.wbmp", "tiff/g4-fillorder-test.tif",
                                         "pcx/pil184.pcx"));

}  // namespace
