#include "shell/wx/TipDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <algorithm>

#include "document/Glass.h"
#include "shell/AppContext.h"
#include "shell/TipReader.h"
#include "shell/TipTexts.h"

namespace {

// The dialog's template, in dialog units of its own font: 231 x 164, controls in tab order.
constexpr int kDialogWidthDu = 231;
constexpr int kDialogHeightDu = 164;

enum class Kind { BlackFrame, Text, CheckBox, Button, DefaultButton, PaintedArea };

struct ControlSpec {
  int id;
  Kind kind;
  const char* text;
  int x, y, w, h;
};

constexpr ControlSpec kTemplate[] = {
    {wxID_ANY, Kind::BlackFrame, "", 12, 11, 207, 123},
    {CTipDlg::kIdTipText, Kind::Text, "", 28, 63, 177, 60},
    {CTipDlg::kIdShowAtStartup, Kind::CheckBox, shell::texts::kShowAtStartup, 13, 146, 85, 10},
    {CTipDlg::kIdNextTip, Kind::Button, shell::texts::kNextTip, 109, 143, 50, 14},
    {wxID_OK, Kind::DefaultButton, shell::texts::kCloseButton, 168, 143, 50, 14},
    {CTipDlg::kIdBulbArea, Kind::PaintedArea, "", 20, 17, 190, 111},
};

constexpr const char* kBulbFile = "bulb.png";

wxRect DuRect(const wxWindow& w, const ControlSpec& c) {
  return wxRect(w.ConvertDialogToPixels(wxPoint(c.x, c.y)), w.ConvertDialogToPixels(wxSize(c.w, c.h)));
}

// GTK's buttons and check boxes are taller than the template's boxes: keep the template's
// place and width, give the control at least its own height, centred on the box.
void PlaceInBox(wxWindow* control, const wxRect& box) {
  const int h = std::max(box.height, control->GetBestSize().y);
  control->SetSize(box.x, box.y + (box.height - h) / 2, box.width, h);
}

}  // namespace

CTipDlg::CTipDlg(wxWindow* parent, shell::AppContext& context) {
  // Everything is ready before the window exists, as the tip is read (and a stored place that
  // cannot be reached reported) before the dialog shows.
  m_reader = std::make_unique<shell::TipReader>(g_programFolder, *context.profile, *context.notifier);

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
  for (const ControlSpec& c : kTemplate) {
    const wxRect box = DuRect(*this, c);
    const wxString text = wxString::FromUTF8(c.text);
    switch (c.kind) {
      case Kind::BlackFrame: m_frameRect = box; break;
      case Kind::PaintedArea: m_bulbArea = box; break;
      case Kind::Text:
        m_tipText =
            new wxStaticText(this, c.id, text, box.GetPosition(), box.GetSize(), wxST_NO_AUTORESIZE | wxALIGN_LEFT);
        m_tipText->SetBackgroundColour(*wxWHITE);
        m_tipText->SetForegroundColour(*wxBLACK);
        break;
      case Kind::CheckBox:
        m_showAtStartup = new wxCheckBox(this, c.id, text);
        PlaceInBox(m_showAtStartup, box);
        break;
      case Kind::Button:
      case Kind::DefaultButton: {
        auto* button = new wxButton(this, c.id, text);
        PlaceInBox(button, box);
        if (c.kind == Kind::DefaultButton) button->SetDefault();
        if (c.id == kIdNextTip) m_nextTip = button;
        break;
      }
    }
  }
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
  CTipDlg dialog(nullptr, m_ctx);
  dialog.ShowModal();
}

}  // namespace shell
