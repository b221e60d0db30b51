#include "shell/wx/TipDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "document/Glass.h"
#include "platform/wx/DialogUnits.h"
#include "shell/TipReader.h"
#include "shell/TipTexts.h"

namespace {

// The dialog's template, in dialog units of its own font: 231 x 164, controls in tab order.
constexpr int kDialogWidthDu = 231;
constexpr int kDialogHeightDu = 164;

// GTK's buttons and check boxes are taller than the template's boxes: each keeps the
// template's place and width and is centred on its box. The frame and the bulb's area are
// painted.
using platform::ControlKind;
constexpr int kIdFrame = 1003;  // the black frame: a painted rectangle, no window
constexpr platform::ControlSpec kTemplate[] = {
    {kIdFrame, ControlKind::Area, "", 12, 11, 207, 123},
    {CTipDlg::kIdTipText, ControlKind::Label, "", 28, 63, 177, 60},
    {CTipDlg::kIdShowAtStartup, ControlKind::CheckBox, shell::texts::kShowAtStartup, 13, 146, 85, 10},
    {CTipDlg::kIdNextTip, ControlKind::Button, shell::texts::kNextTip, 109, 143, 50, 14},
    {wxID_OK, ControlKind::Button, shell::texts::kCloseButton, 168, 143, 50, 14, platform::kDefault},
    {CTipDlg::kIdBulbArea, ControlKind::Area, "", 20, 17, 190, 111},
};

constexpr const char* kBulbFile = "bulb.png";

}  // namespace

CTipDlg::CTipDlg(wxWindow* parent, platform::IProfile& profile, platform::INotifier& notifier) {
  // Everything is ready before the window exists, as the tip is read (and a stored place that
  // cannot be reached reported) before the dialog shows.
  m_reader = std::make_unique<shell::TipReader>(g_programFolder, profile, notifier);

  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
  if (!parent) style |= wxDIALOG_NO_PARENT;
  Create(parent, wxID_ANY, shell::texts::kTipCaption, wxDefaultPosition, wxDefaultSize, style, "TipDlg");

  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxString bulbPath = wxString::FromUTF8(g_programFolder + kBulbFile);
  if (wxFileExists(bulbPath)) {
    wxImage bulb;
    wxLogNull quiet;  // a damaged picture only loses the bulb
    if (bulb.LoadFile(bulbPath, wxBITMAP_TYPE_PNG)) m_bulb = wxBitmap(bulb);
  }

  CreateControls();
  BindEvents();
  ShowTip();
  m_showAtStartup->SetValue(m_reader->ShowAtStartup());
  if (!m_reader->HasFile()) m_nextTip->Disable();
  Centre();
}

CTipDlg::~CTipDlg() = default;

void CTipDlg::CreateControls() {
  SetClientSize(ConvertDialogToPixels(wxSize(kDialogWidthDu, kDialogHeightDu)));
  platform::ControlTable table(this, kTemplate);
  table.Layout({}, platform::LayoutRules{.pushDown = false, .centreInBox = true});
  m_frameRect = table.Rect(kIdFrame);
  m_bulbArea = table.Rect(kIdBulbArea);
  m_tipText = table.Get<wxStaticText>(kIdTipText);
  m_tipText->SetBackgroundColour(*wxWHITE);
  m_tipText->SetForegroundColour(*wxBLACK);
  m_showAtStartup = table.Get<wxCheckBox>(kIdShowAtStartup);
  m_nextTip = table.Get<wxButton>(kIdNextTip);
}

void CTipDlg::BindEvents() {
  // Escape and the close box must not "press" Close (the only button), which would store the
  // check box: the close box ends the dialog with Cancel, Escape does the same below.
  SetEscapeId(wxID_NONE);
  Bind(wxEVT_CHAR_HOOK, &CTipDlg::OnCharHook, this);
  Bind(wxEVT_BUTTON, &CTipDlg::OnNextTip, this, kIdNextTip);
  Bind(wxEVT_BUTTON, &CTipDlg::OnOK, this, wxID_OK);
  Bind(wxEVT_PAINT, &CTipDlg::OnPaint, this);
}

void CTipDlg::ShowTip() {
  m_tipText->SetLabelText(wxString::FromUTF8(shell::TipDisplayText(m_reader->Tip())));
  m_tipText->Wrap(m_tipText->GetSize().x);
}

void CTipDlg::OnNextTip(wxCommandEvent&) {
  m_reader->NextTip();
  ShowTip();
}

void CTipDlg::OnOK(wxCommandEvent&) {
  m_reader->StoreShowAtStartup(m_showAtStartup->GetValue());
  EndDialog(wxID_OK);
}

void CTipDlg::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    EndDialog(wxID_CANCEL);
    return;
  }
  event.Skip();
}

void CTipDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(m_frameRect);

  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(m_bulbArea);

  // The bulb at its own size in the area's top-left corner, the heading beside it, centred on
  // the bulb's height.
  const wxSize bulb = m_bulb.IsOk() ? m_bulb.GetSize() : wxSize(40, 53);
  if (m_bulb.IsOk()) dc.DrawBitmap(m_bulb, m_bulbArea.GetTopLeft(), true);
  const wxRect heading(m_bulbArea.x + bulb.x, m_bulbArea.y, m_bulbArea.width - bulb.x, bulb.y);
  wxFont font = GetFont();
  font.MakeBold();
  dc.SetFont(font);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawLabel(wxString::FromUTF8(shell::texts::kDidYouKnow), heading, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

namespace shell {

void WxTipActions::ShowTipOfTheDay() {
  CTipDlg dialog(nullptr, m_profile, m_notifier);
  dialog.ShowModal();
}

}  // namespace shell
