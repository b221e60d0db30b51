// The program itself, timed. With no argument it prints the monotonic clock once the main
// window is shown and idle, then ends. With "open <picture>" it then runs File Open (the
// dialog answered with the picture) and prints the clock before the command and at the
// view's first paint after it. Beside the clock it prints the resident memory (KiB) once
// idle, and the peak resident memory from then to the paint, so the driver sees what the
// Open added at its worst.
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/CommandIds.h"
#include "platform/memory_tuning.h"
#include "shell/StartUp.h"
#include "shell/wx/KorvalisApp.h"
#include "shell/wx/MainFrame.h"
#include "view/wx/KorvalisView.h"

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A "Vm...:" line of /proc/self/status, in KiB; 0 when it cannot be read.
long StatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return 0;
}

// The resident memory now, after starting the peak afresh from here (the start-up's own
// peak, already gone, is no part of the Open's).
long ResidentKibFromHere() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKib("VmRSS");
}

// The peak resident memory since ResidentKibFromHere; where the peak cannot be started
// afresh, the process's peak.
long PeakResidentKib() {
  const long peak = StatusKib("VmHWM");
  if (peak > 0) return peak;
  rusage usage{};
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

class AnsweringDialogs final : public platform::IFileDialogs {
public:
  std::optional<std::string> answer;
  std::optional<std::string> Run(const platform::FileDialogRequest&) override { return answer; }
};

class BenchApp : public CKorvalisApp {
public:
  std::string picture;

  bool OnInit() override {
    if (!CKorvalisApp::OnInit()) return false;
    Bind(wxEVT_IDLE, &BenchApp::OnFirstIdle, this);
    return true;
  }

protected:
  shell::AppServices MakeServices() override {
    shell::AppServices s = CKorvalisApp::MakeServices();
    auto dialogs = std::make_unique<AnsweringDialogs>();
    m_dialogs = dialogs.get();
    s.fileDialogs = std::move(dialogs);
    return s;
  }
  std::vector<std::string> Arguments() const override { return {"korvalis"}; }

private:
  void OnFirstIdle(wxIdleEvent&) {
    if (m_stage != 0) return;
    m_stage = 1;
    std::printf("idle %lld\n", NowNs());
    std::printf("rss_idle %ld\n", ResidentKibFromHere());
    std::fflush(stdout);
    if (picture.empty()) {
      GetMainFrame()->Destroy();
      return;
    }
    CallAfter([this] { OpenPicture(); });
  }

  void OpenPicture() {
    CKorvalisView* view = GetMainFrame()->GetPatternView();
    view->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      e.Skip();
      if (m_stage != 2) return;
      m_stage = 3;
      CallAfter([this] {
        std::printf("painted %lld\n", NowNs());
        std::printf("rss_painted %ld\n", PeakResidentKib());
        std::fflush(stdout);
        GetMainFrame()->Destroy();
      });
    });
    m_dialogs->answer = picture;
    m_stage = 2;
    std::printf("open %lld\n", NowNs());
    std::fflush(stdout);
    wxCommandEvent event(wxEVT_MENU, platform::cmd::ToWxId(platform::cmd::kFileOpen));
    GetMainFrame()->ProcessWindowEvent(event);
    view->Update();  // the paint the user would see next
  }

  AnsweringDialogs* m_dialogs = nullptr;
  int m_stage = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // As the program's own main: the allocator is tuned before anything is allocated.
  TuneAllocatorForLargeImages();
  shell::SkipOpenGlAtStartUp();
  auto* app = new BenchApp;
  if (argc >= 3 && std::string(argv[1]) == "open") app->picture = argv[2];
  wxApp::SetInstance(app);
  int one = 1;
  char* args[] = {argv[0], nullptr};
  return wxEntry(one, args);
}
