/*
 * Serves the TWAIN session's window and modal-loop needs with wx. The main window falls back to
 * the application's top window when none was given. RunModalLoop runs a nested wx event loop until
 * ExitModalLoop ends it with the session's own exit code. Any other code means the application is
 * closing.
 */
#include "scanning/wx/WxTwainHost.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

namespace scanning {

namespace {
// Exit code that marks a loop ended by ExitModalLoop rather than by the application shutting down.
constexpr int kLoopEndedBySession = 1;
}

void* WxTwainHost::MainWindow() { return m_main ? m_main : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr); }

void WxTwainHost::EnableWindow(void* window, bool enable) {
  if (window) static_cast<wxWindow*>(window)->Enable(enable);
}

void WxTwainHost::BringToTop(void* window) {
  if (window) static_cast<wxWindow*>(window)->Raise();
}

bool WxTwainHost::RunModalLoop() {
  // An exit asked for before the loop began is consumed here, and the call returns at once as if
  // the session had ended the loop.
  if (m_exitRequested) {
    m_exitRequested = false;
    return true;
  }
  wxGUIEventLoop loop;
  m_loop = &loop;
  const int code = loop.Run();
  m_loop = nullptr;
  m_exitRequested = false;
  // Anything else ended the loop: the application is closing.
  return code == kLoopEndedBySession;
}

// With no loop running, the request is remembered for the next RunModalLoop call.
void WxTwainHost::ExitModalLoop() {
  if (m_loop)
    m_loop->ScheduleExit(kLoopEndedBySession);
  else
    m_exitRequested = true;
}

bool WxTwainHost::AskRetryCancel(const char* text) {
  wxMessageDialog box(m_main, wxString::FromUTF8(text), "Korvalis", wxOK | wxCANCEL | wxICON_EXCLAMATION);
  box.SetOKCancelLabels("&Retry", wxID_CANCEL);
  return box.ShowModal() == wxID_OK;
}

}  // namespace scanning
