// Helpers of the palette and Color Chooser window tests: event pumping, screen grabs, a
// colour dialog answered from a script, a Color Chooser expectation that acts on the
// dialog, and a plain frame holding a palette over a settings file of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/radiobut.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "document/Glass.h"
#include "platform/wx/WxProfile.h"
#include "shell/ColorChooserModel.h"
#include "shell/wx/ColorChooserDlg.h"
#include "shell/wx/GlassPaletteWnd.h"
#include "support/FakeNotifier.h"

namespace palette_test {

namespace fs = std::filesystem;

inline void Pump(int milliseconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done() && std::chrono::steady_clock::now() < end) Pump(10);
  return done();
}

// What a window shows in its client area, read back from the window itself. (Reading the
// screen's root window is no good on this X server: it gives the program's windows black
// or as they were first drawn.)
inline wxImage Grab(wxWindow* window) {
  const wxSize size = window->GetClientSize();
  wxBitmap shot(size.x, size.y, 24);
  {
    wxMemoryDC mem(shot);
    wxClientDC source(window);
    mem.Blit(0, 0, size.x, size.y, &source, 0, 0);
  }
  return shot.ConvertToImage();
}

inline kit::ColorRef PixelAt(const wxImage& image, int x, int y) {
  return kit::MakeColorRef(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Saves what a window shows as <folder>/<name>.png when KORVALIS_SCREENSHOTS names a folder.
inline void Screenshot(const std::string& name, wxWindow* window) {
  const char* folder = std::getenv("KORVALIS_SCREENSHOTS");
  if (!folder || !*folder) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!Grab(window).SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG)) {
    ADD_FAILURE() << "screenshot " << name << " not saved";
  }
}

// The colour dialog, answered from a script; records the colours it was opened on.
class ScriptedPicker final : public shell::IColorPicker {
public:
  std::deque<std::optional<kit::ColorRef>> answers;
  std::vector<kit::ColorRef> asked;
  std::optional<kit::ColorRef> PickColor(kit::ColorRef initial, shell::CustomColors&) override {
    asked.push_back(initial);
    if (answers.empty()) return std::nullopt;
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Answers a Color Chooser shown through ShowModal: acts on the dialog (its controls exist,
// it is not shown) and gives the button that ends it.
class ChooserAnswer : public wxExpectModalBase<CColorChooserDlg, ChooserAnswer> {
public:
  explicit ChooserAnswer(std::function<int(CColorChooserDlg&)> act) : m_act(std::move(act)) {}

protected:
  int OnInvoked(CColorChooserDlg* dialog) const override { return m_act(*dialog); }

private:
  std::function<int(CColorChooserDlg&)> m_act;
};

// Sends the event a user's action on a control sends.
inline void Choose(wxWindow* control, wxEventType type, int selection = -1) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  if (selection >= 0) event.SetInt(selection);
  control->ProcessWindowEvent(event);
}

// A settings file and a program folder for one test, and what a palette is handed.
struct PaletteEnvironment {
  fs::path dir = fs::temp_directory_path() / ("korvalis-palette-" + std::to_string(::getpid()));
  std::string savedProgramFolder = g_programFolder;
  std::unique_ptr<platform::WxProfile> profile;
  fakes::FakeNotifier notifier;
  ScriptedPicker picker;

  PaletteEnvironment() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    g_programFolder = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
    ReopenProfile();
  }
  ~PaletteEnvironment() {
    g_programFolder = savedProgramFolder;
    fs::remove_all(dir);
  }
  std::string ProfileFile() const { return (dir / "Korvalis.conf").string(); }
  // As the next run of the program reads the settings.
  void ReopenProfile() {
    profile = std::make_unique<platform::WxProfile>(ProfileFile(), (dir / "machine.conf").string());
  }
  CGlassPaletteWnd::Services Services() { return {*profile, notifier, picker}; }
};

// A plain frame whose client area is the palette column.
struct PaletteFrame {
  wxFrame* frame = nullptr;
  CGlassPaletteWnd* palette = nullptr;

  PaletteFrame(const CGlassPaletteWnd::Services& services, int screenHeight = 0) {
    CGlassPaletteWnd::SetScreenHeightForTesting(screenHeight);
    frame = new wxFrame(nullptr, wxID_ANY, "Palette", wxPoint(40, 20), wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    frame->SetClientSize(72, 712);
    palette = new CGlassPaletteWnd(frame, services);
    palette->SetSize(0, 0, 72, 712);
    CGlassPaletteWnd::SetScreenHeightForTesting(0);
    frame->Show();
    frame->Raise();
    Pump(150);
  }
  ~PaletteFrame() {
    frame->Destroy();
    Pump(30);
  }
  PaletteFrame(const PaletteFrame&) = delete;
  PaletteFrame& operator=(const PaletteFrame&) = delete;
};

}  // namespace palette_test
