// Print Preview as a person uses it: the preview's own Print button runs the print command's
// whole job (the question before many sheets, GTK's dialog, the printing boxes over the main
// window, the not-printed message) after the preview has closed; and, under a window manager
// (openbox), the preview opens over the main window, active, a whole sheet in view, and
// closes with Escape, while the printing boxes of a job sit on the main window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/print.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "gtk_print_dialog.h"
#include "pdf_read.h"
#include "platform/CommandIds.h"
#include "platform/wx/PrintRun.h"
#include "platform/wx/PrintSetup.h"
#include "platform/wx/WindowPlace.h"
#include "shell/AppCommands.h"
#include "shell/wx/MainFrame.h"
#include "shell_test_app.h"
#include "view/PrintCommands.h"
#include "view/wx/KorvalisView.h"
#include "view/wx/PrintJob.h"
#include "view/wx/PrintProgressBox.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;

namespace {

using printtest::Capture;
using printtest::PdfPages;

// The words of each page of a PDF, one string per page.
std::vector<std::string> PdfPageTexts(const std::string& pdf) {
  std::vector<std::string> pages;
  std::istringstream all(printtest::PdfText(pdf));
  std::string page;
  while (std::getline(all, page, '\f')) pages.push_back(page);
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

// With KORVALIS_SHOTS naming a folder, a picture of the screen goes there as `name`.png.
void Shot(const std::string& name) {
  const char* folder = std::getenv("KORVALIS_SHOTS");
  if (!folder || !*folder) return;
  Capture("xwd -root | convert xwd:- '" + std::string(folder) + "/" + name + ".png' 2>&1");
}

view::WxPrintActions& Actions() { return *Frame().GetPatternView()->Printing()->actions; }

wxPreviewFrame* PreviewFrame() { return dynamic_cast<wxPreviewFrame*>(Actions().PreviewFrame()); }

// Presses the preview's Print button as a click on it does.
void PressPreviewPrint(wxPreviewFrame& frame) {
  wxWindow* button = frame.GetControlBar()->FindWindow(wxID_PREVIEW_PRINT);
  ASSERT_NE(button, nullptr) << "the preview has no Print button";
  wxCommandEvent click(wxEVT_BUTTON, wxID_PREVIEW_PRINT);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Answers every GTK print dialog that shows with Print on its file printer, counting them.
class DialogCounter : public wxTimer {
public:
  DialogCounter() { Start(20); }
  int shown = 0;
  void Notify() override {
    GtkWidget* dialog = printtest::FindPrintDialog();
    if (!dialog) {
      m_current = nullptr;
      return;
    }
    if (dialog == m_current) return;
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
    if (!selected || !gtk_printer_is_virtual(selected)) return;  // the list is still being filled
    m_current = dialog;
    ++shown;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }

private:
  GtkWidget* m_current = nullptr;
};

// What a running job looks like from outside, taken once its first page is made.
struct JobSeen {
  bool seen = false;
  bool previewOpen = true;
  bool mainEnabled = true;
  wxRect main, printing, progress;
  wxString printingCaption, progressName;
};

class JobProbe : public wxTimer {
public:
  JobProbe() { Start(5); }
  JobSeen job;
  void Notify() override {
    platform::PrintRun* run = platform::PrintRun::Current();
    if (job.seen || !run || !run->Box() || run->PagesDone() < 1) return;
    job.seen = true;
    job.previewOpen = PreviewFrame() != nullptr;
    job.mainEnabled = Frame().IsEnabled();
    job.main = platform::FrameRect(Frame());
    job.printing = platform::FrameRect(*run->Box());
    job.printingCaption = run->Box()->GetLabel();
    if (view::g_printProgressBox) {
      job.progress = platform::FrameRect(*view::g_printProgressBox);
      job.progressName = view::g_printProgressBox->GetName();
    }
    Shot("printing-boxes");
  }
};

// The Printing box in the middle of the main window, the progress box below it, both on it.
void ExpectBoxesOnTheMainWindow(const JobSeen& job) {
  ASSERT_TRUE(job.seen) << "the job's pages were never seen being made";
  EXPECT_EQ(job.printingCaption, "Printing");
  EXPECT_EQ(job.progressName, view::kPrintProgressName);
  const wxPoint mainCentre(job.main.x + job.main.width / 2, job.main.y + job.main.height / 2);
  const wxPoint boxCentre(job.printing.x + job.printing.width / 2, job.printing.y + job.printing.height / 2);
  EXPECT_NEAR(boxCentre.x, mainCentre.x, 4);
  EXPECT_NEAR(boxCentre.y, mainCentre.y, 4);
  EXPECT_TRUE(job.main.Contains(job.printing));
  EXPECT_TRUE(job.main.Contains(job.progress));
  EXPECT_GE(job.progress.y, job.printing.GetBottom());
  EXPECT_NEAR(job.progress.x + job.progress.width / 2, mainCentre.x, 4);
}

class PreviewPrint : public testing::Test {
protected:
  void SetUp() override {
    dir = ShellTestApp::Root() + "/preview-" + testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    const std::string pattern = dir + "/frame.kvp";
    WritePatternFile(pattern);
    ASSERT_TRUE(ShellTestApp::Get().Commands().OpenDocumentFile(pattern));
    if (!MenuChecked(cmd::kPrintPageNumbers)) SendMenuCommand(cmd::kPrintPageNumbers);
    platform::AppPrintData() = wxPrintData();
    platform::AppPrintData().SetPaperId(wxPAPER_LETTER);
    boxesBefore = Notifier().Boxes().size();
  }
  void TearDown() override {
    if (wxFrame* f = Actions().PreviewFrame()) f->Close(true);
    PumpUntil([] { return false; }, 100);
    platform::AppPrintData() = wxPrintData();
  }

  static fakes::FakeNotifier& Notifier() { return *ShellTestApp::Get().notifier; }
  std::vector<std::string> NewTexts() const {
    std::vector<std::string> out;
    for (std::size_t i = boxesBefore; i < Notifier().Boxes().size(); ++i) out.push_back(Notifier().Boxes()[i].text);
    return out;
  }

  // Opens the preview and answers how many pages it shows.
  static int OpenPreview() {
    SendMenuCommand(cmd::kFilePrintPreview);
    if (!PreviewFrame()) return -1;
    PumpUntil([] { return false; }, 100);
    return Actions().Preview()->GetMaxPage();
  }

  std::string dir;
  std::size_t boxesBefore = 0;
};

// Print in the preview, pressed twice: the preview closes, one GTK dialog, both boxes on the
// main window which is disabled, and a PDF of the pages the preview showed, each numbered.
TEST_F(PreviewPrint, DISABLED_ItsPrintButtonRunsThePrintJobOnceAndThePreviewCloses) {
  Doc().m_width = 15.6f;
  Doc().m_height = 9.0f;
  const std::string pdf = dir + "/from-preview.pdf";
  printtest::PrintToFileAsPdf(pdf);
  const int shown = OpenPreview();
  ASSERT_GT(shown, 1);
  wxPreviewFrame* preview = PreviewFrame();
  ASSERT_NE(preview, nullptr);
  PumpUntil([] { return false; }, 500);
  Shot("preview-without-window-manager");

  DialogCounter dialogs;
  JobProbe probe;
  PressPreviewPrint(*preview);
  PressPreviewPrint(*preview);
  // The preview is gone at once; the job starts when the button's handler has returned.
  EXPECT_EQ(PreviewFrame(), nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0 && !platform::PrintJobRunning(); }, 30000));
  PumpUntil([] { return false; }, 500);  // a second job would have shown its dialog by now
  dialogs.Stop();
  probe.Stop();

  EXPECT_EQ(dialogs.shown, 1);
  EXPECT_FALSE(probe.job.previewOpen);
  EXPECT_FALSE(probe.job.mainEnabled);
  ExpectBoxesOnTheMainWindow(probe.job);
  std::printf("preview shows %d sheets; the PDF has %d pages\n", shown, PdfPages(pdf));
  ASSERT_EQ(PdfPages(pdf), shown);
  const std::vector<std::string> texts = PdfPageTexts(pdf);
  ASSERT_EQ(static_cast<int>(texts.size()), shown);
  for (int page = 1; page <= shown; ++page)
    EXPECT_NE(texts[page - 1].find(std::to_string(page)), std::string::npos) << "page " << page << " has no number";
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(view::g_printProgressBox, nullptr);
  EXPECT_TRUE(NewTexts().empty());
}

// A print of many sheets from the preview asks first, as Print on the menu does; No prints
// nothing and leaves the pattern as it was. A printer that cannot write says the pattern was
// not printed.
TEST_F(PreviewPrint, DISABLED_ItAsksBeforeManySheetsAndSaysWhenNothingPrinted) {
  Doc().m_width = 80.0f;
  Doc().m_height = 60.0f;
  const bool modified = Doc().IsModified();
  const int shown = OpenPreview();
  ASSERT_GT(shown, view::kSheetsWithoutQuestion);
  Notifier().Script({platform::Answer::Cancel});
  DialogCounter dialogs;
  PressPreviewPrint(*PreviewFrame());
  PumpUntil([] { return false; }, 500);
  dialogs.Stop();
  EXPECT_EQ(dialogs.shown, 0);
  EXPECT_EQ(PreviewFrame(), nullptr);
  ASSERT_EQ(NewTexts().size(), 1u);
  char question[160];
  std::snprintf(question, sizeof question, view::kManySheetsQuestion, shown);
  EXPECT_EQ(NewTexts()[0], question);
  EXPECT_FALSE(platform::PrintJobRunning());
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(Doc().m_width, 80.0f);
  EXPECT_EQ(Doc().IsModified(), modified);

  // A "folder" that is a file: not writable whoever runs the test.
  Doc().m_width = 15.6f;
  Doc().m_height = 9.0f;
  const std::string blocker = dir + "/not-a-folder";
  std::ofstream(blocker) << "x";
  printtest::PrintToFileAsPdf(blocker + "/pattern.pdf");
  ASSERT_GT(OpenPreview(), 0);
  DialogCounter answer;
  PressPreviewPrint(*PreviewFrame());
  PumpUntil([&] { return NewTexts().size() >= 2 && !platform::PrintJobRunning(); }, 20000);
  answer.Stop();
  EXPECT_EQ(answer.shown, 1);
  ASSERT_EQ(NewTexts().size(), 2u);
  EXPECT_EQ(NewTexts()[1].rfind("The pattern could not be printed.", 0), 0u) << NewTexts()[1];
  EXPECT_EQ(Doc().m_width, 15.6f);
  EXPECT_FALSE(platform::PrintJobRunning());
  EXPECT_TRUE(Frame().IsEnabled());
}

// ---- under a window manager ----

// GDK's X11 header defines macros (None, Bool, Status) that clash with the program's names.
extern "C" const char* gdk_x11_screen_get_window_manager_name(GdkScreen* screen);

std::string WindowManagerName() {
  GdkScreen* screen = gdk_screen_get_default();
  const char* name = screen ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
  return name ? name : "";
}

// Opens Print Preview as a person does, from the keyboard through the File menu, so the
// window manager sees the input that asked for it.
void OpenPreviewByKeys() {
  wxUIActionSimulator keys;
  Frame().Raise();
  PumpUntil([] { return Frame().IsActive(); }, 3000);
  keys.Char('f', wxMOD_ALT);
  PumpUntil([] { return false; }, 300);
  keys.Char('v');
  PumpUntil([] { return PreviewFrame() != nullptr; }, 3000);
}

// The preview's canvas holds a whole sheet at the zoom it opened with.
bool WholeSheetInView(wxPreviewFrame& preview) {
  wxWindow* canvas = nullptr;
  for (wxWindow* child : preview.GetChildren())
    if (dynamic_cast<wxPreviewCanvas*>(child)) canvas = child;
  if (!canvas) return false;
  const wxSize need = canvas->GetVirtualSize(), room = canvas->GetClientSize();
  return need.x <= room.x && need.y <= room.y;
}

void ExpectOverTheMainWindow(const wxRect& preview, const wxRect& main) {
  EXPECT_NEAR(preview.x, main.x, 2);
  EXPECT_NEAR(preview.y, main.y, 2);
  EXPECT_NEAR(preview.width, main.width, 2);
  EXPECT_NEAR(preview.height, main.height, 2);
}

// Written to the run's output before its first preview: GTK's complaints from before it
// (the main window's start-up) are not the preview's.
constexpr const char* kPreviewMarker = "-- the preview opens --";

// Run only under openbox, by the test below.
TEST_F(PreviewPrint, DISABLED_UnderAWindowManager) {
  ASSERT_EQ(WindowManagerName(), "Openbox");
  Doc().m_width = 15.6f;
  Doc().m_height = 9.0f;
  // The program starts maximised; GTK says so before the window manager has done it, and
  // a restore asked for before then is lost.
  PumpUntil([] { return Frame().IsMaximized(); }, 3000);
  PumpUntil([] { return false; }, 1000);
  Frame().Maximize(false);
  PumpUntil([] { return !Frame().IsMaximized(); }, 3000);
  PumpUntil([] { return false; }, 300);
  Frame().SetSize(120, 90, 1000, 760);
  PumpUntil([] { return Frame().GetScreenRect().width == 1000; }, 3000);
  std::fprintf(stderr, "%s\n", kPreviewMarker);

  OpenPreviewByKeys();
  wxPreviewFrame* preview = PreviewFrame();
  ASSERT_NE(preview, nullptr) << "Alt+F, V did not open the preview";
  EXPECT_TRUE(PumpUntil([&] { return preview->IsActive(); }, 3000)) << "the preview did not get the focus";
  PumpUntil([] { return false; }, 500);
  ExpectOverTheMainWindow(platform::FrameRect(*preview), platform::FrameRect(Frame()));
  EXPECT_FALSE(preview->IsMaximized());
  EXPECT_TRUE(WholeSheetInView(*preview));
  const wxRect shownAt = platform::FrameRect(*preview);
  std::printf("preview %d,%d %dx%d at %d%%\n", shownAt.x, shownAt.y, shownAt.width, shownAt.height,
              Actions().Preview()->GetZoom());
  Shot("preview");
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([] { return PreviewFrame() == nullptr; }, 3000)) << "Escape did not close the preview";
  PumpUntil([] { return false; }, 300);

  // Print from it: the boxes of the job sit on the main window.
  OpenPreviewByKeys();
  preview = PreviewFrame();
  ASSERT_NE(preview, nullptr);
  const std::string pdf = dir + "/under-wm.pdf";
  printtest::PrintToFileAsPdf(pdf);
  {
    DialogCounter dialogs;
    JobProbe probe;
    PressPreviewPrint(*preview);
    ASSERT_TRUE(
        PumpUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0 && !platform::PrintJobRunning(); }, 30000));
    EXPECT_EQ(dialogs.shown, 1);
    ExpectBoxesOnTheMainWindow(probe.job);
    std::printf("main %d,%d %dx%d; printing box %d,%d %dx%d; progress box %d,%d %dx%d\n", probe.job.main.x,
                probe.job.main.y, probe.job.main.width, probe.job.main.height, probe.job.printing.x,
                probe.job.printing.y, probe.job.printing.width, probe.job.printing.height, probe.job.progress.x,
                probe.job.progress.y, probe.job.progress.width, probe.job.progress.height);
  }
  EXPECT_GT(PdfPages(pdf), 1);
  PumpUntil([] { return false; }, 300);

  // A maximised main window gives a maximised preview.
  Frame().Maximize();
  PumpUntil([] { return Frame().IsMaximized(); }, 3000);
  PumpUntil([] { return false; }, 300);
  OpenPreviewByKeys();
  preview = PreviewFrame();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return preview->IsActive() && preview->IsMaximized(); }, 3000));
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(WholeSheetInView(*preview));
  std::printf("maximised preview at %d%%\n", Actions().Preview()->GetZoom());
  Shot("preview-maximised");
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(PumpUntil([] { return PreviewFrame() == nullptr; }, 3000));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the test above in this same program again, with openbox managing the display: the
// window manager starts the run once it is up and ends when the run has finished. The run
// writes no GTK warning (the preview's own toolbar wrote about 17 per opening).
TEST(PreviewWindowManager, ThePreviewAndThePrintingBoxesUnderOpenbox) {
  const fs::path root = ShellTestApp::Root();
  const fs::path log = root / "openbox-run.log", status = root / "openbox-run.status", script = root / "run.sh";
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::ofstream(script) << "\"" << self
                        << "\" --gtest_also_run_disabled_tests --gtest_filter=PreviewPrint.DISABLED_UnderAWindowManager"
                           " > '"
                        << log.string() << "' 2>&1\necho $? > '" << status.string() << "'\nopenbox --exit\n";
  const std::string command = "timeout 180 openbox --sm-disable --startup \"sh '" + script.string() + "'\" > '" +
                              (root / "openbox.log").string() + "' 2>&1";
  ASSERT_EQ(RunAnsweringEvents(command, 200000), 0) << "openbox did not run: " << ReadFile(root / "openbox.log");
  const std::string output = ReadFile(log);
  // The figures the run measured (the preview's place and zoom, the boxes' rectangles).
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("preview ", 0) == 0 || line.rfind("main ", 0) == 0 || line.rfind("maximised ", 0) == 0)
      std::printf("%s\n", line.c_str());
  EXPECT_EQ(ReadFile(status), "0\n") << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  const std::size_t marker = output.find(kPreviewMarker);
  ASSERT_NE(marker, std::string::npos) << output;
  for (const char* warning : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-CRITICAL", "GLib-GObject-CRITICAL"})
    EXPECT_EQ(output.find(warning, marker), std::string::npos) << output.substr(marker);
}

}  // namespace

TEST(PreviewPrintOwnRun, ItsPrintButtonRunsThePrintJobOnceAndThePreviewCloses) {
  ExpectPassesInOwnRun("PreviewPrint.DISABLED_ItsPrintButtonRunsThePrintJobOnceAndThePreviewCloses");
}

TEST(PreviewPrintOwnRun, ItAsksBeforeManySheetsAndSaysWhenNothingPrinted) {
  ExpectPassesInOwnRun("PreviewPrint.DISABLED_ItAsksBeforeManySheetsAndSaysWhenNothingPrinted");
}
