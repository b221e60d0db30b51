// The wx side of scanning under a real display: a frame that turns the manager's wakes into
// the session's filter calls, the progress window, and the scanner dialogs answered by the
// test harness, all against the built manager library and SANE's test backend.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/testing.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "imaging/raster_image.h"
#include "scanning/wx/ScannerDialogs.h"
#include "scanning/wx/ScannerUi.h"
#include "scanning/wx/WxTwainHost.h"
#include "scanning/DibImage.h"
#include "scanning/TwainSession.h"
#include "unit/scanning/sane_env.h"

// The scanner dialogs answered by id, as message boxes are.
template <>
class wxExpectModal<scanning::ScanSettingsDialog> : public wxExpectDismissableModal<scanning::ScanSettingsDialog> {
public:
  // Lets wxTEST_DIALOG name a scanner dialog with a plain button id, closing it as if that button
  // were pressed.
  explicit wxExpectModal(int id) : wxExpectDismissableModal<scanning::ScanSettingsDialog>(id) {}
};
template <>
class wxExpectModal<scanning::SelectSourceDialog> : public wxExpectDismissableModal<scanning::SelectSourceDialog> {
public:
  explicit wxExpectModal(int id) : wxExpectDismissableModal<scanning::SelectSourceDialog>(id) {}
};

namespace {

// The manager library built with the tests, loaded by DlopenDsmLoader.
const std::string kManager = std::string(KORVALIS_BINARY_DIR) + "/bin/" + scanning::kDsmLibraryName;

class ScanSession : public CTwainSession {
public:
  using CTwainSession::CTwainSession;
  CRasterImage picture;
  int images = 0;

protected:
  // Asks for 300 dpi RGB over 8.75 x 12 inches. That would be 2625 pixels wide, yet the tests
  // expect 2362 x 2362 because the area is clamped to the bed.
  bool NegotiateCapabilities() override {
    SetUnits(TWUN_INCHES);
    SetXResolution(300.0);
    SetPixelType(TWPT_RGB);
    SetImageLayout(0.0, 0.0, 8.75, 12.0);
    return true;
  }
  // Counts an image only when decoding returns 0, frees the handle with std::free, and closes the
  // source, which ends the acquisition after one image.
  void OnImage(TW_HANDLE handle) override {
    if (scanning::ImageFromDibHandle(handle, picture) == 0) ++images;
    std::free(handle);
    CloseSource();
  }
};

// A frame carrying a session, as the main frame will.
struct Rig {
  // Members initialise in declaration order, so the frame exists before ui and host, and the
  // loader and process exist before the session that uses them.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Scanning");
  scanning::ScannerUi ui{frame};
  scanning::WxTwainHost host{frame};
  scanning::DlopenDsmLoader loader{kManager};
  scanning::TwainProcess process{loader};
  ScanSession session{process, &host};
  bool progressSeen = false;

  Rig() {
    frame->Show();
    session.SetUiHooks(ui.Hooks());
    session.SetDefaultParent(frame);
    // Turns each manager wake into a KV_MSG_SOURCE_WAKE message for the session's FilterMessage,
    // as a main frame's event loop would.
    frame->Bind(scanning::EVT_SCANNER_WAKE, [this](wxThreadEvent&) {
      progressSeen |= ui.ProgressShown();
      TW_KVMSG msg{KV_MSG_SOURCE_WAKE};
      session.FilterMessage(&msg);
    });
    // Cancel defers CloseSource through CallAfter, so it runs from the event loop rather than
    // inside the button handler.
    ui.SetCancelAction([this] { frame->CallAfter([this] { session.CloseSource(); }); });
  }
  ~Rig() {
    // Drops the session to state 1 before the frame goes away. Processing pending events then lets
    // the destroyed frame be deleted.
    session.DropToState(1);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  // Pumps events until done() holds or 30 seconds pass, whichever comes first.
  void PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) {
      wxTheApp->ProcessPendingEvents();
      wxYield();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST(ScannerUi, AutomaticScanArrivesThroughTheFrame) {
  SaneTestEnv env;
  Rig rig;
  rig.session.SetShowUI(0);
  ASSERT_TRUE(rig.session.BeginAcquire());
  // With the UI hidden, BeginAcquire returns at state 5 with the progress window up, and the image
  // arrives later through wake events.
  EXPECT_EQ(rig.session.GetState(), 5);
  EXPECT_TRUE(rig.ui.ProgressShown());
  rig.PumpUntil([&] { return rig.session.images > 0; });
  ASSERT_EQ(rig.session.images, 1);
  EXPECT_EQ(rig.session.picture.m_width, 2362u);
  EXPECT_EQ(rig.session.picture.m_height, 2362u);
  // The grid: 10 mm squares (118 pixels) alternating black and white.
  const std::uint32_t a = rig.session.picture.GetPixel24(50, 50), b = rig.session.picture.GetPixel24(170, 50);
  EXPECT_TRUE((a == 0 && b == 0xFFFFFFu) || (a == 0xFFFFFFu && b == 0)) << std::hex << a << " " << b;
  // Closing the source after the image brings the session back to state 3 and hides the progress
  // window.
  EXPECT_EQ(rig.session.GetState(), 3);
  EXPECT_FALSE(rig.ui.ProgressShown());
}

TEST(ScannerUi, ScanWithTheSourceDialogRunsTheModalLoop) {
  SaneTestEnv env;
  Rig rig;
  rig.session.SetShowUI(1);
  ASSERT_TRUE(rig.session.IsAvailable());
  bool ok = false;
  // Acquire runs the settings dialog modally, and the harness answers it with OK.
  wxTEST_DIALOG(ok = rig.session.Acquire(), wxExpectModal<scanning::ScanSettingsDialog>(wxID_OK));
  EXPECT_TRUE(ok);
  ASSERT_EQ(rig.session.images, 1);
  // The dialog starts from the negotiated area, clamped to the bed, in colour.
  EXPECT_EQ(rig.session.picture.m_width, 2362u);
  EXPECT_EQ(rig.session.picture.m_height, 2362u);
  EXPECT_EQ(rig.session.picture.m_bits, 24);
  const std::uint32_t a = rig.session.picture.GetPixel24(50, 50), b = rig.session.picture.GetPixel24(170, 50);
  EXPECT_TRUE((a == 0 && b == 0xFFFFFFu) || (a == 0xFFFFFFu && b == 0)) << std::hex << a << " " << b;
  // The frame is enabled again once the modal dialog is over.
  EXPECT_TRUE(rig.frame->IsEnabled());
  EXPECT_EQ(rig.session.GetState(), 2);
}

TEST(ScannerUi, CancelInTheSourceDialogBringsNothing) {
  SaneTestEnv env;
  Rig rig;
  rig.session.SetShowUI(1);
  ASSERT_TRUE(rig.session.IsAvailable());
  // Cancelling the settings dialog brings no image and leaves the session at state 2.
  wxTEST_DIALOG(rig.session.Acquire(), wxExpectModal<scanning::ScanSettingsDialog>(wxID_CANCEL));
  EXPECT_EQ(rig.session.images, 0);
  EXPECT_TRUE(rig.frame->IsEnabled());
  EXPECT_EQ(rig.session.GetState(), 2);
}

TEST(ScannerUi, SelectSourceKeepsTheCurrentChoiceOnOk) {
  SaneTestEnv env;
  Rig rig;
  bool picked = false;
  // SelectSource returns true for OK and false for Cancel, and the session stays at state 1.
  wxTEST_DIALOG(picked = rig.session.SelectSource(), wxExpectModal<scanning::SelectSourceDialog>(wxID_OK));
  EXPECT_TRUE(picked);
  wxTEST_DIALOG(picked = rig.session.SelectSource(), wxExpectModal<scanning::SelectSourceDialog>(wxID_CANCEL));
  EXPECT_FALSE(picked);
  EXPECT_EQ(rig.session.GetState(), 1);
}

TEST(ScannerUi, ProgressCancelClosesTheSource) {
  // Backend options that slow and limit reads, so the scan is still running when Cancel is
  // pressed.
  SaneTestEnv env(std::map<std::string, std::string>{
      {"read-delay", "true"}, {"read-delay-duration", "200000"}, {"read-limit", "true"}, {"read-limit-size", "64"}});
  Rig rig;
  rig.session.SetShowUI(0);
  ASSERT_TRUE(rig.session.BeginAcquire());
  ASSERT_TRUE(rig.ui.ProgressShown());
  // What the progress window's Cancel button does.
  wxWindow* cancel = wxWindow::FindWindowById(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
  click.SetEventObject(cancel);
  // Sends the click straight to the button's handler, as pressing the progress window's Cancel
  // would.
  cancel->GetEventHandler()->ProcessEvent(click);
  // Waits until the session has left states 4 and above, then expects state 3 with no image.
  rig.PumpUntil([&] { return rig.session.GetState() < 4; });
  EXPECT_EQ(rig.session.GetState(), 3);
  EXPECT_EQ(rig.session.images, 0);
  EXPECT_FALSE(rig.ui.ProgressShown());
}

}  // namespace
