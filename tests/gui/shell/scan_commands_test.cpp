// Scanning from the program as a person does it: Scan on the toolbar or its key, the
// instructions answered, and a picture at step 1, through the real main window, the built
// source manager and scan helper, and SANE's test backend. Each test runs in a process of
// its own (as ctest runs them): SANE reads its configuration folder once per process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "scanning/wx/ScannerDialogs.h"
#include "shell/AppContext.h"
#include "shell/FrameSettings.h"
#include "shell/ScanCommands.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/ScanHookup.h"
#include "shell_test_app.h"

namespace fs = std::filesystem;
namespace cmd = platform::cmd;
using platform::Answer;
using Conf = std::map<std::string, std::string>;

// The scanner's settings dialog answered by id, as message boxes are.
template <>
class wxExpectModal<scanning::ScanSettingsDialog> : public wxExpectDismissableModal<scanning::ScanSettingsDialog> {
public:
  explicit wxExpectModal(int id) : wxExpectDismissableModal<scanning::ScanSettingsDialog>(id) {}
};

namespace {

// The scan Korvalis asks for (8.75 x 12 inches at 300 dpi) clamped to the test backend's
// 200 mm bed: 2362 pixels each way.
constexpr unsigned kScanSide = 2362;
// One 64-byte read every 0.2 s: a scan that is still running whenever the test looks.
const Conf kSlowScanner = {
    {"read-delay", "true"}, {"read-delay-duration", "200000"}, {"read-limit", "true"}, {"read-limit-size", "64"}};

// SANE's test backend as the only scanner, configured in the sealed folder.
void UseTestScanner(const Conf& overrides = {}) {
  const std::string dir = ShellTestApp::Root() + "/sane";
  fs::create_directories(dir);
  std::ofstream(dir + "/dll.conf") << "test\n";
  Conf conf = {{"number_of_devices", "2"},
               {"mode", "Color"},
               {"depth", "8"},
               {"three-pass", "false"},
               {"hand-scanner", "false"},
               {"resolution", "75.0"},
               {"test-picture", "\"Grid\""},
               {"read-status-code", "\"Default\""},
               {"geometry_min", "0.0"},
               {"geometry_max", "200.0"},
               {"geometry_quant", "1.0"},
               {"read-delay", "false"}};
  for (const auto& [k, v] : overrides) conf[k] = v;
  std::ofstream out(dir + "/test.conf");
  for (const auto& [k, v] : conf) out << k << " " << v << "\n";
  ::setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
}

shell::ScanHookup& Scanning() {
  shell::ScanHookup* hookup = Frame().FindPart<shell::ScanHookup>();
  EXPECT_NE(hookup, nullptr);
  return *hookup;
}

fakes::FakeNotifier& Boxes() { return *ShellTestApp::Get().notifier; }

std::string ScanFile() { return ShellTestApp::Get().Folders().PrivateTempFolder() + shell::kScanFileName; }

bool AtStepOneAt300Dpi() {
  const CKorvalisDoc& doc = Doc();
  return doc.m_step == kStepStraighten && doc.m_work.m_width == kScanSide && doc.m_work.m_height == kScanSide &&
         doc.m_dpi == 300 && doc.m_width == static_cast<float>(kScanSide / 300.0);
}

// Scan helper programs of this process still running or not yet reaped.
int HelperChildren() {
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state;
    long ppid = 0;
    if (!(stat >> pid >> comm >> state >> ppid)) continue;
    n += ppid == ::getpid() && comm == "(KVOScan)";
  }
  return n;
}

// Clicks a window's centre with the real pointer.
void Click(wxWindow* window) {
  wxUIActionSimulator sim;
  const wxRect r = window->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  wxYield();
  sim.MouseClick();
}

// Watches for the helper's progress box while a command runs, and can press its Cancel.
class ProgressWatch : public wxTimer {
public:
  explicit ProgressWatch(bool cancel) : m_cancel(cancel) { Start(50); }
  bool seen = false;
  bool frameDisabledMeanwhile = false;
  bool cancelClicked = false;
  void Notify() override {
    auto* dialog = dynamic_cast<wxProgressDialog*>(wxWindow::FindWindowByName("ScanProgress"));
    if (!dialog || !dialog->IsShown()) return;
    if (!seen) {
      seen = true;
      frameDisabledMeanwhile = !Frame().IsEnabled();
      return;  // one more tick: the box has been up a while before it is cancelled
    }
    if (m_cancel && !cancelClicked) {
      cancelClicked = true;
      Click(dialog->FindWindow(wxID_CANCEL));
    }
  }

private:
  bool m_cancel;
};

// Every test starts on a new, unchanged pattern with the first-start scan settings (TWAIN,
// automatic) and the source manager closed, and looks only at the message boxes shown since.
class ScanCommands : public ::testing::Test {
protected:
  void SetUp() override {
    const shell::FrameSettings& settings = ShellTestApp::Get().Context().settings;
    if (settings.ScanMethod() != 0) SendMenuCommand(cmd::kScanMethodTwain);
    if (!settings.ScanAutomatically()) SendMenuCommand(cmd::kScanAutomatically);
    Doc().SetModifiedFlag(false);
    SendMenuCommand(cmd::kFileNew);
    // The manager closed, so the next scan reads the test scanner's settings afresh.
    Scanning().Session().DropToState(1);
    m_base = Boxes().Boxes().size();
  }
  std::vector<platform::MessageBox> Shown() const {
    return {Boxes().Boxes().begin() + static_cast<std::ptrdiff_t>(m_base), Boxes().Boxes().end()};
  }
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : Shown()) texts.push_back(box.text);
    return texts;
  }

private:
  std::size_t m_base = 0;
};

TEST_F(ScanCommands, AutomaticScanFromTheToolbarArrivesAtStepOne) {
  UseTestScanner();
  Boxes().Script({Answer::Ok});
  // The first tool of the toolbar is Scan.
  wxToolBar* toolbar = Frame().GetToolBar();
  ASSERT_NE(toolbar, nullptr);
  Frame().Raise();
  wxYield();
  wxUIActionSimulator sim;
  const wxPoint origin = toolbar->GetScreenPosition();
  const wxSize tool = toolbar->GetToolSize();
  sim.MouseMove(origin.x + tool.x / 2 + 3, origin.y + toolbar->GetSize().y / 2);
  wxYield();
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([this] { return !Shown().empty(); }, 5000)) << "the toolbar's Scan did not run";
  EXPECT_EQ(Shown()[0].text, shell::texts::kScanInstructions);
  // The command has returned; the scanner works while the program goes on.
  ASSERT_TRUE(PumpUntil([] { return Doc().m_step == kStepStraighten; }, 30000));
  EXPECT_TRUE(AtStepOneAt300Dpi());
  EXPECT_EQ(Scanning().Session().GetState(), 3);
  EXPECT_FALSE(Scanning().Ui().ProgressShown());
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ScanCommands, ScanWithTheScannersWindowFromTheKey) {
  UseTestScanner();
  SendMenuCommand(cmd::kScanAutomatically);  // off
  Boxes().Script({Answer::Ok});
  Frame().Raise();
  wxYield();
  wxUIActionSimulator sim;
  // The whole scan runs inside the command; the key is taken as the program's events run.
  auto pressCtrlN = [&] {
    sim.Char('n', wxMOD_CONTROL);
    PumpUntil([] { return Doc().m_step == kStepStraighten; }, 30000);
  };
  wxTEST_DIALOG(pressCtrlN(), wxExpectModal<scanning::ScanSettingsDialog>(wxID_OK).Describe("the scanner's settings"));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
  EXPECT_TRUE(AtStepOneAt300Dpi());
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_LE(Scanning().Session().GetState(), 3);
}

TEST_F(ScanCommands, CancelInTheScannersWindowBringsNothing) {
  UseTestScanner();
  SendMenuCommand(cmd::kScanAutomatically);  // off
  Boxes().Script({Answer::Ok});
  wxTEST_DIALOG(SendMenuCommand(cmd::kScan), wxExpectModal<scanning::ScanSettingsDialog>(wxID_CANCEL));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
  EXPECT_TRUE(Frame().IsEnabled());
}

// Picks the second scanner in the source manager's list.
class PickSecondScanner : public wxExpectModalBase<scanning::SelectSourceDialog> {
protected:
  int OnInvoked(scanning::SelectSourceDialog* dialog) const override {
    for (wxWindow* child : dialog->GetChildren()) {
      if (auto* list = dynamic_cast<wxListBox*>(child)) {
        if (list->GetCount() < 2) return wxID_CANCEL;
        list->SetSelection(1);
        return wxID_OK;
      }
    }
    return wxID_CANCEL;
  }
};

TEST_F(ScanCommands, SelectScannerStoresTheChoice) {
  UseTestScanner();
  wxTEST_DIALOG(SendMenuCommand(cmd::kSelectScanner), PickSecondScanner());
  std::ifstream stored(ShellTestApp::Home() + "/.config/kvdsm/default-source");
  std::string device;
  std::getline(stored, device);
  EXPECT_EQ(device, "test:1");
  EXPECT_LE(Scanning().Session().GetState(), 3);  // no source left open
  EXPECT_TRUE(Shown().empty());
  // The next scan comes from the chosen scanner.
  Boxes().Script({Answer::Ok});
  SendMenuCommand(cmd::kScan);
  ASSERT_TRUE(PumpUntil([] { return Doc().m_step == kStepStraighten; }, 30000));
  EXPECT_TRUE(AtStepOneAt300Dpi());
}

TEST_F(ScanCommands, HelperScanWaitsWithAProgressBox) {
  UseTestScanner();
  SendMenuCommand(cmd::kScanMethodWia);
  Boxes().Script({Answer::Ok});
  ProgressWatch watch(false);
  SendMenuCommand(cmd::kScan);  // returns once the helper has finished and the file is read
  watch.Stop();
  EXPECT_TRUE(watch.seen);
  EXPECT_TRUE(watch.frameDisabledMeanwhile);
  EXPECT_TRUE(Frame().IsEnabled());
  EXPECT_EQ(wxWindow::FindWindowByName("ScanProgress"), nullptr);
  EXPECT_TRUE(AtStepOneAt300Dpi());
  EXPECT_FALSE(fs::exists(ScanFile()));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
  EXPECT_EQ(HelperChildren(), 0);
}

TEST_F(ScanCommands, HelperFailuresAreSaidAndLeaveThePatternAndNoFile) {
  struct Case {
    const char* name;
    Conf scanner;
    bool blockOutput;
  } cases[] = {
      {"a jammed scanner", {{"read-status-code", "\"SANE_STATUS_JAMMED\""}}, false},
      // A folder in the way of the file (the tests may run as root, whom permissions do not
      // stop): the helper cannot put its picture there.
      {"a file that cannot be written", {}, true},
  };
  SendMenuCommand(cmd::kScanMethodWia);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseTestScanner(c.scanner);
    const std::string folder = ShellTestApp::Get().Folders().PrivateTempFolder();
    if (c.blockOutput) {
      fs::create_directories(ScanFile());
      std::ofstream(ScanFile() + "/keep") << "x";
    }
    const std::size_t before = Shown().size();
    Boxes().Script({Answer::Ok});
    SendMenuCommand(cmd::kScan);
    ASSERT_EQ(Shown().size(), before + 2);
    EXPECT_EQ(Shown()[before + 1].text, shell::texts::kScanNotStarted);
    EXPECT_EQ(Doc().m_step, kStepWelcome);
    if (c.blockOutput) fs::remove_all(ScanFile());
    EXPECT_TRUE(fs::is_empty(folder)) << "the helper left a file behind";
    EXPECT_EQ(HelperChildren(), 0);
    EXPECT_TRUE(Frame().IsEnabled());
  }
}

TEST_F(ScanCommands, CancelInTheProgressBoxEndsTheHelper) {
  UseTestScanner(kSlowScanner);
  SendMenuCommand(cmd::kScanMethodWia);
  Boxes().Script({Answer::Ok});
  ProgressWatch watch(true);
  SendMenuCommand(cmd::kScan);
  watch.Stop();
  EXPECT_TRUE(watch.cancelClicked);
  // Nothing said, nothing read, nothing left running or lying about.
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_EQ(HelperChildren(), 0);
  EXPECT_FALSE(fs::exists(ScanFile()));
  EXPECT_TRUE(Frame().IsEnabled());
}

TEST_F(ScanCommands, ScannerProblemsDuringAnAutomaticScanAreShownAndChangeNothing) {
  UseTestScanner({{"read-status-code", "\"SANE_STATUS_JAMMED\""}});
  Boxes().Script({Answer::Ok});
  SendMenuCommand(cmd::kScan);
  ASSERT_EQ(Scanning().Session().GetState(), 5);
  // The scanner's own message, then its source is closed.
  auto pump = [] { PumpUntil([] { return Scanning().Session().GetState() < 5; }, 30000); };
  wxTEST_DIALOG(pump(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the jammed scanner's message"));
  EXPECT_EQ(Scanning().Session().GetState(), 3);
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_FALSE(Scanning().Ui().ProgressShown());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
}

TEST_F(ScanCommands, CancelInTheScannersProgressWindowClosesTheSource) {
  UseTestScanner(kSlowScanner);
  Boxes().Script({Answer::Ok});
  SendMenuCommand(cmd::kScan);
  ASSERT_TRUE(PumpUntil([] { return Scanning().Ui().ProgressShown(); }, 5000));
  wxWindow* progress = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (w != &Frame() && w->IsShown()) progress = w;
  ASSERT_NE(progress, nullptr);
  Click(progress->FindWindow(wxID_CANCEL));
  ASSERT_TRUE(PumpUntil([] { return Scanning().Session().GetState() < 5; }, 15000));
  EXPECT_EQ(Scanning().Session().GetState(), 3);
  EXPECT_FALSE(Scanning().Ui().ProgressShown());
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{shell::texts::kScanInstructions});
}

TEST_F(ScanCommands, EditsDuringAnAutomaticScanAreAskedAboutBeforeThePictureReplacesThem) {
  UseTestScanner({{"read-delay", "true"}, {"read-delay-duration", "100000"}});
  Boxes().Script({Answer::Ok});
  SendMenuCommand(cmd::kScan);
  ASSERT_EQ(Scanning().Session().GetState(), 5);
  Doc().SetModifiedFlag(true);  // an edit while the scanner works
  Boxes().Script({Answer::Cancel});
  ASSERT_TRUE(PumpUntil([] { return Scanning().Session().GetState() < 5; }, 30000));
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[1].text, "Save changes to New?");
  EXPECT_EQ(Doc().m_step, kStepWelcome);
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Scanning().Session().GetState(), 3);
}

// Closes the program's window: the process has none afterwards, so this runs only on its
// own (as ctest runs every test).
TEST_F(ScanCommands, ClosingDuringAnAutomaticScanStopsItFirst) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "ends the main window";
  UseTestScanner(kSlowScanner);
  Boxes().Script({Answer::Ok});
  SendMenuCommand(cmd::kScan);
  shell::ScanHookup& scanning = Scanning();
  ASSERT_EQ(scanning.Session().GetState(), 5);
  ASSERT_TRUE(PumpUntil([&] { return scanning.Ui().ProgressShown(); }, 5000));
  ASSERT_TRUE(Frame().Close());
  // Before any window went: the source disabled and closed, the manager unloaded, its
  // progress window gone.
  EXPECT_EQ(scanning.Session().GetState(), 1);
  EXPECT_FALSE(scanning.Ui().ProgressShown());
  // Windows and the scanning parts go at the next idle time; the scan thread is already
  // stopped, so nothing may call into them afterwards.
  PumpUntil([] { return wxTopLevelWindows.empty(); }, 15000);
  EXPECT_TRUE(wxTopLevelWindows.empty());
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(Doc().m_step, kStepWelcome);
}

}  // namespace
