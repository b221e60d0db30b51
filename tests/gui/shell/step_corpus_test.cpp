// Line pictures taken through the five steps in the real main window with the mouse and the
// keyboard, as a new user would: in through File Open, Next to the last step, a width typed,
// then Then Print to a PostScript file; the printed lines span the width chosen. Drawn
// pictures the test writes itself always run; the real files of the shared picture corpus
// run when the corpus is beside the project.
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
#include "support/corpus_support.h"
#include "support/picture_files.h"

namespace {

namespace fs = std::filesystem;
namespace id = panel_id;

// A picture of the corpus (a file under its img/) or one drawn by the test.
struct StepPicture {
  const char* corpusFile = nullptr;
  testpics::PictureKind kind = testpics::PictureKind::Bmp1;
  unsigned width = 0, height = 0;
  const char* drawnName = nullptr;
};

void PrintTo(const StepPicture& p, std::ostream* os) { *os << (p.corpusFile ? p.corpusFile : p.drawnName); }

CStepPanelDlg* Panel() { return Frame().GetStepWnd()->GetPanel(); }
int Template() { return Panel() ? static_cast<int>(Panel()->Template()) : 0; }

// The dark pixels' extent on the first page of a PostScript file rasterised at `dpi`, below
// the page number in the top margin.
wxRect DarkExtent(const std::string& ps, int dpi) {
  const std::string png = ps + ".png";
  const std::string command =
      "timeout 120 gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 "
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

class StepCorpusTest : public testing::TestWithParam<StepPicture> {
protected:
  void SetUp() override {
    Frame().SetClientSize(1100, 760);
    Frame().LayoutColumns();
    Frame().Raise();
    m_ps = (fs::path(ShellTestApp::Root()) / ("print-" + std::to_string(::getpid()) + ".ps")).string();
    ::setenv("KORVALIS_PRINT_TO_FILE", m_ps.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KORVALIS_PRINT_TO_FILE"); }

  // The file to open; empty when it is the corpus's and the corpus is not there.
  static std::string PictureFile() {
    const StepPicture& p = GetParam();
    if (p.corpusFile) {
      const std::string root = corpus::Root();
      return root.empty() ? std::string() : root + "/img/" + p.corpusFile;
    }
    return testpics::WriteLinePicture(ShellTestApp::Root() + "/pictures/" + p.drawnName, p.kind, p.width, p.height);
  }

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
  const std::string picture = PictureFile();
  if (picture.empty())
    GTEST_SKIP() << "the shared picture corpus (../shared/corpus from the project root, or $KORVALIS_CORPUS) is "
                    "not there: its real pictures are not taken through the steps; the drawn ones are";
  CKorvalisDoc& doc = Doc();
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(ShellTestApp::Get().Commands().TakeInPictureFile(picture));
  PumpUntil([] { return Template() == 146; });
  ASSERT_EQ(Template(), 146);
  for (int next = 147; next <= 149; ++next) {
    Click(Panel()->FindControl(id::kNext), [next] { return Template() == next; });
    ASSERT_EQ(Template(), next) << picture;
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
  ASSERT_TRUE(fs::exists(m_ps)) << picture;
  PumpUntil([] { return false; }, 300);
  constexpr int dpi = 100;
  const wxRect lines = DarkExtent(m_ps, dpi);
  ASSERT_FALSE(lines.IsEmpty()) << picture;
  // The crop keeps the drawing's lines at the picture's edges: they span the width printed,
  // to within a line's thickness.
  EXPECT_NEAR(lines.width, 3 * dpi, 0.05 * 3 * dpi) << picture;
  EXPECT_NEAR(lines.height, height * dpi, 0.05 * height * dpi + 2) << picture;
  fs::remove(m_ps);
  fs::remove(m_ps + ".png");
}

INSTANTIATE_TEST_SUITE_P(Corpus, StepCorpusTest,
                         testing::Values(StepPicture{"emf/drawing.emf"}, StepPicture{"wbmp/sample_640x426.wbmp"},
                                         StepPicture{"tiff/g4-fillorder-test.tif"}, StepPicture{"pcx/pil184.pcx"}));

// A scan's kinds: a 1-bit fax TIFF and a colour photo of a drawing.
INSTANTIATE_TEST_SUITE_P(Drawn, StepCorpusTest,
                         testing::Values(StepPicture{nullptr, testpics::PictureKind::G4Tiff, 600, 420, "drawing.tif"},
                                         StepPicture{nullptr, testpics::PictureKind::ColourJpeg, 520, 400,
                                                     "drawing.jpg"}));

}  // namespace
