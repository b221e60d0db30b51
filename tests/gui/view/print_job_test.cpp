// Printing the pattern to a PostScript file through the print-to-file switch, checked by
// rasterising the file with Ghostscript; and the print preview's frame.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"
#include "platform/wx/PrintSetup.h"
#include "support/FakeNotifier.h"
#include "view/wx/KorvalisView.h"
#include "view/wx/PrintJob.h"

namespace view {
namespace {

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

constexpr kit::ColorRef kWhite = kit::MakeColorRef(255, 255, 255);
constexpr kit::ColorRef kBlack = kit::MakeColorRef(0, 0, 0);

void FillRect(CRasterImage& img, int l, int t, int r, int b, kit::ColorRef c) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) img.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// A w x h picture with a black frame `line` pixels wide around it.
void FramePicture(CRasterImage& img, int w, int h, int line) {
  ASSERT_EQ(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
  FillRect(img, 0, 0, w, h, kWhite);
  FillRect(img, 0, 0, w, line, kBlack);
  FillRect(img, 0, h - line, w, h, kBlack);
  FillRect(img, 0, 0, line, h, kBlack);
  FillRect(img, w - line, 0, w, h, kBlack);
}

struct PaletteNotices : IPreviewNotices {
  void ShowPalettePane(bool show) override { calls.push_back(show); }
  std::vector<bool> calls;
};

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int count = 0;
  bool Empty() const { return count == 0; }
};

bool Dark(const wxImage& img, int x, int y) {
  return img.GetRed(x, y) < 128 && img.GetGreen(x, y) < 128 && img.GetBlue(x, y) < 128;
}
bool Red(const wxImage& img, int x, int y) {
  return img.GetRed(x, y) > 200 && img.GetGreen(x, y) < 100 && img.GetBlue(x, y) < 100;
}

template <class Pred>
Box Find(const wxImage& img, Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = img.GetWidth();
  if (y1 < 0) y1 = img.GetHeight();
  Box b;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (pred(img, x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

class PrintJobTest : public testing::Test {
protected:
  void SetUp() override {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    char name[200];
    std::snprintf(name, sizeof name, "korvalis-print-%d-%s", static_cast<int>(::getpid()),
                  testing::UnitTest::GetInstance()->current_test_info()->name());
    m_dir = fs::temp_directory_path() / name;
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_ps = (m_dir / "job.ps").string();
    ::setenv("KORVALIS_PRINT_TO_FILE", m_ps.c_str(), 1);
    // The user chose Letter: these pages are planned and rasterised on it, whatever the
    // desktop's default paper.
    platform::AppPrintData() = wxPrintData();
    platform::AppPrintData().SetPaperId(wxPAPER_LETTER);

    platform::DocServices services;
    services.notifier = &m_notifier;
    services.profile = &m_profile;
    m_doc.SetServices(services);
    m_doc.m_step = kStepSizeColor;
    PrintViewState state{[this] { return &m_doc; }, [this] { return m_showColors; }, [this] { return m_showNumbers; }};
    m_hookup = AttachPrinting(
        m_target, m_profile, state, [] { return static_cast<wxWindow*>(nullptr); }, &m_palette);
    m_router.SetTarget(platform::CommandRouter::Slot::View, &m_target);
  }
  void TearDown() override {
    if (wxFrame* f = m_hookup->actions->PreviewFrame()) f->Close(true);
    wxYield();
    ::unsetenv("KORVALIS_PRINT_TO_FILE");
    platform::AppPrintData() = wxPrintData();
    fs::remove_all(m_dir);
  }

  void SetPattern(float w, float h, int pw, int ph, int line) {
    FramePicture(m_doc.m_work, pw, ph, line);
    m_doc.m_width = w;
    m_doc.m_height = h;
  }

  std::string PrintAndRead() {
    fs::remove(m_ps);
    EXPECT_TRUE(m_router.Execute(cmd::kFilePrint));
    std::ifstream in(m_ps, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static int CountPages(const std::string& ps) {
    int n = 0;
    for (size_t p = ps.find("%%Page:"); p != std::string::npos; p = ps.find("%%Page:", p + 1)) ++n;
    return n;
  }
  // Each page of the file as a picture at `dpi`.
  std::vector<wxImage> Rasterise(int dpi) {
    const std::string out = (m_dir / "p%d.png").string();
    // The file names no paper size; the sheet is Letter, whatever the system's default.
    // A bounded wait: a stuck rasteriser must fail the test, not stall the run.
    std::string command =
        "timeout 120 gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -dFIXEDMEDIA -sDEVICE=png16m -r";
    command.append(std::to_string(dpi)).append(" -sOutputFile='").append(out).append("' '");
    command.append(m_ps).append("' >/dev/null 2>&1");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<wxImage> pages;
    for (int i = 1;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "p%d.png", i);
      const fs::path p = m_dir / name;
      if (!fs::exists(p)) break;
      wxImage img(p.string(), wxBITMAP_TYPE_PNG);
      EXPECT_TRUE(img.IsOk());
      pages.push_back(img);
      fs::remove(p);
    }
    return pages;
  }

  fs::path m_dir;
  std::string m_ps;
  fakes::FakeNotifier m_notifier;
  platform::MemoryProfile m_profile;
  CKorvalisDoc m_doc;
  bool m_showColors = false;
  bool m_showNumbers = false;
  PaletteNotices m_palette;
  platform::CommandTarget m_target;
  platform::CommandRouter m_router;
  std::unique_ptr<PrintHookup> m_hookup;
};

TEST_F(PrintJobTest, PageCountAndOrientation) {
  struct Case {
    float w, h;
    int pages;
    bool landscape;
  } cases[] = {{7.5f, 10.0f, 1, false}, {10.0f, 7.5f, 1, true}, {12.0f, 20.0f, 4, false}, {20.0f, 12.0f, 4, true}};
  for (const Case& c : cases) {
    SetPattern(c.w, c.h, 300, 300, 6);
    const std::string ps = PrintAndRead();
    EXPECT_EQ(CountPages(ps), c.pages) << c.w << " x " << c.h;
    EXPECT_EQ(ps.find("%%Orientation: Landscape") != std::string::npos, c.landscape) << c.w << " x " << c.h;
    EXPECT_EQ(m_hookup->actions->LastPrintedPages(), c.pages);
  }
  // Forced portrait for the wide pattern: more pages.
  ASSERT_TRUE(m_router.Execute(cmd::kOrientationPortrait));
  SetPattern(10.0f, 7.5f, 300, 300, 6);
  const std::string ps = PrintAndRead();
  EXPECT_EQ(CountPages(ps), 2);
  EXPECT_EQ(ps.find("%%Orientation: Landscape"), std::string::npos);
}

TEST_F(PrintJobTest, PatternPrintsAtItsTrueSizeAndAlignment) {
  m_profile.WriteInt("", kProfileShowPageNumbers, 0);
  SetPattern(4.0f, 3.0f, 400, 300, 8);
  PrintAndRead();
  const int dpi = 300;
  auto pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 1u);
  const Box b = Find(pages[0], Dark);
  ASSERT_FALSE(b.Empty());
  // Within one device pixel per inch: 4 and 3 inches of a 600 dpi printer seen at 300 dpi.
  EXPECT_NEAR(b.right - b.left + 1, 4 * dpi, 4 * 0.5 + 1);
  EXPECT_NEAR(b.bottom - b.top + 1, 3 * dpi, 3 * 0.5 + 1);
  // Centred in the printable area: a quarter-inch margin and half the spare room.
  EXPECT_NEAR(b.left, (0.25 + (8.0 - 4.0) / 2) * dpi, 2);
  EXPECT_NEAR(b.top, (0.25 + (10.5 - 3.0) / 2) * dpi, 2);
  // Left and top alignment put it at the margin.
  ASSERT_TRUE(m_router.Execute(cmd::kAlignLeft));
  ASSERT_TRUE(m_router.Execute(cmd::kAlignTop));
  PrintAndRead();
  pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 1u);
  const Box c = Find(pages[0], Dark);
  EXPECT_NEAR(c.left, 0.25 * dpi, 2);
  EXPECT_NEAR(c.top, 0.25 * dpi, 2);
}

TEST_F(PrintJobTest, RedLinesWhenTinting) {
  m_profile.WriteInt("", kProfileShowPageNumbers, 0);
  SetPattern(4.0f, 3.0f, 400, 300, 8);
  m_profile.WriteInt("", kProfileTint, 255);
  PrintAndRead();
  auto pages = Rasterise(75);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GT(Find(pages[0], Red).count, 100);
  EXPECT_EQ(Find(pages[0], Dark).count, 0);
  m_profile.WriteInt("", kProfileTint, 0);
  PrintAndRead();
  pages = Rasterise(75);
  EXPECT_EQ(Find(pages[0], Red).count, 0);
  EXPECT_GT(Find(pages[0], Dark).count, 100);
}

TEST_F(PrintJobTest, DottedBorderOnlyOnMultiPageUncolouredPrints) {
  m_profile.WriteInt("", kProfileShowPageNumbers, 0);
  const int dpi = 100;
  // A column just inside the printable area's left edge, above the pattern (which lies
  // between 3 and 8 inches from the top of the sheet).
  const auto borderColumn = [&](const wxImage& page) {
    return Find(page, Dark, dpi / 4, dpi, dpi / 4 + 2, 5 * dpi / 2);
  };
  // Two pages across, the pattern's frame lying well inside the sheet.
  SetPattern(12.0f, 5.0f, 1200, 500, 10);
  ASSERT_TRUE(m_router.Execute(cmd::kAlignCenterHorz));
  PrintAndRead();
  auto pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 2u);
  for (const wxImage& page : pages) {
    const Box b = borderColumn(page);
    EXPECT_GT(b.count, 20);
    // Dotted: along the edge there are gaps.
    EXPECT_LT(b.count, 2 * (3 * dpi / 2) * 3 / 4);
  }
  // One page: no border.
  SetPattern(4.0f, 3.0f, 400, 300, 8);
  PrintAndRead();
  pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(borderColumn(pages[0]).count, 0);
  // Coloured, over two pages: no border either.
  SetPattern(12.0f, 5.0f, 1200, 500, 10);
  ASSERT_EQ(m_doc.m_colored.CopyFrom(m_doc.m_work), 0);
  m_doc.m_pieces[1] = PieceRecord{};
  m_showColors = true;
  PrintAndRead();
  pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 2u);
  for (const wxImage& page : pages) EXPECT_EQ(borderColumn(page).count, 0);
}

TEST_F(PrintJobTest, PageNumberOnEveryPageAndBlankSharesPrintOnlyIt) {
  // 12 x 5 inches, left aligned: the frame's right part reaches page 2; a white band
  // (pixels 850..1199) holds nothing. A 20 x 5 pattern with lines only on its left third
  // leaves page 3 all white.
  ASSERT_EQ(m_doc.m_work.Create(2000, 500, 24), 0);
  FillRect(m_doc.m_work, 0, 0, 2000, 500, kWhite);
  FillRect(m_doc.m_work, 100, 100, 600, 110, kBlack);
  m_doc.m_width = 20.0f;
  m_doc.m_height = 5.0f;
  ASSERT_TRUE(m_router.Execute(cmd::kAlignLeft));
  ASSERT_TRUE(m_router.Execute(cmd::kAlignTop));
  ASSERT_TRUE(m_router.Execute(cmd::kOrientationPortrait));
  PrintAndRead();
  const int dpi = 100;
  auto pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The number sits 15 device pixels (600 dpi) inside the printable area's corner.
    const Box number = Find(pages[i], Dark, dpi / 4, dpi / 4, dpi / 4 + dpi / 2, dpi / 4 + dpi / 2);
    EXPECT_GT(number.count, 3) << "page " << i + 1;
  }
  // Page 3's share is white: nothing but its number, and no border (nothing printed).
  const Box rest = Find(pages[2], Dark, dpi, dpi, pages[2].GetWidth(), pages[2].GetHeight());
  EXPECT_EQ(rest.count, 0);
  const Box left = Find(pages[2], Dark, 0, dpi, dpi / 4 + 3, pages[2].GetHeight());
  EXPECT_EQ(left.count, 0);
  // Page 1 has the line and its border.
  EXPECT_GT(Find(pages[0], Dark, dpi, dpi, pages[0].GetWidth(), pages[0].GetHeight()).count, 100);
  // Page numbers off: the corners stay white.
  m_profile.WriteInt("", kProfileShowPageNumbers, 0);
  PrintAndRead();
  pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Find(pages[2], Dark).count, 0);
}

// wx's PostScript DC loses the font with each clipped piece number and turns landscape
// pages off the sheet: every number must still print, and a landscape page hold the pattern.
TEST_F(PrintJobTest, EveryNumberPrintsAfterAClippedOneAndLandscapePagesHoldThePattern) {
  m_showNumbers = true;
  // 12 x 5 inches, left aligned on two upright pages 8 inches wide: piece 1's number sits
  // on the page edge (clipped on both pages), pieces 2 and 3 follow it on pages 1 and 2.
  SetPattern(12.0f, 5.0f, 1200, 500, 4);
  ASSERT_TRUE(m_router.Execute(cmd::kAlignLeft));
  ASSERT_TRUE(m_router.Execute(cmd::kAlignTop));
  ASSERT_TRUE(m_router.Execute(cmd::kOrientationPortrait));
  const auto piece = [&](int id, int x, int number) {
    PieceRecord p;
    p.labelX = x;
    p.labelY = 250;
    p.number = number;
    m_doc.m_pieces[id] = p;
  };
  piece(1, 800, 11);
  piece(2, 400, 22);
  piece(3, 1000, 33);
  PrintAndRead();
  const int dpi = 100;
  auto pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 2u);
  // A label point's place on its page: the printable area starts a quarter inch in.
  const auto numberAt = [&](const wxImage& page, double xIn) {
    const int x = static_cast<int>((0.25 + xIn) * dpi), y = static_cast<int>((0.25 + 2.5) * dpi);
    return Find(page, Dark, x - dpi / 4, y - dpi / 6, x + dpi / 4, y + dpi / 6).count;
  };
  EXPECT_GT(numberAt(pages[0], 8.0 - 0.05), 5) << "the clipped number's left part";
  EXPECT_GT(numberAt(pages[1], 0.05), 5) << "the clipped number's right part";
  EXPECT_GT(numberAt(pages[0], 4.0), 20) << "the number after a clipped one";
  EXPECT_GT(numberAt(pages[1], 2.0), 20) << "the number after a clipped one";
  for (const wxImage& page : pages)
    EXPECT_GT(Find(page, Dark, dpi / 4, dpi / 4, dpi / 2, dpi / 2).count, 5) << "the page number";

  // Landscape: 9 x 6.5 inches on one turned Letter page. The file's page stays upright,
  // the pattern turned on it, centred in the printable area; the page number sits in the
  // turned page's top-left corner, which is the upright sheet's bottom-left.
  m_doc.m_pieces.clear();
  m_showNumbers = false;
  ASSERT_TRUE(m_router.Execute(cmd::kOrientationLandscape));
  ASSERT_TRUE(m_router.Execute(cmd::kAlignCenterHorz));
  ASSERT_TRUE(m_router.Execute(cmd::kAlignCenterVert));
  SetPattern(9.0f, 6.5f, 900, 650, 6);
  const std::string ps = PrintAndRead();
  ASSERT_NE(ps.find("%%Orientation: Landscape"), std::string::npos);
  pages = Rasterise(dpi);
  ASSERT_EQ(pages.size(), 1u);
  const Box b = Find(pages[0], Dark, 3 * dpi / 4, 0, pages[0].GetWidth(), pages[0].GetHeight());
  ASSERT_FALSE(b.Empty()) << "the landscape page is blank";
  EXPECT_NEAR(b.right - b.left + 1, 6.5 * dpi, 2);
  EXPECT_NEAR(b.bottom - b.top + 1, 9.0 * dpi, 2);
  EXPECT_NEAR((b.left + b.right) / 2.0, 4.25 * dpi, 2);
  EXPECT_NEAR((b.top + b.bottom) / 2.0, 5.5 * dpi, 2);
  EXPECT_GT(Find(pages[0], Dark, dpi / 4, 103 * dpi / 10, 11 * dpi / 20, 43 * dpi / 4).count, 5) << "the page number";
}

TEST_F(PrintJobTest, PreviewOpensShowsThePagesAndClosesRestoringThePalette) {
  SetPattern(12.0f, 20.0f, 300, 300, 6);
  ASSERT_TRUE(m_router.Execute(cmd::kFilePrintPreview));
  wxFrame* frame = m_hookup->actions->PreviewFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m_palette.calls, std::vector<bool>{false});
  wxYield();
  // The page count the preview shows.
  wxPrintPreviewBase* preview = m_hookup->actions->Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetMaxPage(), 4);
  EXPECT_EQ(preview->GetMinPage(), 1);
  EXPECT_TRUE(frame->IsShown());
  frame->Close(true);
  wxYield();
  EXPECT_EQ(m_hookup->actions->PreviewFrame(), nullptr);
  EXPECT_EQ(m_palette.calls, (std::vector<bool>{false, true}));
  // A size of 0 never opens it and leaves the palette alone.
  m_doc.m_width = 0.0f;
  ASSERT_TRUE(m_router.Execute(cmd::kFilePrintPreview));
  EXPECT_EQ(m_hookup->actions->PreviewFrame(), nullptr);
  EXPECT_EQ(m_palette.calls.size(), 2u);
  ASSERT_FALSE(m_notifier.Boxes().empty());
  EXPECT_EQ(m_notifier.Boxes().back().text, kSizeMustBePositive);
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// A preview page: the printout drawing on a memory DC a sixth of the printer's size, as
// the preview canvas has it draw. The pattern lands at its place scaled down, and the
// piece numbers are drawn over it.
TEST(PrintPreviewPage, DrawsTheScaledPageWithNumbers) {
  CKorvalisDoc doc;
  FramePicture(doc.m_work, 400, 300, 8);
  doc.m_width = 4.0f;
  doc.m_height = 3.0f;
  doc.m_step = kStepSizeColor;
  PieceRecord piece;
  piece.labelX = 200;
  piece.labelY = 150;
  piece.number = 88;
  doc.m_pieces[1] = piece;
  PrintJobSettings settings;
  settings.showNumbers = true;
  settings.showPageNumbers = false;
  KorvalisPrintout printout([&doc] { return &doc; }, settings, nullptr, 1);
  wxBitmap bitmap(850, 1100, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  printout.SetPPIScreen(96, 96);
  printout.SetPPIPrinter(600, 600);
  printout.SetPageSizePixels(5100, 6600);
  printout.SetPaperRectPixels(wxRect(0, 0, 5100, 6600));
  printout.SetDC(&dc);
  printout.OnPreparePrinting();
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 1);
  ASSERT_TRUE(printout.HasPage(1));
  printout.OnPrintPage(1);
  dc.SelectObject(wxNullBitmap);
  const wxImage img = bitmap.ConvertToImage();
  // 100 preview pixels per inch: the 4 x 3 inch pattern centred on the printable area.
  const Box frame = Find(img, Dark);
  ASSERT_FALSE(frame.Empty());
  EXPECT_NEAR(frame.left, 225, 2);
  EXPECT_NEAR(frame.top, 400, 2);
  EXPECT_NEAR(frame.right + 1, 625, 2);
  EXPECT_NEAR(frame.bottom + 1, 700, 2);
  // The number at the pattern's centre, a sixth of an inch high (about 17 pixels here).
  const Box number = Find(img, Dark, 380, 510, 470, 590);
  ASSERT_FALSE(number.Empty());
  EXPECT_NEAR((number.left + number.right) / 2.0, 425, 6);
  EXPECT_NEAR((number.top + number.bottom) / 2.0, 550, 6);
  EXPECT_GE(number.bottom - number.top + 1, 8);
  EXPECT_LE(number.bottom - number.top + 1, 20);
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// The print commands hooked into the pattern view's own command table.
TEST(PrintFromView, CommandsRouteThroughThePatternView) {
  char name[128];
  std::snprintf(name, sizeof name, "korvalis-print-view-%d.ps", static_cast<int>(::getpid()));
  const fs::path ps = fs::temp_directory_path() / name;
  ::setenv("KORVALIS_PRINT_TO_FILE", ps.c_str(), 1);
  fakes::FakeNotifier notifier;
  platform::MemoryProfile profile;
  CKorvalisDoc doc;
  platform::DocServices services;
  services.notifier = &notifier;
  services.profile = &profile;
  doc.SetServices(services);
  FramePicture(doc.m_work, 400, 300, 8);
  doc.m_width = 12.0f;
  doc.m_height = 20.0f;
  doc.m_step = kStepSizeColor;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "print view test");
  auto* viewWindow = new CKorvalisView(frame);
  frame->SetClientSize(300, 200);
  frame->Show();
  wxYield();
  viewWindow->SetDocument(&doc);
  PaletteNotices palette;
  auto hookup = AttachPrinting(*viewWindow, profile, &palette);
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::View, &viewWindow->Commands());
  // The view's own commands are still there beside the print commands.
  EXPECT_TRUE(router.QueryState(cmd::kShowColors).enabled);
  EXPECT_TRUE(router.QueryState(cmd::kFilePrint).enabled);
  EXPECT_EQ(router.QueryState(cmd::kOrientationAutomatic).check, 1);
  ASSERT_TRUE(router.Execute(cmd::kFilePrint));
  EXPECT_EQ(hookup->actions->LastPrintedPages(), 4);
  EXPECT_TRUE(fs::exists(ps));
  doc.m_step = kStepBlackWhite;
  EXPECT_FALSE(router.QueryState(cmd::kFilePrintPreview).enabled);
  EXPECT_FALSE(router.Execute(cmd::kFilePrintPreview));
  EXPECT_TRUE(palette.calls.empty());
  ::unsetenv("KORVALIS_PRINT_TO_FILE");
  fs::remove(ps);
  frame->Destroy();
  wxYield();
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// Printing enabled on the pattern view itself: the view keeps the print commands in its own
// table, so a router holding only the view prints, previews and changes the orientation;
// the orientation chosen there decides the pages that reach the file.
TEST(PrintFromView, ViewOwnsItsPrintCommands) {
  char name[128];
  std::snprintf(name, sizeof name, "korvalis-print-own-%d.ps", static_cast<int>(::getpid()));
  const fs::path ps = fs::temp_directory_path() / name;
  fs::remove(ps);
  ::setenv("KORVALIS_PRINT_TO_FILE", ps.c_str(), 1);
  fakes::FakeNotifier notifier;
  platform::MemoryProfile profile;
  profile.WriteInt("", kProfilePageOrientation, 1);
  CKorvalisDoc doc;
  platform::DocServices services;
  services.notifier = &notifier;
  services.profile = &profile;
  doc.SetServices(services);
  FramePicture(doc.m_work, 400, 300, 8);
  doc.m_width = 12.0f;
  doc.m_height = 20.0f;
  doc.m_step = kStepSizeColor;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "print view test");
  auto* viewWindow = new CKorvalisView(frame);
  frame->SetClientSize(300, 200);
  frame->Show();
  wxYield();
  viewWindow->SetDocument(&doc);
  EXPECT_EQ(viewWindow->Printing(), nullptr);
  PaletteNotices palette;
  viewWindow->EnablePrinting(profile, &palette);
  ASSERT_NE(viewWindow->Printing(), nullptr);
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::View, &viewWindow->Commands());

  // The orientation read from the profile when printing was enabled, then changed through
  // the view and written back at once.
  EXPECT_EQ(router.QueryState(cmd::kOrientationPortrait).check, 1);
  EXPECT_EQ(router.QueryState(cmd::kOrientationLandscape).check, 0);
  ASSERT_TRUE(router.Execute(cmd::kOrientationLandscape));
  EXPECT_EQ(profile.GetInt("", kProfilePageOrientation, -1), 2);
  EXPECT_EQ(router.QueryState(cmd::kOrientationLandscape).check, 1);
  EXPECT_EQ(router.QueryState(cmd::kOrientationPortrait).check, 0);
  // The display commands are still the view's.
  EXPECT_EQ(router.QueryState(cmd::kShowColors).check, 1);

  // 12 x 20 inches on Letter turned sideways (10.5 x 8 inches printable): 2 x 3 pages.
  ASSERT_TRUE(router.QueryState(cmd::kFilePrint).enabled);
  ASSERT_TRUE(router.Execute(cmd::kFilePrint));
  EXPECT_EQ(viewWindow->Printing()->actions->LastPrintedPages(), 6);
  std::string text;
  {
    std::ifstream in(ps, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  int pages = 0;
  for (size_t p = text.find("%%Page:"); p != std::string::npos; p = text.find("%%Page:", p + 1)) ++pages;
  EXPECT_EQ(pages, 6);
  EXPECT_NE(text.find("%%Orientation: Landscape"), std::string::npos);

  // Enabling again replaces the hookup; the table reaches the new one.
  viewWindow->EnablePrinting(profile, &palette);
  EXPECT_EQ(router.QueryState(cmd::kOrientationLandscape).check, 1);
  ASSERT_TRUE(router.Execute(cmd::kFilePrintPreview));
  wxFrame* preview = viewWindow->Printing()->actions->PreviewFrame();
  ASSERT_NE(preview, nullptr);
  wxYield();
  EXPECT_EQ(viewWindow->Printing()->actions->Preview()->GetMaxPage(), 6);
  preview->Close(true);
  wxYield();
  EXPECT_EQ(palette.calls, (std::vector<bool>{false, true}));

  // Before the last step nothing prints.
  doc.m_step = kStepBlackWhite;
  EXPECT_FALSE(router.QueryState(cmd::kFilePrint).enabled);
  EXPECT_FALSE(router.Execute(cmd::kFilePrint));
  EXPECT_TRUE(notifier.Boxes().empty());
  ::unsetenv("KORVALIS_PRINT_TO_FILE");
  fs::remove(ps);
  frame->Destroy();
  wxYield();
}

}  // namespace
}  // namespace view
