#include "shell/wx/ScanHookup.h"

#include <wx/progdlg.h>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "platform/Profile.h"
#include "shell/Texts.h"
#include "shell/wx/MainFrame.h"

namespace shell {

namespace {

// The TWAIN state in which nothing is loaded.
constexpr int kStateUnloaded = 1;
// What the manager's progress hook is told to take its window down.
constexpr int kProgressDone = 101;

}  // namespace

// ---------------------------------------------------------------- the helper's wait

WxScanActions::~WxScanActions() = default;

void WxScanActions::Begin() {
  m_dialog = std::make_unique<wxProgressDialog>(texts::kAppName, texts::kScanning, 100, m_parent,
                                                wxPD_APP_MODAL | wxPD_CAN_ABORT);
  m_dialog->SetName("ScanProgress");
  m_dialog->Pulse();
}

bool WxScanActions::KeepWaiting() {
  // Pulse lets the event loop run (repaints, the Cancel button) and says whether Cancel
  // was pressed.
  return m_dialog && m_dialog->Pulse();
}

void WxScanActions::End() { m_dialog.reset(); }

// ---------------------------------------------------------------- the hookup

ScanHookup::ScanHookup(CMainFrame& frame, const ScanCommands::Services& services, platform::IProfile& profile)
    : m_frame(frame),
      m_profile(profile),
      m_services(services),
      m_loader(g_programFolder + scanning::kDsmLibraryName),
      m_process(m_loader),
      m_host(&frame),
      m_ui(&frame),
      m_session(m_process, &m_host),
      m_wait(&frame),
      m_commands(m_services, m_session, m_wait) {
  m_session.SetUiHooks(m_ui.Hooks());
  m_session.SetDefaultParent(&frame);
  m_session.SetImageReceiver([this](TW_HANDLE handle) { m_commands.OnImage(handle); });
  // The progress window's Cancel closes the source once the hook that showed it returned.
  m_ui.SetCancelAction([this] { m_frame.CallAfter([this] { m_session.CloseSource(); }); });
  m_commands.beforeAcquire = [this] { SyncUnit(); };
  m_frame.Bind(scanning::EVT_SCANNER_WAKE, &ScanHookup::OnWake, this);
  m_frame.AddClosingHook([this] { Shutdown(); });
}

ScanHookup::~ScanHookup() {
  Shutdown();
  m_frame.Unbind(scanning::EVT_SCANNER_WAKE, &ScanHookup::OnWake, this);
}

void ScanHookup::OnWake(wxThreadEvent&) {
  // A wake that finds no enabled source (it came after the source closed) is dropped.
  TW_KVMSG message{KV_MSG_SOURCE_WAKE};
  m_session.FilterMessage(&message);
}

void ScanHookup::SyncUnit() {
  const int units = CheckedUnits(m_profile.GetInt("", kProfileUnit, kUnitsInches));
  m_ui.SetUnit(units == kUnitsCentimetres ? "cm" : "in", g_inchesPerUnit[units]);
}

void ScanHookup::Shutdown() {
  // Disables and closes any source (its scan thread stopped), closes and unloads the manager;
  // the manager's windows go with it.
  m_session.DropToState(kStateUnloaded);
  m_ui.Progress(&m_frame, kProgressDone);
  m_wait.End();
}

}  // namespace shell
