// A bare wx program: an empty frame, shown; it prints the monotonic clock once the frame is
// shown and the event loop first goes idle, then ends. The yardstick for start-up.
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdio>

namespace bench {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class BareApp : public wxApp {
public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare");
    frame->Show();
    Bind(wxEVT_IDLE, [this, frame](wxIdleEvent&) {
      if (m_done) return;
      m_done = true;
      std::printf("idle %lld\n", NowNs());
      std::fflush(stdout);
      frame->Destroy();
    });
    return true;
  }

private:
  bool m_done = false;
};

}  // namespace bench

wxIMPLEMENT_APP(bench::BareApp);
