/*
 * Connects the scanner manager's user-interface hooks to wx. The constructor fills a KV_DSMHOOKS
 * table with static trampolines whose Context is this ScannerUi. Each trampoline casts the context
 * back and forwards to a member function, using the frame whenever the manager passes no window.
 * Wake only queues an EVT_SCANNER_WAKE event to the frame, and the busy hook keeps a count of
 * cursors begun. Progress creates its window on first use and destroys it when a percentage above
 * 100 arrives. The destructor also closes the window and ends any cursors left on.
 */
#include "scanning/wx/ScannerUi.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "scanning/wx/ScannerDialogs.h"

namespace scanning {

wxDEFINE_EVENT(EVT_SCANNER_WAKE, wxThreadEvent);

ScannerUi::ScannerUi(wxWindow* frame) : m_frame(frame) {
  // Size records the table's byte size. Context is this object, which every trampoline casts back.
  m_hooks.Size = sizeof m_hooks;
  m_hooks.Context = this;
  m_hooks.Wake = &ScannerUi::OnWake;
  m_hooks.Busy = &ScannerUi::OnBusy;
  m_hooks.PickSource = &ScannerUi::OnPick;
  m_hooks.SourceDialog = &ScannerUi::OnSourceDialog;
  m_hooks.Progress = &ScannerUi::OnProgress;
  m_hooks.Message = &ScannerUi::OnMessage;
}

// Ends as many busy cursors as were begun and not ended, so wx's busy-cursor nesting is left
// balanced.
ScannerUi::~ScannerUi() {
  CloseProgress();
  while (m_busy > 0) {
    wxEndBusyCursor();
    --m_busy;
  }
}

void ScannerUi::SetUnit(const wxString& name, double inchesPerUnit) {
  m_unitName = name;
  m_inchesPerUnit = inchesPerUnit > 0 ? inchesPerUnit : 1.0;
}

// ---------------------------------------------------------------- the hooks

void ScannerUi::OnWake(void* ctx) {
  // Any thread: wxQueueEvent is the thread-safe way in.
  auto* ui = static_cast<ScannerUi*>(ctx);
  wxQueueEvent(ui->m_frame, new wxThreadEvent(EVT_SCANNER_WAKE));
}

void ScannerUi::OnBusy(void* ctx, TW_BOOL on) {
  auto* ui = static_cast<ScannerUi*>(ctx);
  if (on) {
    wxBeginBusyCursor();
    ++ui->m_busy;
  } else if (ui->m_busy > 0) {
    wxEndBusyCursor();
    --ui->m_busy;
  }
}

int ScannerUi::OnPick(void* ctx, TW_MEMREF window, const TW_IDENTITY* list, int count, int current) {
  auto* ui = static_cast<ScannerUi*>(ctx);
  return ui->PickSource(window ? static_cast<wxWindow*>(window) : ui->m_frame, list, count, current);
}

TW_BOOL ScannerUi::OnSourceDialog(void* ctx, TW_MEMREF window, const TW_IDENTITY* source, KV_SCANSETTINGS* inout,
                                  const KV_SCANLIMITS* limits) {
  auto* ui = static_cast<ScannerUi*>(ctx);
  // Missing arguments answer FALSE, the same as the user not pressing Scan.
  if (!source || !inout || !limits) return 0;
  return ui->SourceDialog(window ? static_cast<wxWindow*>(window) : ui->m_frame, *source, *inout, *limits) ? 1 : 0;
}

void ScannerUi::OnProgress(void* ctx, TW_MEMREF window, int percent) {
  auto* ui = static_cast<ScannerUi*>(ctx);
  ui->Progress(window ? static_cast<wxWindow*>(window) : ui->m_frame, percent);
}

void ScannerUi::OnMessage(void* ctx, TW_MEMREF window, const char* text) {
  auto* ui = static_cast<ScannerUi*>(ctx);
  ui->Message(window ? static_cast<wxWindow*>(window) : ui->m_frame, text);
}

// ---------------------------------------------------------------- the work

int ScannerUi::PickSource(wxWindow* parent, const TW_IDENTITY* list, int count, int current) {
  SelectSourceDialog dialog(parent, list, count, current);
  // A cancelled picker returns -1, the same as having no selection.
  if (dialog.ShowModal() != wxID_OK) return -1;
  return dialog.Choice();
}

bool ScannerUi::SourceDialog(wxWindow* parent, const TW_IDENTITY& source, KV_SCANSETTINGS& settings,
                             const KV_SCANLIMITS& limits) {
  ScanSettingsDialog dialog(parent, source, settings, limits, m_unitName, m_inchesPerUnit);
  if (dialog.ShowModal() != wxID_OK) return false;
  dialog.Apply(settings);
  return true;
}

void ScannerUi::Progress(wxWindow* parent, int percent) {
  // 101 means done: the window goes away, and a later call builds a fresh one.
  if (percent > 100) {
    CloseProgress();
    return;
  }
  if (!m_progress) {
    // Modeless, so it stays usable while the frame is disabled by a modal scan.
    m_progress = new wxDialog(parent, wxID_ANY, "Korvalis", wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(m_progress, wxID_ANY, "Scanning..."), 0, wxALL, 12);
    m_gauge = new wxGauge(m_progress, wxID_ANY, 100, wxDefaultPosition, wxSize(260, -1));
    top->Add(m_gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    auto* cancel = new wxButton(m_progress, wxID_CANCEL);
    top->Add(cancel, 0, wxALIGN_RIGHT | wxALL, 12);
    // The button only runs the registered action. The window stays up until a done report or the
    // destructor closes it.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      if (m_cancel) m_cancel();
    });
    m_progress->SetSizerAndFit(top);
    m_progress->CentreOnParent();
    m_progress->Show();
  }
  // A negative percentage means the total is unknown, so the gauge pulses instead of showing a
  // value.
  if (percent < 0)
    m_gauge->Pulse();
  else
    m_gauge->SetValue(percent);
}

void ScannerUi::CloseProgress() {
  if (!m_progress) return;
  // Destroy lets wx delete the dialog safely. Both pointers are cleared so the next Progress call
  // creates a new window.
  m_progress->Destroy();
  m_progress = nullptr;
  m_gauge = nullptr;
}

void ScannerUi::Message(wxWindow* parent, const char* text) {
  // A null text shows an empty message box.
  wxMessageBox(wxString::FromUTF8(text ? text : ""), "Korvalis", wxOK | wxICON_EXCLAMATION, parent);
}

}  // namespace scanning
