// What a print through the desktop's own print path puts on paper: File > Print on an opened
// pattern, GTK's print dialog answered from inside its loop with its "Print to File" printer
// writing a PDF, and the PDF read back with Ghostscript (its text with positions, and its
// pages rendered and measured). The paper is the desktop's default paper, as on the first
// print of a run; the preview is asked for its page count on the same paper.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/gtk/print.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "gtk_print_dialog.h"
#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/wx/PrintSetup.h"
#include "shell/wx/MainFrame.h"
#include "shell/AppCommands.h"
#include "shell_test_app.h"
#include "view/PrintLayout.h"
#include "view/wx/KorvalisView.h"
#include "view/wx/PrintJob.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

namespace {

constexpr int kDpi = 100;  // Ghostscript's rendering of the PDF
constexpr double kMarginIn = 0.25;

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

// One run of text on a PDF page: its box in points from the page's top-left.
struct PdfText {
  double left = 0, right = 0, baseline = 0;
  std::string text;
};

// The text of each page with its place, from Ghostscript's text extraction.
std::vector<std::vector<PdfText>> ReadPdfText(const std::string& pdf) {
  const std::string xml = RunCommand(
      "timeout 60 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 "
      "-sOutputFile=- '" +
      pdf + "' 2>/dev/null");
  std::vector<std::vector<PdfText>> pages;
  std::istringstream in(xml);
  std::string line;
  const std::regex span(R"re(<span bbox="([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)")re");
  const std::regex ch(R"re(<char [^>]*c="([^"]*)")re");
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("<page", 0) == 0) {
      pages.emplace_back();
    } else if (std::regex_search(line, m, span) && !pages.empty()) {
      PdfText t;
      t.left = std::stod(m[1]);
      t.baseline = std::stod(m[2]);
      t.right = std::stod(m[3]);
      pages.back().push_back(t);
    } else if (std::regex_search(line, m, ch) && !pages.empty() && !pages.back().empty()) {
      pages.back().back().text += m[1];
    }
  }
  return pages;
}

std::vector<wxImage> RenderPdf(const std::string& pdf, const fs::path& dir) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const std::string out = (dir / "page%d.png").string();
  const std::string command = "timeout 120 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(kDpi) +
                              " -sOutputFile='" + out + "' '" + pdf + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<wxImage> pages;
  for (int i = 1;; ++i) {
    const fs::path p = dir / ("page" + std::to_string(i) + ".png");
    if (!fs::exists(p)) break;
    pages.emplace_back(p.string(), wxBITMAP_TYPE_PNG);
    fs::remove(p);
  }
  return pages;
}

bool Dark(const wxImage& img, int x, int y) { return img.GetRed(x, y) < 128; }

// The longest run of dark pixels along any row between `top` and `bottom`: where a long
// line of the pattern crosses the page. Its first column goes to `start`.
int LongestDarkRun(const wxImage& img, int top, int bottom, int* start) {
  int best = 0;
  for (int y = std::max(0, top); y < std::min(bottom, img.GetHeight()); ++y) {
    int run = 0;
    for (int x = 0; x < img.GetWidth(); ++x) {
      run = Dark(img, x, y) ? run + 1 : 0;
      if (run > best) {
        best = run;
        if (start) *start = x - run + 1;
      }
    }
  }
  return best;
}

// The first row, from `top` down, that is dark at column `x`.
int FirstDarkRow(const wxImage& img, int x, int top) {
  for (int y = std::max(0, top); y < img.GetHeight(); ++y)
    if (Dark(img, x, y)) return y;
  return -1;
}

// Its tests run through the ones at the end of this file, each in a program of its own: a
// print to a file by an earlier test swaps the desktop's print system for wx's PostScript
// one for the rest of the program.
class GtkPrintPages : public testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::path(ShellTestApp::Root()) /
            ("gtkprint-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // As on the first print of a run: the print data names no paper yet.
    platform::AppPrintData() = wxPrintData();
    const std::string pattern = ShellTestApp::Patterns() + "/tiles.kvp";
    WritePatternFile(pattern);
    ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
    // Both halves coloured, in a pale glass, so the pieces carry numbers.
    CGlass pale;
    pale.m_color = kit::MakeColorRef(240, 240, 200);
    ASSERT_TRUE(Doc().FillPiece({10, 10}, pale, 32));
    ASSERT_TRUE(Doc().FillPiece({30, 10}, pale, 32));
    if (!MenuChecked(cmd::kShowPieceNumbers)) SendMenuCommand(cmd::kShowPieceNumbers);
    if (!MenuChecked(cmd::kPrintPageNumbers)) SendMenuCommand(cmd::kPrintPageNumbers);
    ASSERT_TRUE(MenuChecked(cmd::kShowPieceNumbers));
    ASSERT_TRUE(MenuChecked(cmd::kPrintPageNumbers));
  }
  void TearDown() override {
    platform::AppPrintData() = wxPrintData();
    fs::remove_all(m_dir);
  }

  static view::WxPrintActions& Actions() { return *Frame().GetPatternView()->Printing()->actions; }

  // The pages Print Preview shows for the pattern as it stands.
  static int PreviewPages() {
    SendMenuCommand(cmd::kFilePrintPreview);
    wxFrame* preview = Actions().PreviewFrame();
    if (!preview) return -1;
    wxYield();
    const int pages = Actions().Preview()->GetMaxPage();
    preview->Close(true);
    wxYield();
    return pages;
  }

  // File > Print, GTK's dialog, Print to File as a PDF, Print.
  std::string PrintToPdf(const std::string& name) {
    const std::string pdf = (m_dir / name).string();
    printtest::PrintToFileAsPdf(pdf);
    printtest::DialogAnswerer presser;
    presser.Start(20);
    SendMenuCommand(cmd::kFilePrint);
    presser.Stop();
    EXPECT_TRUE(presser.pressed) << "the GTK print dialog never offered its file printer";
    PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10000);
    EXPECT_TRUE(fs::exists(pdf));
    return pdf;
  }

  // Where the layout puts the pattern on the virtual sheet of pages, for the paper the
  // desktop prints on and the orientation the job took.
  static view::SheetLayout Layout(const view::PageGeometry& g) {
    view::PrintPattern pattern;
    pattern.width = Doc().m_width;
    pattern.height = Doc().m_height;
    return view::LayoutSheet(pattern, g, 1, 1);
  }

  // Checks one printed PDF: its pages, their sheet, numbers, the pattern's size and place.
  void CheckPrint(const std::string& pdf, double sheetWIn, double sheetHIn, bool landscape, int expectedPages) {
    const std::vector<wxImage> pages = RenderPdf(pdf, m_dir);
    ASSERT_EQ(static_cast<int>(pages.size()), expectedPages);
    const double w = landscape ? sheetHIn : sheetWIn, h = landscape ? sheetWIn : sheetHIn;
    for (const wxImage& page : pages) {
      EXPECT_NEAR(page.GetWidth(), w * kDpi, 2) << "the sheet the PDF holds";
      EXPECT_NEAR(page.GetHeight(), h * kDpi, 2);
    }
    // The layout the program planned, on the printer's 600 dpi grid (only its inches matter).
    view::PaperSpec paper;
    paper.widthMm = sheetWIn * 25.4;
    paper.heightMm = sheetHIn * 25.4;
    const view::PageGeometry g = view::MakePageGeometry(
        paper, landscape ? view::PageOrientation::Landscape : view::PageOrientation::Portrait, 600, 600);
    const view::SheetLayout layout = Layout(g);
    const int cols = static_cast<int>(layout.grid.cols);
    ASSERT_EQ(cols * layout.grid.rows, expectedPages);

    // Page numbers as text, 15 printer pixels inside each page's printable corner.
    const auto texts = ReadPdfText(pdf);
    ASSERT_EQ(static_cast<int>(texts.size()), expectedPages);
    for (int i = 0; i < expectedPages; ++i) {
      bool found = false;
      for (const PdfText& t : texts[i])
        if (t.text == std::to_string(i + 1) && std::fabs(t.left - (kMarginIn + 15.0 / 600) * 72) < 3 &&
            t.baseline < (kMarginIn + 0.3) * 72)
          found = true;
      EXPECT_TRUE(found) << "page " << i + 1 << " carries no page number in its corner";
    }
    // Piece numbers, whole, where the pieces' label points fall.
    const CKorvalisDoc& doc = Doc();
    ASSERT_FALSE(doc.m_pieces.empty());
    for (const auto& [id, piece] : doc.m_pieces) {
      const double sx = layout.offX + piece.labelX * static_cast<double>(doc.m_width) / doc.m_work.m_width;
      const double sy = layout.offY + piece.labelY * static_cast<double>(doc.m_height) / doc.m_work.m_height;
      const int col = static_cast<int>(sx / layout.pageW), row = static_cast<int>(sy / layout.pageH);
      // A number whose box crosses a page edge is printed in part on each page: not here.
      const double nearX = std::min(sx - col * layout.pageW, (col + 1) * layout.pageW - sx);
      const double nearY = std::min(sy - row * layout.pageH, (row + 1) * layout.pageH - sy);
      if (nearX < 0.2 || nearY < 0.2) continue;
      const double x = (kMarginIn + sx - col * layout.pageW) * 72;
      bool found = false;
      for (const PdfText& t : texts[row * cols + col])
        if (t.text == std::to_string(piece.number) && std::fabs((t.left + t.right) / 2 - x) < 0.1 * 72) found = true;
      EXPECT_TRUE(found) << "piece " << piece.number << " is not printed whole at its label on page "
                         << row * cols + col + 1;
    }

    // The pattern's frame: its top edge crosses the first row of pages from the pattern's
    // left edge to its right one. Inside the dotted page border; the page number is short.
    double inked = 0;
    for (int c = 0; c < cols; ++c) {
      const wxImage& page = pages[c];
      int start = 0;
      const int inside = static_cast<int>(kMarginIn * kDpi) + 2;  // below the dotted border's row
      const int run = LongestDarkRun(page, inside, page.GetHeight() - inside, &start);
      inked += run;
      if (c == 0) {
        // Page 1's share starts where the layout puts it, within a pixel.
        EXPECT_NEAR(start, (kMarginIn + layout.offX) * kDpi, 1.5) << "the pattern's left edge on page 1";
        const int top = FirstDarkRow(page, start + run / 2, inside);
        EXPECT_NEAR(top, (kMarginIn + layout.offY) * kDpi, 1.5) << "the pattern's top edge on page 1";
      }
      // Nothing of the pattern beyond the printable area: each share ends at its page's
      // printable right edge at the latest, never at the sheet's edge.
      EXPECT_LE(start + run, (kMarginIn + layout.pageW) * kDpi + 1.5) << "page " << c + 1;
      if (c > 0) {
        EXPECT_NEAR(start, kMarginIn * kDpi, 1.5) << "page " << c + 1 << " continues at its printable left edge";
      }
    }
    // The pattern's true width on paper, within 1 %.
    EXPECT_NEAR(inked / kDpi, doc.m_width, doc.m_width * 0.01);
  }

  fs::path m_dir;
};

// The desktop's default paper for the length of a test: GTK takes it from the locale's
// paper size. A4 is the C locale's; Letter comes from a locale made for the test.
class PaperLocale {
public:
  PaperLocale(bool letter, const fs::path& dir) {
    const char* old = std::setlocale(LC_PAPER, nullptr);
    m_saved = old ? old : "C";
    if (const char* path = std::getenv("LOCPATH")) m_savedPath = path;
    if (!letter) {
      ok = std::setlocale(LC_PAPER, "C") != nullptr;
      return;
    }
    const fs::path source = dir / "letter-paper";
    std::ofstream(source) << "LC_PAPER\nheight 279\nwidth 216\nEND LC_PAPER\n";
    // Only the paper is defined: the missing categories are warned about, not needed.
    const std::string command =
        "localedef -c -i '" + source.string() + "' '" + (dir / "letterpaper").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    ::setenv("LOCPATH", dir.c_str(), 1);
    ok = std::setlocale(LC_PAPER, "letterpaper") != nullptr;
  }
  ~PaperLocale() {
    std::setlocale(LC_PAPER, m_saved.c_str());
    if (m_savedPath.empty())
      ::unsetenv("LOCPATH");
    else
      ::setenv("LOCPATH", m_savedPath.c_str(), 1);
  }
  bool ok = false;

private:
  std::string m_saved, m_savedPath;
};

constexpr double kA4W = 210 / 25.4, kA4H = 297 / 25.4;
constexpr double kLetterW = 8.5, kLetterH = 11.0;

// The first print of a run on an A4 desktop, as a new user makes it: the pattern sized to
// 20 inches takes 3 portrait pages; the preview shows as many and the PDF holds them, each
// with its page number, the piece numbers whole, the pattern 20 inches wide across them.
TEST_F(GtkPrintPages, DISABLED_PortraitOnAnA4Desktop) {
  PaperLocale locale(false, m_dir);
  ASSERT_TRUE(locale.ok);
  Doc().m_width = 20.0f;
  Doc().m_height = 10.0f;
  const int preview = PreviewPages();
  EXPECT_EQ(preview, 3);
  const std::string pdf = PrintToPdf("portrait.pdf");
  EXPECT_EQ(Actions().LastPrintedPages(), preview);
  CheckPrint(pdf, kA4W, kA4H, false, preview);
}

// A landscape job on A4 (20 x 15 inches takes 4 sheets turned, 6 upright): each share
// lands where the layout puts it, and nothing runs off the sheet.
TEST_F(GtkPrintPages, DISABLED_LandscapeSharesLandWherePlanned) {
  PaperLocale locale(false, m_dir);
  ASSERT_TRUE(locale.ok);
  Doc().m_width = 20.0f;
  Doc().m_height = 15.0f;
  const int preview = PreviewPages();
  EXPECT_EQ(preview, 4);
  const std::string pdf = PrintToPdf("landscape.pdf");
  EXPECT_EQ(Actions().LastPrintedPages(), preview);
  CheckPrint(pdf, kA4W, kA4H, true, preview);
}

// Counted, previewed and printed on the desktop's A4 from the first print of a run: a
// 10.9 x 7.7 inch pattern fits one turned A4 sheet (on Letter it would take two).
TEST_F(GtkPrintPages, DISABLED_FirstPrintOnAnA4DesktopTurnsTheSheet) {
  PaperLocale locale(false, m_dir);
  ASSERT_TRUE(locale.ok);
  Doc().m_width = 10.9f;
  Doc().m_height = 7.7f;
  const int preview = PreviewPages();
  EXPECT_EQ(preview, 1);
  const std::string pdf = PrintToPdf("a4.pdf");
  EXPECT_EQ(Actions().LastPrintedPages(), preview);
  CheckPrint(pdf, kA4W, kA4H, true, preview);
}

// On a Letter desktop the same first print counts, previews and prints on Letter: a
// 10.9 x 7.7 inch pattern needs 2 pages either way on Letter (upright, the tie's choice),
// where A4 would have taken 1 turned page.
TEST_F(GtkPrintPages, DISABLED_FirstPrintOnALetterDesktop) {
  PaperLocale locale(true, m_dir);
  ASSERT_TRUE(locale.ok) << "no Letter locale could be made";
  Doc().m_width = 10.9f;
  Doc().m_height = 7.7f;
  const int preview = PreviewPages();
  EXPECT_EQ(preview, 2);
  const std::string pdf = PrintToPdf("letter.pdf");
  EXPECT_EQ(Actions().LastPrintedPages(), preview);
  CheckPrint(pdf, kLetterW, kLetterH, false, preview);
}

}  // namespace

TEST(GtkPrintPagesOwnRun, PortraitOnAnA4Desktop) {
  ExpectPassesInOwnRun("GtkPrintPages.DISABLED_PortraitOnAnA4Desktop");
}

TEST(GtkPrintPagesOwnRun, LandscapeSharesLandWherePlanned) {
  ExpectPassesInOwnRun("GtkPrintPages.DISABLED_LandscapeSharesLandWherePlanned");
}

TEST(GtkPrintPagesOwnRun, FirstPrintOnAnA4DesktopTurnsTheSheet) {
  ExpectPassesInOwnRun("GtkPrintPages.DISABLED_FirstPrintOnAnA4DesktopTurnsTheSheet");
}

TEST(GtkPrintPagesOwnRun, FirstPrintOnALetterDesktop) {
  ExpectPassesInOwnRun("GtkPrintPages.DISABLED_FirstPrintOnALetterDesktop");
}
