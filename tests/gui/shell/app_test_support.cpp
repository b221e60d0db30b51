/*
 * The shared helpers sit on top of the running test application. Frame and Doc reach its main
 * window and document, and commands travel the frame's own event path. Menu state is read only
 * after a forced update-UI pass. Child programs run asynchronously while this program's event loop
 * is pumped. ExpectPassesInOwnRun builds on that to run one test in a fresh copy of this
 * executable.
 */
#include "app_test_support.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/wx/MainFrame.h"
#include "shell_test_app.h"

CMainFrame& Frame() { return *ShellTestApp::Get().GetMainFrame(); }
CKorvalisDoc& Doc() { return ShellTestApp::Get().Document(); }

// The command id goes through ToWxId before the event is built, and the frame is set as its
// source, so handlers bound to the wx id receive it as they would from the menu bar.
void SendMenuCommand(int id) {
  wxCommandEvent event(wxEVT_MENU, platform::cmd::ToWxId(id));
  event.SetEventObject(&Frame());
  Frame().ProcessWindowEvent(event);
}

namespace {
wxMenuItem* Item(int id) {
  // Running the update-UI handlers recursively first makes enabled and checked reflect the
  // document as it is now, not as it was at the last idle pass.
  Frame().UpdateWindowUI(wxUPDATE_UI_RECURSE);
  return Frame().GetMenuBar()->FindItem(platform::cmd::ToWxId(id));
}
}  // namespace

bool MenuEnabled(int id) {
  wxMenuItem* item = Item(id);
  return item != nullptr && item->IsEnabled();
}

bool MenuChecked(int id) {
  wxMenuItem* item = Item(id);
  return item != nullptr && item->IsCheckable() && item->IsChecked();
}

void WritePatternFile(const std::string& path, float width, float height) {
  // The piece ids are counted program-wide: keep the program's own count as it was.
  const int savedNextId = g_nextPieceId;
  CKorvalisDoc doc;
  constexpr unsigned w = 40, h = 20;
  ASSERT_EQ(doc.m_work.Create(w, h, 24), 0);
  std::uint8_t* bits = doc.m_work.GetBits();
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      // This paints a black frame plus a vertical line at x = 20 across the 40 x 20 bitmap, which
      // leaves two white regions, the two pieces.
      const bool line = y == 0 || y == h - 1 || x == 0 || x == w / 2 || x == w - 1;
      // Each pixel takes three bytes, and rows are stepped by GetRowBytes rather than w * 3, so
      // any row padding is skipped.
      std::uint8_t* p = bits + y * doc.m_work.GetRowBytes() + x * 3;
      p[0] = p[1] = p[2] = line ? 0 : 255;
    }
  }
  ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
  doc.BuildPieceMap();
  doc.m_step = kStepSizeColor;
  doc.m_width = width;
  doc.m_height = height;
  EXPECT_TRUE(doc.OnSaveDocument(path));
  g_nextPieceId = savedNextId;
}

int RunAnsweringEvents(const std::string& commandLine, int ms) {
  const char* argv[] = {"/bin/sh", "-c", commandLine.c_str(), nullptr};
  bool ended = false;
  int status = -1;
  wxProcess process;
  process.Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& e) {
    status = e.GetExitCode();
    ended = true;
  });
  const long pid = wxExecute(argv, wxEXEC_ASYNC, &process);
  if (pid <= 0) return -1;
  // On timeout the shell is killed together with its children. The end event then gets up to 5 s
  // to arrive while the locals its handler writes are still alive.
  if (!PumpUntil([&] { return ended; }, ms)) {
    wxProcess::Kill(static_cast<int>(pid), wxSIGKILL, wxKILL_CHILDREN);
    PumpUntil([&] { return ended; }, 5000);
    return -1;
  }
  return status;
}

void ExpectPassesInOwnRun(const std::string& fullName) {
  char self[4096] = {};
  // readlink does not write a terminator, so the buffer starts zeroed and one byte is held back.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string log = ShellTestApp::Root() + "/own-run.log";
  const std::string command = std::string("\"") + self + "\" --gtest_also_run_disabled_tests --gtest_filter='" +
                              fullName + "' > '" + log + "' 2>&1";
  const int status = RunAnsweringEvents(command);
  std::ifstream in(log);
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << output;
  // An exit status of 0 alone would also come from a filter that matches no test, so the PASSED
  // line confirms that exactly one test ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}
