// A plain frame hosting the step window and the pattern view over a real document, with the
// services the application would give them: a router with the application's and frame's
// command tables, a profile in memory, and message boxes answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/DocNotices.h"
#include "platform/Profile.h"
#include "shell/FrameLayout.h"
#include "shell/MainWindow.h"
#include "shell/wx/StepPanel.h"
#include "shell/wx/StepWnd.h"
#include "support/FakeNotifier.h"
#include "view/wx/KorvalisView.h"

namespace steptest {

// Runs the event loop a while, or until `done` holds.
inline void Pump(const std::function<bool()>& done = {}, int rounds = 30) {
  for (int i = 0; i < rounds; ++i) {
    wxYield();
    if (done && done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A white picture with a black frame `inset` pixels in from its edges.
inline void FramedPicture(CRasterImage& img, unsigned w, unsigned h, unsigned inset) {
  img.Free();
  ASSERT_EQ(img.Create(w, h, 24), 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      const bool edge = (x == inset || x == w - 1 - inset) && y >= inset && y <= h - 1 - inset;
      const bool top = (y == inset || y == h - 1 - inset) && x >= inset && x <= w - 1 - inset;
      // A grey diagonal inside, so black and white has something to decide.
      const bool inside = x > inset && y > inset && x < w - 1 - inset && y < h - 1 - inset;
      const bool grey = inside && (x + 1000 - y) % 97 < 4;
      img.SetPixel(edge || top ? 0x000000 : (grey ? 0x707070 : 0xFFFFFF), x, y);
    }
}

class StepHost final : public shell::IMainWindow {
public:
  StepHost() {
    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.profile = &profile;
    doc.SetServices(s);
    router.SetTarget(platform::CommandRouter::Slot::Document, &doc.Commands());
    router.SetTarget(platform::CommandRouter::Slot::Frame, &frameCommands);
    router.SetTarget(platform::CommandRouter::Slot::App, &appCommands);

    frame = new wxFrame(nullptr, wxID_ANY, "Korvalis", wxPoint(0, 0));
    step = new CStepWnd(frame, {doc, notifier, profile, router, *this});
    view = new CKorvalisView(frame);
    view->SetSize(200, 0, 700, 700);
    view->SetDocument(&doc);
    router.SetTarget(platform::CommandRouter::Slot::View, &view->Commands());
    notices.SetStepWindow(step);
    notices.SetView(&view->Notices());
    frame->SetClientSize(1000, 800);
    frame->Show();
    frame->Raise();
    Pump();
    view->OnInitialUpdate();
    doc.OnNewDocument();
    Pump();
  }
  ~StepHost() override {
    notices.SetStepWindow(nullptr);
    notices.SetView(nullptr);
    frame->Destroy();
    Pump({}, 5);
  }

  // shell::IMainWindow, in place of the main window's.
  void CloseMainWindow() override {}
  void EnablePalette(bool on) override { paletteEnabled = on; }
  CKorvalisView* PatternView() const override { return view; }
  // The test's paste when it set one, else the Paste command, which a test may handle.
  void PastePicture() override {
    if (pasteDirect)
      pasteDirect();
    else
      router.Execute(platform::cmd::kEditPaste);
  }
  void LayoutColumns() override {
    ++layouts;
    const wxSize client = frame->GetClientSize();
    const shell::ColumnLayout c = shell::LayoutColumns(client.x, step->GetIdealWidth());
    step->SetSize(0, 0, c.stepWidth, client.y);
    view->SetSize(c.viewX, 0, c.viewWidth, client.y);
  }

  CStepPanelDlg* Panel() const { return step->GetPanel(); }
  int Template() const { return Panel() ? static_cast<int>(Panel()->Template()) : 0; }
  template <typename T = wxWindow>
  T* Control(int id) const {
    return Panel() ? dynamic_cast<T*>(Panel()->FindControl(id)) : nullptr;
  }

  // A real click in the middle of a window, then the loop runs until `done` holds.
  void Click(wxWindow* w, const std::function<bool()>& done = {}) {
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    Pump({}, 3);
    sim.MouseClick();
    Pump(done, 100);
  }

  // The panel as it is on the screen, saved as a PNG in $KORVALIS_SHOT_DIR (nothing when
  // that is not set).
  void Screenshot(const std::string& name) {
    const char* dir = std::getenv("KORVALIS_SHOT_DIR");
    if (!dir || !Panel()) return;
    Pump({}, 10);
    wxClientDC screen(frame);
    const wxSize size = frame->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC memory(bitmap);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    bitmap.SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
  }

  fakes::FakeNotifier notifier;
  platform::WindowNotices notices;
  platform::MemoryProfile profile;
  platform::CommandRouter router;
  platform::CommandTarget appCommands;
  platform::CommandTarget frameCommands;
  CKorvalisDoc doc;
  std::function<void()> pasteDirect;
  wxFrame* frame = nullptr;
  CStepWnd* step = nullptr;
  CKorvalisView* view = nullptr;
  bool paletteEnabled = false;
  int layouts = 0;
};

}  // namespace steptest
