// Print jobs as a person runs them through the desktop's own print path: GTK's print
// dialog, its "Print to File" printer, a PDF read back with poppler. Pattern Details on
// paper; the dialog offering the printer and file picked the time before; a running job
// that takes no command and prints the pattern as it stood when Print was pressed; Cancel;
// and a printer that cannot write its file. The dialog and the running job are driven from
// timers running inside their own loops.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gtk/print.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app_test_support.h"
#include "pdf_read.h"
#include "document/KorvalisDoc.h"
#include "document/PatternDetails.h"
#include "platform/CommandIds.h"
#include "platform/wx/PrintRun.h"
#include "platform/wx/PrintSetup.h"
#include "shell/AppCommands.h"
#include "shell/wx/MainFrame.h"
#include "shell_test_app.h"
#include "view/wx/PrintProgressBox.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

namespace {

constexpr const char* kFilePrinter = "Print to File";

GtkPrintUnixDialog* FindPrintDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkPrintUnixDialog* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found = GTK_PRINT_UNIX_DIALOG(w->data);
  g_list_free(windows);
  return found;
}

std::string SelectedPrinter(GtkPrintUnixDialog* dialog) {
  GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(dialog);
  return p ? gtk_printer_get_name(p) : "";
}

std::string DialogOutputUri(GtkPrintUnixDialog* dialog) {
  GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(dialog);
  const char* uri = gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI);
  std::string out = uri ? uri : "";
  g_object_unref(s);
  return out;
}

void CollectTreeViews(GtkWidget* w, std::vector<GtkTreeView*>& out) {
  if (GTK_IS_TREE_VIEW(w)) out.push_back(GTK_TREE_VIEW(w));
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(
        GTK_CONTAINER(w),
        [](GtkWidget* child, gpointer data) {
          CollectTreeViews(child, *static_cast<std::vector<GtkTreeView*>*>(data));
        },
        &out);
}

// Picks a printer in the dialog's printer list as a click on its row does.
bool ClickPrinterRow(GtkPrintUnixDialog* dialog, const std::string& name) {
  std::vector<GtkTreeView*> views;
  CollectTreeViews(GTK_WIDGET(dialog), views);
  for (GtkTreeView* view : views) {
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    if (!model || gtk_tree_model_get_n_columns(model) < 2 || gtk_tree_model_get_column_type(model, 1) != G_TYPE_STRING)
      continue;
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
      gchar* text = nullptr;
      gtk_tree_model_get(model, &it, 1, &text, -1);
      const bool match = text && name == text;
      g_free(text);
      if (match) {
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &it);
        return true;
      }
    }
  }
  return false;
}

// Calls `answer` with the print dialog on every tick while one shows, until it returns true
// (it has answered); gives the dialog Cancel after about 6 s so a test cannot hang.
class DialogDriver : public wxTimer {
public:
  explicit DialogDriver(std::function<bool(GtkPrintUnixDialog*)> answer) : m_answer(std::move(answer)) { Start(20); }
  bool answered = false;
  bool gaveUp = false;
  void Notify() override {
    GtkPrintUnixDialog* dialog = FindPrintDialog();
    if (!dialog || answered) return;
    if (m_answer(dialog)) {
      answered = true;
      Stop();
    } else if (++m_ticks > 300) {
      gaveUp = true;
      Stop();
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
  }

private:
  std::function<bool(GtkPrintUnixDialog*)> m_answer;
  int m_ticks = 0;
};

// Print, once the file printer is the dialog's printer.
bool PressPrintOnFilePrinter(GtkPrintUnixDialog* dialog) {
  if (SelectedPrinter(dialog) != kFilePrinter) return false;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return true;
}

// The application's printer settings as after a print to `pdf` through the file printer.
void UseFilePrinter(const std::string& pdf, wxPaperSize paper = wxPAPER_LETTER,
                    wxPrintOrientation orientation = wxPORTRAIT) {
  wxPrintData& data = platform::AppPrintData();
  data = wxPrintData();
  data.SetPrinterName(kFilePrinter);
  data.SetPaperId(paper);
  data.SetOrientation(orientation);
  auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
  native->TransferFrom(data);
  GtkPrintSettings* settings = native->GetPrintConfig();
  gtk_print_settings_set_printer(settings, kFilePrinter);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
}

using printtest::Capture;
using printtest::PdfPages;
using printtest::PdfText;

// A grey picture as pdftoppm writes it: its width and its pixels, a byte each, row by row.
struct GreyPicture {
  int w = 0, h = 0;
  std::string pixels;
};

GreyPicture ReadPgm(const fs::path& pgm) {
  GreyPicture picture;
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> std::ws;
  // Ghostscript names itself in a comment line.
  while (in.peek() == '#') in.ignore(1 << 16, '\n');
  in >> picture.w >> picture.h >> max;
  in.get();
  if (!in || picture.w <= 0 || picture.h <= 0) return {};
  picture.pixels.assign(static_cast<std::size_t>(picture.w) * picture.h, '\0');
  in.read(picture.pixels.data(), static_cast<std::streamsize>(picture.pixels.size()));
  return picture;
}

// The share of dark pixels on each page, rendered at 10 pixels per inch.
std::vector<double> DarkShares(const std::string& pdf, const std::string& dir) {
  Capture("pdftoppm -r 10 -gray '" + pdf + "' '" + dir + "/page' 2>/dev/null");
  std::vector<double> shares;
  for (int page = 1;; ++page) {
    fs::path pgm;
    for (const char* form : {"%d", "%02d", "%03d"}) {
      char name[32];
      std::snprintf(name, sizeof name, form, page);
      const fs::path p = fs::path(dir) / ("page-" + std::string(name) + ".pgm");
      if (fs::exists(p)) pgm = p;
    }
    if (pgm.empty()) break;
    const std::string pixels = ReadPgm(pgm).pixels;
    std::size_t dark = 0;
    for (unsigned char c : pixels) dark += c < 128;
    shares.push_back(pixels.empty() ? 0.0 : static_cast<double>(dark) / pixels.size());
  }
  return shares;
}

// The sheet of a one-page PDF and the span of everything drawn on it, left to right, in
// points: rendered at 288 pixels per inch (a quarter point a pixel).
struct InkedSpan {
  double sheetW = 0, sheetH = 0, left = -1, right = -1;
};

InkedSpan HorizontalInk(const std::string& pdf, const std::string& dir) {
  constexpr int kRenderDpi = 288;
  InkedSpan span;
  const std::string info = Capture("pdfinfo '" + pdf + "' 2>/dev/null");
  const auto at = info.find("Page size:");
  if (at == std::string::npos || std::sscanf(info.c_str() + at + 10, "%lf x %lf", &span.sheetW, &span.sheetH) != 2)
    return span;
  Capture("pdftoppm -r " + std::to_string(kRenderDpi) + " -gray -singlefile '" + pdf + "' '" + dir +
          "/ink' 2>/dev/null");
  const GreyPicture page = ReadPgm(dir + "/ink.pgm");
  const int w = page.w, h = page.h;
  const std::string& pixels = page.pixels;
  int first = w, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * w + x]) < 128) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  fs::remove(dir + "/ink.pgm");
  if (last < 0) return span;
  span.left = first * 72.0 / kRenderDpi;
  span.right = (last + 1) * 72.0 / kRenderDpi;
  return span;
}

// Its tests run through the ones at the end of this file, each in a program of its own: a
// print to a file by an earlier test swaps the desktop's print system for wx's PostScript
// one for the rest of the program.
class PrintRunWindowTest : public testing::Test {
protected:
  void SetUp() override {
    dir = ShellTestApp::Root() + "/printrun-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    const std::string pattern = dir + "/frame.kvp";
    WritePatternFile(pattern);
    ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
    boxesBefore = Notifier().Boxes().size();
  }
  void TearDown() override { platform::AppPrintData() = wxPrintData(); }

  static fakes::FakeNotifier& Notifier() { return *ShellTestApp::Get().notifier; }
  std::vector<std::string> NewTexts() const {
    std::vector<std::string> out;
    for (std::size_t i = boxesBefore; i < Notifier().Boxes().size(); ++i) out.push_back(Notifier().Boxes()[i].text);
    return out;
  }

  // Pattern Details > Yes > the dialog's file printer > Print, until the PDF is there.
  static void PrintDetails(const std::string& pdf) {
    Notifier().Script({platform::Answer::Yes});
    DialogDriver driver(PressPrintOnFilePrinter);
    SendMenuCommand(cmd::kPatternDetails);
    driver.Stop();
    ASSERT_TRUE(driver.answered) << "the GTK print dialog never offered its file printer";
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10000));
  }

  std::string dir;
  std::size_t boxesBefore = 0;
};

// Pattern Details > Yes > the dialog's file printer > Print: one page holding the report.
TEST_F(PrintRunWindowTest, DISABLED_PatternDetailsPrintsItsOnePageThroughTheGtkDialog) {
  const std::string pdf = dir + "/details.pdf";
  UseFilePrinter(pdf);
  CGlass amber;
  amber.m_color = kit::MakeColorRef(230, 150, 20);
  ASSERT_TRUE(Doc().FillPiece({10, 10}, amber, 32));
  ASSERT_NO_FATAL_FAILURE(PrintDetails(pdf));
  EXPECT_EQ(PdfPages(pdf), 1);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Korvalis Pattern Details for \"frame\""), std::string::npos) << text;
  EXPECT_NE(text.find("Size: 4.00\" x 2.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("Approximate length of all lines:"), std::string::npos) << text;
  EXPECT_NE(text.find("Approximate materials needed:"), std::string::npos) << text;
  EXPECT_NE(text.find("sq. ft."), std::string::npos) << text;
  EXPECT_NE(text.find(amber.Describe()), std::string::npos) << text;
  // The report's own box, and nothing after it: a print that worked says nothing.
  ASSERT_EQ(NewTexts().size(), 1u);
  EXPECT_EQ(NewTexts()[0].rfind("Size: 4.00\"", 0), 0u);
}

// The report's text takes the middle two thirds of the sheet's width (a sixth of it either
// side) and its frame a quarter inch more round it: centred on an upright and a turned sheet
// alike, as the file printer writes them (GTK places a turned sheet's drawing by margins of
// its own, which the page corrects for).
TEST_F(PrintRunWindowTest, DISABLED_PatternDetailsIsCentredOnUprightAndTurnedSheets) {
  struct Case {
    wxPaperSize paper;
    wxPrintOrientation orientation;
    double sheetW, sheetH;  // points
  } cases[] = {
      {wxPAPER_A4, wxPORTRAIT, 595, 842},
      {wxPAPER_A4, wxLANDSCAPE, 842, 595},
      {wxPAPER_LETTER, wxLANDSCAPE, 792, 612},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orientation == wxLANDSCAPE ? "landscape " : "portrait ") + std::to_string(c.paper));
    const std::string pdf = dir + "/details-" + std::to_string(c.paper) + "-" + std::to_string(c.orientation) + ".pdf";
    UseFilePrinter(pdf, c.paper, c.orientation);
    ASSERT_NO_FATAL_FAILURE(PrintDetails(pdf));
    PumpUntil([] { return false; }, 200);
    const InkedSpan ink = HorizontalInk(pdf, dir);
    EXPECT_NEAR(ink.sheetW, c.sheetW, 1.0);
    EXPECT_NEAR(ink.sheetH, c.sheetH, 1.0);
    ASSERT_GE(ink.left, 0.0) << "nothing was drawn";
    // The frame's outer edges, its one-pixel line included: a sixth of the width less a
    // quarter inch, and as far from the right edge. A point covers a device pixel of the
    // printer (300 pixels an inch or finer) and the rendering's quarter point.
    const double expectLeft = c.sheetW / 6 - 18, expectRight = c.sheetW * 5 / 6 + 18;
    EXPECT_NEAR(ink.left, expectLeft, 1.0);
    EXPECT_NEAR(ink.right, expectRight, 1.0);
    EXPECT_NEAR(ink.left, c.sheetW - ink.right, 1.0)
        << "left margin " << ink.left << " pt, right margin " << c.sheetW - ink.right << " pt";
    std::printf("Pattern Details on %.0f x %.0f pt: frame %.1f .. %.1f pt, margins %.1f and %.1f pt\n", ink.sheetW,
                ink.sheetH, ink.left, ink.right, ink.left, ink.sheetW - ink.right);
    fs::remove(pdf);
  }
  EXPECT_EQ(NewTexts().size(), 3u) << "one report box for each print, and no other message";
}

// On the PostScript path (the switch that prints to a file without a dialog) a turned sheet
// holds the report too, centred across the turned sheet: Ghostscript renders the sheet
// upright, so the turned width runs down the rendered page.
TEST_F(PrintRunWindowTest, DISABLED_PatternDetailsIsCentredOnATurnedPostScriptSheet) {
  const std::string ps = dir + "/details.ps";
  ::setenv("KORVALIS_PRINT_TO_FILE", ps.c_str(), 1);
  wxPrintData& data = platform::AppPrintData();
  data = wxPrintData();
  data.SetPaperId(wxPAPER_LETTER);
  data.SetOrientation(wxLANDSCAPE);
  Notifier().Script({platform::Answer::Yes});
  SendMenuCommand(cmd::kPatternDetails);
  ::unsetenv("KORVALIS_PRINT_TO_FILE");
  ASSERT_TRUE(fs::exists(ps));
  Capture("gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -dFIXEDMEDIA -sDEVICE=pgmraw -r288 -sOutputFile='" + dir +
          "/ps.pgm' '" + ps + "' 2>/dev/null");
  const GreyPicture page = ReadPgm(dir + "/ps.pgm");
  ASSERT_GT(page.w, 0);
  int first = page.h, last = -1;
  for (int y = 0; y < page.h; ++y)
    for (int x = 0; x < page.w; ++x)
      if (static_cast<unsigned char>(page.pixels[static_cast<std::size_t>(y) * page.w + x]) < 128) {
        first = std::min(first, y);
        last = std::max(last, y);
      }
  ASSERT_GE(last, 0) << "the turned sheet is blank";
  const double turnedW = page.h * 72.0 / 288, top = first * 72.0 / 288, bottom = turnedW - (last + 1) * 72.0 / 288;
  EXPECT_NEAR(turnedW, 792, 1.0);
  EXPECT_NEAR(top, turnedW / 6 - 18, 1.5);
  EXPECT_NEAR(bottom, turnedW / 6 - 18, 1.5);
  EXPECT_EQ(NewTexts().size(), 1u) << "the report box only";
}

// The printer and file picked in the dialog are where the next dialog starts; cancelling
// that one prints nothing and says nothing.
TEST_F(PrintRunWindowTest, DISABLED_TheNextDialogOffersThePrinterAndFileChosenBeforeAndCancelIsSilent) {
  platform::AppPrintData() = wxPrintData();
  const std::string pdf = dir + "/chosen.pdf";
  const std::string uri = "file://" + pdf;
  bool settingsGiven = false;
  DialogDriver first([&](GtkPrintUnixDialog* dialog) {
    if (!settingsGiven) {
      // The file the user types for the file printer.
      GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(dialog);
      gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
      gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_unix_dialog_set_settings(dialog, s);
      g_object_unref(s);
      settingsGiven = true;
      return false;
    }
    if (SelectedPrinter(dialog) != kFilePrinter) {
      ClickPrinterRow(dialog, kFilePrinter);
      return false;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return true;
  });
  Notifier().Script({platform::Answer::Yes});
  SendMenuCommand(cmd::kPatternDetails);
  first.Stop();
  ASSERT_TRUE(first.answered);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 10000));
  fs::remove(pdf);
  // What the next dialog is handed: the printer picked, by name (without it the dialog
  // falls back to the print system's default printer), and the paper it printed on.
  EXPECT_EQ(platform::AppPrintData().GetPrinterName(), kFilePrinter);
  EXPECT_NE(platform::AppPrintData().GetPaperId(), wxPAPER_NONE);

  std::string offeredPrinter, offeredUri;
  DialogDriver second([&](GtkPrintUnixDialog* dialog) {
    offeredPrinter = SelectedPrinter(dialog);
    if (offeredPrinter.empty()) return false;  // the list is still being filled
    offeredUri = DialogOutputUri(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return true;
  });
  SendMenuCommand(cmd::kFilePrint);
  second.Stop();
  ASSERT_TRUE(second.answered) << "no printer was offered";
  EXPECT_EQ(offeredPrinter, kFilePrinter);
  EXPECT_EQ(offeredUri, uri);
  PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(fs::exists(pdf));
  // The report's box only: the cancelled print said nothing.
  EXPECT_EQ(NewTexts().size(), 1u);
  EXPECT_FALSE(platform::PrintJobRunning());
}

// While the pages are made: the main window is disabled, the printing box and the progress
// box show, a command sent is refused, closing is refused; and a change made to the
// document meanwhile does not reach the pages.
TEST_F(PrintRunWindowTest, DISABLED_ARunningPrintTakesNoCommandAndPrintsThePatternAsItStood) {
  Doc().m_width = 40.0f;
  Doc().m_height = 30.0f;
  const std::string pdf = dir + "/pattern.pdf";
  UseFilePrinter(pdf);
  const std::string pathBefore = Doc().GetPathName();

  bool seen = false, frameEnabled = true, closeVetoed = false;
  wxString progressCaption, progressText, boxCaption;
  std::string pathDuring;
  wxTimer probe;
  probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    platform::PrintRun* run = platform::PrintRun::Current();
    if (seen || !run || !run->Box() || run->PagesDone() < 1) return;
    seen = true;
    frameEnabled = Frame().IsEnabled();
    boxCaption = run->Box()->GetLabel();
    if (view::g_printProgressBox) {
      progressCaption = view::g_printProgressBox->GetTitle();
      for (wxWindow* child : view::g_printProgressBox->GetChildren())
        if (auto* t = dynamic_cast<wxStaticText*>(child)) progressText = t->GetLabel();
    }
    // File > New would replace the document; it must not run.
    SendMenuCommand(cmd::kFileNew);
    pathDuring = Doc().GetPathName();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, Frame().GetId());
    close.SetEventObject(&Frame());
    close.SetCanVeto(true);
    Frame().ProcessWindowEvent(close);
    closeVetoed = close.GetVeto();
    // Whatever changes the picture meanwhile: the pages already decided on keep printing
    // the pattern as it stood.
    std::uint8_t* bits = Doc().m_work.GetBits();
    std::fill(bits, bits + Doc().m_work.ImageBytes(), 0);
    std::fill(Doc().m_colored.GetBits(), Doc().m_colored.GetBits() + Doc().m_colored.ImageBytes(), 0);
  });
  probe.Start(5);
  DialogDriver driver(PressPrintOnFilePrinter);
  SendMenuCommand(cmd::kFilePrint);
  driver.Stop();
  probe.Stop();
  ASSERT_TRUE(driver.answered);
  ASSERT_TRUE(seen) << "the job's pages were never seen being made";
  EXPECT_FALSE(frameEnabled);
  EXPECT_EQ(boxCaption, "Printing");
  EXPECT_EQ(progressCaption, "Printing");
  EXPECT_EQ(progressText, view::kPrintProgressText);
  EXPECT_EQ(pathDuring, pathBefore);
  EXPECT_TRUE(closeVetoed);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; }, 20000));

  // After the job: the window takes commands again, and the boxes are gone.
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(view::g_printProgressBox, nullptr);
  EXPECT_FALSE(platform::PrintJobRunning());
  const std::vector<double> shares = DarkShares(pdf, dir);
  ASSERT_GT(shares.size(), 4u);
  for (std::size_t i = 0; i < shares.size(); ++i)
    EXPECT_LT(shares[i], 0.6) << "page " << i + 1 << " shows the blackened picture";
  // Fifteen sheets ask no question, and a print that worked says nothing.
  EXPECT_EQ(NewTexts().size(), 0u);
}

// Cancel in the printing box stops the job: no file, no message, the program takes
// commands again.
TEST_F(PrintRunWindowTest, DISABLED_CancelStopsTheJobSilently) {
  Doc().m_width = 40.0f;
  Doc().m_height = 30.0f;
  const std::string pdf = dir + "/cancelled.pdf";
  UseFilePrinter(pdf);
  bool cancelled = false;
  wxTimer probe;
  probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    platform::PrintRun* run = platform::PrintRun::Current();
    if (cancelled || !run || !run->Box() || run->PagesDone() < 1) return;
    cancelled = true;
    auto* button = dynamic_cast<wxButton*>(run->Box()->FindWindow(wxID_CANCEL));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
  });
  probe.Start(5);
  DialogDriver driver(PressPrintOnFilePrinter);
  SendMenuCommand(cmd::kFilePrint);
  driver.Stop();
  probe.Stop();
  ASSERT_TRUE(cancelled);
  PumpUntil([] { return false; }, 500);
  EXPECT_FALSE(fs::exists(pdf) && fs::file_size(pdf) > 0);
  EXPECT_EQ(NewTexts().size(), 0u);
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(view::g_printProgressBox, nullptr);
  EXPECT_FALSE(platform::PrintJobRunning());
}

// A file printer whose folder cannot be written: the report, and the pattern, say they were
// not printed; the pattern is as it was.
TEST_F(PrintRunWindowTest, DISABLED_APrinterThatCannotWriteSaysNothingWasPrinted) {
  // A "folder" that is a file: not writable whoever runs the test.
  const std::string blocker = dir + "/not-a-folder";
  std::ofstream(blocker) << "x";
  UseFilePrinter(blocker + "/details.pdf");
  Notifier().Script({platform::Answer::Yes});
  {
    DialogDriver driver(PressPrintOnFilePrinter);
    SendMenuCommand(cmd::kPatternDetails);
    ASSERT_TRUE(driver.answered);
  }
  PumpUntil([] { return false; }, 300);
  auto texts = NewTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].rfind(kDetailsNotPrinted, 0), 0u) << texts[1];

  UseFilePrinter(blocker + "/pattern.pdf");
  const float width = Doc().m_width;
  const bool modified = Doc().IsModified();
  {
    DialogDriver driver(PressPrintOnFilePrinter);
    SendMenuCommand(cmd::kFilePrint);
    ASSERT_TRUE(driver.answered);
  }
  PumpUntil([] { return false; }, 300);
  texts = NewTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].rfind("The pattern could not be printed.", 0), 0u) << texts[2];
  EXPECT_EQ(Doc().m_width, width);
  EXPECT_EQ(Doc().IsModified(), modified);
  EXPECT_FALSE(platform::PrintJobRunning());
}

}  // namespace

TEST(PrintRunWindowOwnRun, PatternDetailsPrintsItsOnePageThroughTheGtkDialog) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_PatternDetailsPrintsItsOnePageThroughTheGtkDialog");
}

TEST(PrintRunWindowOwnRun, TheNextDialogOffersThePrinterAndFileChosenBeforeAndCancelIsSilent) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_TheNextDialogOffersThePrinterAndFileChosenBeforeAndCancelIsSilent");
}

TEST(PrintRunWindowOwnRun, ARunningPrintTakesNoCommandAndPrintsThePatternAsItStood) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_ARunningPrintTakesNoCommandAndPrintsThePatternAsItStood");
}

TEST(PrintRunWindowOwnRun, CancelStopsTheJobSilently) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_CancelStopsTheJobSilently");
}

TEST(PrintRunWindowOwnRun, APrinterThatCannotWriteSaysNothingWasPrinted) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_APrinterThatCannotWriteSaysNothingWasPrinted");
}

TEST(PrintRunWindowOwnRun, PatternDetailsIsCentredOnUprightAndTurnedSheets) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_PatternDetailsIsCentredOnUprightAndTurnedSheets");
}

TEST(PrintRunWindowOwnRun, PatternDetailsIsCentredOnATurnedPostScriptSheet) {
  ExpectPassesInOwnRun("PrintRunWindowTest.DISABLED_PatternDetailsIsCentredOnATurnedPostScriptSheet");
}
