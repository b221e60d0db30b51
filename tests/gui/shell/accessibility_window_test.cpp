// What a screen reader reads: the program's accessibility tree over AT-SPI, read by another
// process (tools/atspi_tree) after each step change, holds the panel on the screen and not
// the one it replaced. The window tests run without the accessibility bridge, so the test
// starts this same program again on a session bus of its own with the bridge on and a client
// following every change, and also checks that such a run writes no GTK warning.
#include <gtest/gtest.h>

#include <unistd.h>
#include <wx/image.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/wx/MainFrame.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "shell_test_app.h"

namespace {

namespace fs = std::filesystem;
namespace cmd = platform::cmd;
namespace id = panel_id;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- inside the run with the bridge on ----

CStepWnd& Steps() { return *Frame().GetStepWnd(); }
int Template() { return Steps().GetPanel() ? static_cast<int>(Steps().GetPanel()->Template()) : 0; }

// The tree as a new client reads it now: one line per object, "role|name|showing".
std::string ReadTree() {
  const fs::path out = fs::path(ShellTestApp::Root()) / "tree.txt";
  fs::remove(out);
  const std::string pid = std::to_string(::getpid());
  const std::string outPath = out.string();
  const char* argv[] = {KORVALIS_ATSPI_TREE, pid.c_str(), outPath.c_str(), nullptr};
  bool ended = false;
  int status = -1;
  wxProcess reader;
  reader.Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& e) {
    status = e.GetExitCode();
    ended = true;
  });
  if (wxExecute(argv, wxEXEC_ASYNC, &reader) <= 0) {
    ADD_FAILURE() << "could not start " << KORVALIS_ATSPI_TREE;
    return {};
  }
  // The program answers the reader from its event loop meanwhile.
  PumpUntil([&] { return ended; }, 60000);
  EXPECT_TRUE(ended) << "the tree reader did not finish";
  EXPECT_EQ(status, 0) << "the tree reader did not find the program";
  return ReadFile(out);
}

bool Shows(const std::string& tree, const std::string& name) {
  std::istringstream lines(tree);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t bar = line.find('|');
    if (bar != std::string::npos && line.find(name, bar) != std::string::npos && line.size() >= 8 &&
        line.compare(line.size() - 8, 8, "|showing") == 0)
      return true;
  }
  return false;
}

bool Holds(const std::string& tree, const std::string& name) { return tree.find("|" + name) != std::string::npos; }

// Waits for the step's panel and for the one it replaced to be gone.
void SettleOn(int panelTemplate) {
  PumpUntil([panelTemplate] { return Template() == panelTemplate && Steps().RetiredCount() == 0; }, 5000);
  PumpUntil([] { return false; }, 200);
  ASSERT_EQ(Template(), panelTemplate);
}

void PressNext() {
  wxWindow* next = Steps().GetPanel()->FindControl(id::kNext);
  ASSERT_NE(next, nullptr);
  wxCommandEvent press(wxEVT_BUTTON, id::kNext);
  press.SetEventObject(next);
  next->GetEventHandler()->ProcessEvent(press);
}

// Each panel's own text, and one text of every other panel that must not be read with it.
struct PanelText {
  int panelTemplate;
  const char* own;
};
constexpr PanelText kPanels[] = {
    {145, "Open File"}, {146, "Step 2:"}, {147, "Step 3:"}, {148, "Step 4:"}, {149, "New Project"}};

void ExpectTreeHoldsOnly(int panelTemplate, const char* when) {
  const std::string tree = ReadTree();
  for (const PanelText& p : kPanels) {
    if (p.panelTemplate == panelTemplate) {
      EXPECT_TRUE(Shows(tree, p.own)) << when << ": \"" << p.own << "\" is not read\n" << tree;
    } else {
      EXPECT_FALSE(Holds(tree, p.own)) << when << ": \"" << p.own << "\" of panel " << p.panelTemplate
                                       << " is still read\n"
                                       << tree;
    }
  }
}

// Run only by the test below, on its own bus with the bridge on.
TEST(AccessibilityOnBus, DISABLED_TheTreeHoldsThePanelOfEachStep) {
  Frame().SetClientSize(1280, 700);
  Frame().LayoutColumns();
  SettleOn(145);
  ExpectTreeHoldsOnly(145, "at the start");

  // File > Open of a picture: the first step change the issue was seen with.
  const fs::path picture = fs::path(ShellTestApp::Home()) / "drawing.png";
  wxImage image(300, 200);
  image.SetRGB(wxRect(0, 0, 300, 200), 255, 255, 255);
  image.SetRGB(wxRect(20, 20, 260, 2), 0, 0, 0);
  image.SetRGB(wxRect(20, 20, 2, 160), 0, 0, 0);
  ASSERT_TRUE(image.SaveFile(picture.string(), wxBITMAP_TYPE_PNG));
  ShellTestApp::Get().dialogs->answers.push_back(picture.string());
  SendMenuCommand(cmd::kFileOpen);
  SettleOn(146);
  ExpectTreeHoldsOnly(146, "after File > Open");

  for (int next = 147; next <= 149; ++next) {
    PressNext();
    SettleOn(next);
    ExpectTreeHoldsOnly(next, ("after Next to " + std::to_string(next)).c_str());
  }

  Doc().SetModifiedFlag(false);
  SendMenuCommand(cmd::kFileNew);
  SettleOn(145);
  ExpectTreeHoldsOnly(145, "after New");
}

// ---- the test ctest runs ----

TEST(Accessibility, AScreenReaderReadsThePanelOfEachStepAndTheRunWritesNoWarning) {
  const fs::path log = fs::path(ShellTestApp::Root()) / "on-bus.log";
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // A session bus of its own: the accessibility bus and registry start on it on demand,
  // and end with it. A client follows every change meanwhile, as a screen reader does.
  const std::string command = "dbus-run-session -- sh -c '" KORVALIS_ATSPI_TREE
                              " --listen & listener=$!; "
                              "env -u NO_AT_BRIDGE \"" +
                              std::string(self) +
                              "\" --gtest_also_run_disabled_tests --gtest_filter=AccessibilityOnBus.*; "
                              "status=$?; kill $listener; exit $status' > '" +
                              log.string() + "' 2>&1";
  // The run asks the clipboard what it holds as it opens; an earlier test may have left this
  // process owning it, so this one answers while it waits.
  const int status = RunAnsweringEvents(command);
  const std::string output = ReadFile(log);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  for (const char* warning : {"Gtk-CRITICAL", "Gtk-WARNING", "Atk-CRITICAL", "GLib-GObject-CRITICAL", "GLib-CRITICAL"})
    EXPECT_EQ(output.find(warning), std::string::npos) << output;
}

}  // namespace
