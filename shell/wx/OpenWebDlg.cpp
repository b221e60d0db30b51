#include "shell/wx/OpenWebDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/CommandIds.h"
#include "platform/Profile.h"
#include "platform/Sites.h"
#include "shell/AppContext.h"
#include "shell/Texts.h"
#include "shell/WebTexts.h"
#include "shell/wx/MainFrame.h"

namespace {

namespace texts = shell::webtexts;

// The dialog's template, in dialog units of its own font: 186 x 46, controls in tab order.
constexpr int kDialogWidthDu = 186;
constexpr int kDialogHeightDu = 46;

enum class Kind { Label, Edit, DefaultButton, Button, Note };

struct ControlSpec {
  int id;
  Kind kind;
  const char* text;
  int x, y, w, h;
};

constexpr ControlSpec kTemplate[] = {
    {wxID_STATIC, Kind::Label, texts::kPatternIdLabel, 7, 7, 36, 13},
    {COpenWebDlg::kIdPatternId, Kind::Edit, "", 46, 7, 75, 13},
    {wxID_OK, Kind::DefaultButton, texts::kOpenButton, 129, 7, 50, 14},
    {wxID_CANCEL, Kind::Button, texts::kCancelButton, 129, 25, 50, 14},
    {wxID_STATIC, Kind::Note, texts::kWaitNote, 7, 23, 114, 16},
};

wxRect DuRect(const wxWindow& w, const ControlSpec& c) {
  return wxRect(w.ConvertDialogToPixels(wxPoint(c.x, c.y)), w.ConvertDialogToPixels(wxSize(c.w, c.h)));
}

// GTK's entries and buttons are taller than the template's boxes: keep the template's place
// and width, give the control at least its own height, centred on the box. This also centres
// the label vertically on the field beside it.
void PlaceInBox(wxWindow* control, const wxRect& box) {
  const int h = std::max(box.height, control->GetBestSize().y);
  control->SetSize(box.x, box.y + (box.height - h) / 2, box.width, h);
}

}  // namespace

COpenWebDlg::COpenWebDlg(wxWindow* parent, const std::string& host)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(texts::kDialogCaption + host), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "OpenWebDlg") {
  CreateControls();
  // The field has the focus when the dialog shows (GTK would give it to the default button).
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    m_edit->SetFocus();
  });
  Centre();
}

void COpenWebDlg::CreateControls() {
  SetClientSize(ConvertDialogToPixels(wxSize(kDialogWidthDu, kDialogHeightDu)));
  for (const ControlSpec& c : kTemplate) {
    const wxRect box = DuRect(*this, c);
    const wxString text = wxString::FromUTF8(c.text);
    switch (c.kind) {
      case Kind::Label: {
        auto* label = new wxStaticText(this, c.id, text, box.GetPosition(), box.GetSize(), wxST_NO_AUTORESIZE);
        PlaceInBox(label, box);
        break;
      }
      case Kind::Edit:
        // Single-line (it scrolls sideways), so Enter presses the default button.
        m_edit = new wxTextCtrl(this, c.id, wxEmptyString, box.GetPosition(), box.GetSize());
        m_edit->SetMaxLength(shell::kMaxPatternIdLength);
        PlaceInBox(m_edit, box);
        break;
      case Kind::DefaultButton:
      case Kind::Button: {
        auto* button = new wxButton(this, c.id, text);
        PlaceInBox(button, box);
        if (c.kind == Kind::DefaultButton) button->SetDefault();
        break;
      }
      case Kind::Note: {
        auto* note = new wxStaticText(this, c.id, text, box.GetPosition(), box.GetSize(), wxST_NO_AUTORESIZE);
        note->Wrap(box.width);
        break;
      }
    }
  }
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
    m_box = std::make_unique<wxProgressDialog>(shell::texts::kAppName, webtexts::kRetrieving, 100, m_parent,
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

namespace {

// The commands and the windows they use, for as long as the main window's command table.
struct WebHookup {
  explicit WebHookup(CMainFrame& frame, AppContext& context) : actions(&frame), commands(context, actions) {}
  WxWebActions actions;
  WebCommands commands;
};

}  // namespace

void RegisterWebCommands(CMainFrame& frame, AppContext& context) {
  auto hookup = std::make_shared<WebHookup>(frame, context);
  hookup->commands.Register(frame.Commands(), hookup);
  if (wxMenuBar* bar = frame.GetMenuBar(); bar && context.profile) {
    const std::string prompt = OpenFromWebPrompt(platform::ReadSites(*context.profile));
    bar->SetHelpString(platform::cmd::ToWxId(platform::cmd::kOpenFromWeb), wxString::FromUTF8(prompt));
  }
}

}  // namespace shell
