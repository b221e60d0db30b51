// The whole path: the session loads the built source manager library and acquires one
// page from SANE's test backend, without and with the source's own dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "imaging/raster_image.h"
#include "scanning/DibImage.h"
#include "scanning/TwainSession.h"
#include "unit/scanning/sane_env.h"

namespace {

using namespace std::chrono_literals;

const std::string kManager = std::string(KORVALIS_BINARY_DIR) + "/bin/" + scanning::kDsmLibraryName;

// The application side: wakes counted on a condition variable, the dialog answered.
struct Ui {
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  int dialogs = 0;
  KV_DSMHOOKS hooks{};

  Ui() {
    hooks.Size = sizeof hooks;
    hooks.Context = this;
    hooks.Wake = [](void* c) {
      auto* ui = static_cast<Ui*>(c);
      std::lock_guard<std::mutex> l(ui->m);
      ++ui->wakes;
      ui->cv.notify_all();
    };
    hooks.SourceDialog = [](void* c, TW_MEMREF, const TW_IDENTITY*, KV_SCANSETTINGS*, const KV_SCANLIMITS*) -> TW_BOOL {
      ++static_cast<Ui*>(c)->dialogs;
      return 1;
    };
  }
  // Waits for the next wake beyond `seen`.
  bool Next(int& seen) {
    std::unique_lock<std::mutex> l(m);
    if (!cv.wait_for(l, 30s, [&] { return wakes > seen; })) return false;
    ++seen;
    return true;
  }
};

class Host : public scanning::ITwainHost {
public:
  explicit Host(Ui& ui) : m_ui(ui) {}
  CTwainSession* session = nullptr;
  int window = 0;
  void* MainWindow() override { return &window; }
  void EnableWindow(void*, bool) override {}
  void BringToTop(void*) override {}
  // A nested loop that offers each wake to the session's filter, as the frame does.
  bool RunModalLoop() override {
    m_exit = false;
    int seen = m_seen;
    while (!m_exit) {
      if (!m_ui.Next(seen)) return false;
      TW_KVMSG msg{KV_MSG_SOURCE_WAKE};
      session->FilterMessage(&msg);
    }
    m_seen = seen;
    return true;
  }
  void ExitModalLoop() override { m_exit = true; }
  bool AskRetryCancel(const char*) override { return false; }

private:
  Ui& m_ui;
  bool m_exit = false;
  int m_seen = 0;
};

// What the main frame does with the session: the program's settings, one picture.
class ScanSession : public CTwainSession {
public:
  using CTwainSession::CTwainSession;
  CRasterImage picture;
  int images = 0;
  int conversion = -1;

protected:
  bool NegotiateCapabilities() override {
    SetUnits(TWUN_INCHES);
    SetXResolution(300.0);
    SetPixelType(TWPT_RGB);
    SetImageLayout(0.0, 0.0, 8.75, 12.0);
    return true;
  }
  void OnImage(TW_HANDLE handle) override {
    ++images;
    conversion = scanning::ImageFromDibHandle(handle, picture);
    std::free(handle);
    CloseSource();
  }
};

TEST(SessionWithManager, AcquiresOnePageWithoutTheSourceDialog) {
  SaneTestEnv env;
  Ui ui;
  Host host(ui);
  scanning::DlopenDsmLoader loader(kManager);
  scanning::TwainProcess process(loader);
  ScanSession session(process, &host);
  host.session = &session;
  session.SetUiHooks(&ui.hooks);
  ASSERT_TRUE(session.IsAvailable());
  session.SetShowUI(0);
  ASSERT_TRUE(session.BeginAcquire());
  EXPECT_EQ(session.GetState(), 5);
  int seen = 0;
  while (session.GetState() >= 5 && ui.Next(seen)) {
    TW_KVMSG msg{KV_MSG_SOURCE_WAKE};
    session.FilterMessage(&msg);
  }
  EXPECT_EQ(session.images, 1);
  ASSERT_EQ(session.conversion, 0);
  EXPECT_EQ(session.picture.m_width, 2362u);
  EXPECT_EQ(session.picture.m_height, 2362u);
  EXPECT_EQ(session.GetState(), 3);
  EXPECT_EQ(ui.dialogs, 0);
  // A late wake after the close is not the source's any more.
  TW_KVMSG msg{KV_MSG_SOURCE_WAKE};
  EXPECT_FALSE(session.FilterMessage(&msg));
  EXPECT_TRUE(session.DropToState(1));
}

TEST(SessionWithManager, AcquiresOnePageThroughTheModalLoopWithTheDialog) {
  SaneTestEnv env;
  Ui ui;
  Host host(ui);
  scanning::DlopenDsmLoader loader(kManager);
  scanning::TwainProcess process(loader);
  ScanSession session(process, &host);
  host.session = &session;
  session.SetUiHooks(&ui.hooks);
  session.SetShowUI(1);
  ASSERT_TRUE(session.IsAvailable());
  EXPECT_TRUE(session.Acquire());
  EXPECT_EQ(ui.dialogs, 1);
  EXPECT_EQ(session.images, 1);
  EXPECT_EQ(session.conversion, 0);
  EXPECT_EQ(session.picture.m_width, 2362u);
  EXPECT_EQ(session.GetState(), 2);  // back where it started
  // Select Source with no picker registered takes the default without asking.
  EXPECT_TRUE(session.SelectSource());
  EXPECT_EQ(session.GetState(), 2);
}

TEST(SessionWithManager, MissingManagerIsUnavailableForGood) {
  scanning::DlopenDsmLoader loader("/nonexistent/libkvdsm.so");
  scanning::TwainProcess process(loader);
  ScanSession session(process);
  EXPECT_FALSE(session.IsAvailable());
  EXPECT_FALSE(session.BeginAcquire());
  EXPECT_EQ(session.GetState(), 1);
  scanning::DlopenDsmLoader relative("libkvdsm.so");  // never a search-path load
  EXPECT_FALSE(relative.Exists());
  EXPECT_EQ(relative.Open(), nullptr);
}

}  // namespace
