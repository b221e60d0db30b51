#include "shell_test_app.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "app_test_support.h"
#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "shell/RecentFiles.h"
#include "shell/wx/MainFrame.h"
#include "support/gui_app.h"

namespace fs = std::filesystem;

namespace {

std::string g_root;

void WriteScript(const std::string& path, const std::string& logName) {
  std::ofstream(path) << "#!/bin/sh\necho \"$@\" >> \"" << g_root << "/" << logName << "\"\nexit 0\n";
  fs::permissions(path, fs::perms::owner_all);
}

// Seals the process off from the real home before wx or the program read anything.
void SealEnvironment() {
  char tmpl[] = "/tmp/korvalis-shell-XXXXXX";
  g_root = ::mkdtemp(tmpl);
  const std::string home = g_root + "/home";
  fs::create_directories(home + "/.config");
  fs::create_directories(home + "/Documents");
  fs::create_directories(home + "/Desktop");
  fs::create_directories(g_root + "/bin");
  fs::create_directories(g_root + "/etc");
  fs::create_directories(g_root + "/sane");
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  WriteScript(g_root + "/bin/xdg-open", "xdg-open.log");
  WriteScript(g_root + "/bin/xdg-email", "xdg-email.log");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (g_root + "/etc").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", g_root.c_str(), 1);
  ::setenv("TMPDIR", g_root.c_str(), 1);
  if (!std::getenv("SANE_CONFIG_DIR")) ::setenv("SANE_CONFIG_DIR", (g_root + "/sane").c_str(), 1);
  ::setenv("KORVALIS_PROGRAM_FOLDER", KORVALIS_BINARY_DIR "/bin", 1);
  // The program takes its paper from the environment at start-up: the tests print on the C
  // locale's paper (A4) unless a test makes another, whatever the machine's locale.
  ::unsetenv("LC_ALL");
  ::setenv("LC_PAPER", "C", 1);
  const char* path = std::getenv("PATH");
  ::setenv("PATH", (g_root + "/bin:" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_root, ec);
  });
}

// The window tests share one program and run in any order (--gtest_shuffle): each starts
// from the program as it starts, whatever the one before it left.
class StartStateListener final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { ShellTestApp::Get().BackToStartState(); }
};

}  // namespace

wxApp* MakeGuiTestApp() {
  SealEnvironment();
  testing::UnitTest::GetInstance()->listeners().Append(new StartStateListener);
  return new ShellTestApp;
}

void ShellTestApp::BackToStartState() {
  // Nothing of this process stays on the clipboard: a program started by a test asks the
  // clipboard's owner what it holds, and this one, waiting for that program, cannot answer.
  if (wxTheClipboard->Open()) {
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
  }
  std::error_code ec;
  fs::remove(g_root + "/xdg-open.log", ec);
  fs::remove(g_root + "/xdg-email.log", ec);
  g_firstSave = true;  // no file dialog of this run has been confirmed yet
  if (!GetMainFrame()) return;
  // A new, unchanged pattern at the first step, asking nothing.
  Document().SetModifiedFlag(false);
  SendMenuCommand(platform::cmd::kFileNew);
  // The menu settings as a first start has them: lines printed black with page numbers,
  // scanning through the source manager, automatically.
  namespace cmd = platform::cmd;
  for (const auto& [id, on] : {std::pair{cmd::kPrintLinesRed, false}, std::pair{cmd::kPrintPageNumbers, true},
                               std::pair{cmd::kScanAutomatically, true}, std::pair{cmd::kScanMethodTwain, true}})
    if (MenuChecked(id) != on) SendMenuCommand(id);
  shell::RecentFiles& recent = Context().recentFiles;
  while (!recent.Empty()) recent.Remove(0);
  ProcessPendingEvents();
  wxYield();
  if (notifier) notifier->Reset();
  if (dialogs) {
    dialogs->requests.clear();
    dialogs->answers.clear();
  }
}

ShellTestApp& ShellTestApp::Get() { return static_cast<ShellTestApp&>(*wxTheApp); }

const std::string& ShellTestApp::Root() { return g_root; }

std::vector<std::string> ShellTestApp::XdgOpenCalls() {
  std::vector<std::string> lines;
  std::ifstream in(g_root + "/xdg-open.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

shell::AppServices ShellTestApp::MakeServices() {
  shell::AppServices s = shell::MakeDesktopServices();
  auto dialogsFake = std::make_unique<fakes::FakeFileDialogs>();
  dialogs = dialogsFake.get();
  s.fileDialogs = std::move(dialogsFake);
  auto notifierFake = std::make_unique<fakes::FakeNotifier>();
  notifier = notifierFake.get();
  s.notifier = std::move(notifierFake);
  return s;
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->ProcessPendingEvents();
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
