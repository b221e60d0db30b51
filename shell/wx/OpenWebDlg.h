// COpenWebDlg: asks for the number of a pattern on the pattern site ("Open from <host>").
// Laid out from its template table; the ID field takes at most 64 characters. Open ends the
// dialog with OK and the text as typed; Cancel, Escape and the close box end it with Cancel.
//
// Also here: the windows Open from Web runs on (the dialog and a progress box with Cancel
// while the download runs).
#pragma once

#include <wx/dialog.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "shell/WebCommands.h"

class wxProgressDialog;
class wxTextCtrl;

namespace platform {
class ControlTable;
}

class COpenWebDlg : public wxDialog {
public:
  enum ControlId { kIdPatternId = 1008 };

  COpenWebDlg(wxWindow* parent, const std::string& host);
  ~COpenWebDlg() override;

  // The ID as typed, once the dialog ended with Open.
  const std::string& PatternId() const { return m_patternId; }

  bool TransferDataFromWindow() override;

private:
  void CreateControls();

  std::unique_ptr<platform::ControlTable> m_controls;
  std::string m_patternId;
  wxTextCtrl* m_edit = nullptr;
};

namespace shell {

// Open from Web's windows on wx. The progress box ("Retrieving the pattern...", pulsing,
// with Cancel) shows only once the download has taken a moment, so a quick answer does not
// flash a window; while it shows, input to every other window is refused.
class WxWebActions final : public IWebActions {
public:
  explicit WxWebActions(wxWindow* parent);
  ~WxWebActions() override;

  std::optional<std::string> AskPatternId(const std::string& host) override;
  void BeginDownload() override;
  bool KeepGoing() override;
  void EndDownload() override;

  // How long a download runs before the progress box shows.
  static constexpr std::chrono::milliseconds kProgressDelay{400};

private:
  wxWindow* m_parent;
  std::unique_ptr<wxProgressDialog> m_box;
  std::chrono::steady_clock::time_point m_started;
  bool m_running = false;
};

}  // namespace shell
