#include "shell/wx/OpenWebDlg.h"

#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/wx/DialogUnits.h"
#include "shell/Texts.h"
#include "shell/WebTexts.h"

namespace {

using platform::ControlKind;
using platform::ControlSpec;

// Template 140 (186 x 46 dialog units), controls in tab order.
constexpr int kDialogWidthDu = 186;
constexpr int kDialogHeightDu = 46;

constexpr ControlSpec kTemplate[] = {
    {wxID_STATIC, ControlKind::Label, shell::texts::kPatternIdLabel, 7, 7, 36, 13},
    {COpenWebDlg::kIdPatternId, ControlKind::Edit, "", 46, 7, 75, 13},
    {wxID_OK, ControlKind::Button, shell::texts::kOpenButton, 129, 7, 50, 14, platform::kDefault},
    {wxID_CANCEL, ControlKind::Button, shell::texts::kCancelButton, 129, 25, 50, 14},
    {wxID_STATIC, ControlKind::Label, shell::texts::kWaitNote, 7, 23, 114, 16},
};

}  // namespace

COpenWebDlg::COpenWebDlg(wxWindow* parent, const std::string& host)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(shell::texts::kOpenWebCaption + host), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "OpenWebDlg") {
  CreateControls();
  // The field has the focus when the dialog shows (GTK would give it to the default button).
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    m_edit->SetFocus();
  });
  Centre();
}

COpenWebDlg::~COpenWebDlg() = default;

void COpenWebDlg::CreateControls() {
  m_controls = std::make_unique<platform::ControlTable>(this, kTemplate);
  // Single-line (it scrolls sideways), so Enter presses the default button.
  m_edit = m_controls->Get<wxTextCtrl>(kIdPatternId);
  m_edit->SetMaxLength(shell::kMaxPatternIdLength);
  const wxSize extent = m_controls->Layout();
  // The label is one line, centred on the field's row (the field is taller here than in the
  // template); the table would wrap it, as its box is a little over a line high.
  auto* label = static_cast<wxStaticText*>(m_controls->Windows().front());
  label->SetLabel(wxString::FromUTF8(shell::texts::kPatternIdLabel));
  const wxSize best = label->GetBestSize();
  const wxRect field = m_edit->GetRect();
  label->SetSize(label->GetPosition().x, field.y + (field.height - best.y) / 2, std::max(label->GetSize().x, best.x),
                 best.y);
  SetClientSize(m_controls->FitTemplate(wxSize(kDialogWidthDu, kDialogHeightDu), extent));
}

bool COpenWebDlg::TransferDataFromWindow() {
  m_patternId = m_edit->GetValue().utf8_string();
  return true;
}

namespace shell {

WxWebActions::WxWebActions(wxWindow* parent) : m_parent(parent) {}
WxWebActions::~WxWebActions() = default;

std::optional<std::string> WxWebActions::AskPatternId(const std::string& host) {
  COpenWebDlg dialog(m_parent, host);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.PatternId();
}

void WxWebActions::BeginDownload() {
  m_started = std::chrono::steady_clock::now();
  m_running = true;
}

bool WxWebActions::KeepGoing() {
  if (!m_running) return true;
  if (!m_box) {
    if (std::chrono::steady_clock::now() - m_started < kProgressDelay) return true;
    m_box = std::make_unique<wxProgressDialog>(shell::texts::kAppName, shell::texts::kRetrieving, 100, m_parent,
                                               wxPD_APP_MODAL | wxPD_CAN_ABORT);
    m_box->SetName("WebProgress");
  }
  // Pulse lets the event loop run (repaints, the Cancel button) and says whether Cancel was
  // pressed.
  return m_box->Pulse();
}

void WxWebActions::EndDownload() {
  m_running = false;
  m_box.reset();
}

}  // namespace shell
