// The application's side of the scanner manager's user-interface hooks, drawn with wx:
// the source picker, the source's own dialog, a progress window with Cancel, messages,
// the busy cursor, and the wake event that the frame turns into the session's filter call.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>

#include "scanning/twain.h"

class wxWindow;
class wxDialog;
class wxGauge;

namespace scanning {

// Posted to the frame for every wake of the scanner manager (from any thread).
wxDECLARE_EVENT(EVT_SCANNER_WAKE, wxThreadEvent);

class ScannerUi {
public:
  // `frame` receives EVT_SCANNER_WAKE; it must outlive every enabled source.
  explicit ScannerUi(wxWindow* frame);
  ~ScannerUi();
  ScannerUi(const ScannerUi&) = delete;
  ScannerUi& operator=(const ScannerUi&) = delete;

  const KV_DSMHOOKS* Hooks() const { return &m_hooks; }
  // What the progress window's Cancel does (the frame closes the source, later).
  void SetCancelAction(std::function<void()> cancel) { m_cancel = std::move(cancel); }
  // The unit the source dialog shows sizes in: its name and inches per unit.
  void SetUnit(const wxString& name, double inchesPerUnit);

  // The hooks' work, callable directly.
  int PickSource(wxWindow* parent, const TW_IDENTITY* list, int count, int current);
  bool SourceDialog(wxWindow* parent, const TW_IDENTITY& source, KV_SCANSETTINGS& settings,
                    const KV_SCANLIMITS& limits);
  void Progress(wxWindow* parent, int percent);
  void Message(wxWindow* parent, const char* text);
  bool ProgressShown() const { return m_progress != nullptr; }

private:
  static void OnWake(void* ctx);
  static void OnBusy(void* ctx, TW_BOOL on);
  static int OnPick(void* ctx, TW_MEMREF window, const TW_IDENTITY* list, int count, int current);
  static TW_BOOL OnSourceDialog(void* ctx, TW_MEMREF window, const TW_IDENTITY* source, KV_SCANSETTINGS* inout,
                                const KV_SCANLIMITS* limits);
  static void OnProgress(void* ctx, TW_MEMREF window, int percent);
  static void OnMessage(void* ctx, TW_MEMREF window, const char* text);
  void CloseProgress();

  wxWindow* m_frame;
  KV_DSMHOOKS m_hooks{};
  std::function<void()> m_cancel;
  wxDialog* m_progress = nullptr;
  wxGauge* m_gauge = nullptr;
  int m_busy = 0;
  wxString m_unitName = "in";
  double m_inchesPerUnit = 1.0;
};

}  // namespace scanning
