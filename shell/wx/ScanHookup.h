// The scanning commands on the main window: the TWAIN session with its wx host and the
// scanner's windows, the progress box of the helper program's wait, and Scan and Select
// Scanner on the window's command table. Made once the window exists; the window keeps it
// for its lifetime and brings the session down to state 1 before its children go.
#pragma once

#include <wx/progdlg.h>

#include <memory>

#include "scanning/DsmLoader.h"
#include "scanning/wx/ScannerUi.h"
#include "scanning/wx/WxTwainHost.h"
#include "shell/ScanCommands.h"
#include "shell/ScanSession.h"
#include "shell/wx/MainFrame.h"

class wxThreadEvent;

namespace platform {
class IProfile;
}

namespace shell {

// The helper's wait on wx: an application-modal progress box ("Scanning...", pulsing, with
// Cancel). Input to every other window is refused while it is up; events keep flowing.
class WxScanActions final : public IScanActions {
public:
  explicit WxScanActions(wxWindow* parent) : m_parent(parent) {}
  ~WxScanActions() override;
  void Begin() override;
  bool KeepWaiting() override;
  void End() override;
  wxProgressDialog* Dialog() const { return m_dialog.get(); }

private:
  wxWindow* m_parent;
  std::unique_ptr<wxProgressDialog> m_dialog;
};

class ScanHookup final : public FramePart {
public:
  // The profile gives the unit the scanner's dialog shows sizes in.
  ScanHookup(CMainFrame& frame, const ScanCommands::Services& services, platform::IProfile& profile);
  ~ScanHookup() override;
  ScanHookup(const ScanHookup&) = delete;
  ScanHookup& operator=(const ScanHookup&) = delete;

  ScanCommands& Commands() { return m_commands; }
  ScanSession& Session() { return m_session; }
  scanning::ScannerUi& Ui() { return m_ui; }
  WxScanActions& Wait() { return m_wait; }

private:
  // The source manager's wake: the frame's message filter.
  void OnWake(wxThreadEvent& event);
  // The source dialog shows sizes in the program's unit.
  void SyncUnit();
  void Shutdown();

  CMainFrame& m_frame;
  platform::IProfile& m_profile;
  ScanCommands::Services m_services;
  scanning::DlopenDsmLoader m_loader;
  scanning::TwainProcess m_process;
  scanning::WxTwainHost m_host;
  scanning::ScannerUi m_ui;
  ScanSession m_session;
  WxScanActions m_wait;
  ScanCommands m_commands;
};

}  // namespace shell
