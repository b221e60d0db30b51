/*
 * Builds the Repetitions dialog from a control table laid out in dialog units and sized to the 176
 * × 93 template. It moves values between the four public members and their edit boxes.
 * TransferDataToWindow writes the members in. TransferDataFromWindow parses each field into a
 * local in a fixed order and stops at the first failure. It then shows a message and puts focus
 * and selection on that field. The members are replaced only when all four fields pass.
 */
#include "shell/wx/RepeatDlg.h"

#include <wx/textctrl.h>

#include "platform/Notifier.h"
#include "platform/wx/DialogUnits.h"
#include "shell/Repetitions.h"

using platform::ControlKind;
using platform::ControlSpec;

namespace {

// Template 152 (176 x 93). On and Off are the dialog's OK and Cancel.
constexpr ControlSpec kRepeat[] = {
    {-1, ControlKind::Label, "Horizontal", 40, 7, 31, 8},
    {-1, ControlKind::Label, "Vertical", 82, 7, 24, 8},
    {-1, ControlKind::Label, "Copies", 11, 24, 23, 8},
    {repeat_id::kAcross, ControlKind::Edit, "", 46, 21, 20, 14, platform::kDigitsOnly | platform::kRightAligned},
    {repeat_id::kDown, ControlKind::Edit, "", 84, 21, 20, 14, platform::kDigitsOnly | platform::kRightAligned},
    {-1, ControlKind::Label, "Spacing", 7, 43, 26, 8},
    {repeat_id::kSpacingX, ControlKind::Edit, "", 46, 40, 20, 14, platform::kRightAligned},
    {repeat_id::kSpacingY, ControlKind::Edit, "", 84, 40, 20, 14, platform::kRightAligned},
    {wxID_OK, ControlKind::Button, "On", 119, 21, 50, 14, platform::kDefault},
    {wxID_CANCEL, ControlKind::Button, "Off", 119, 39, 50, 14},
    {-1, ControlKind::Label, "Use this to repeat copies of your patterns in rows and columns.", 7, 65, 162, 21},
};

constexpr int kWidthDu = 176;
constexpr int kHeightDu = 93;

}  // namespace

CRepeatDlg::CRepeatDlg(wxWindow* owner, platform::INotifier& notifier)
    : wxDialog(owner, wxID_ANY, "Repetitions", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_notifier(notifier) {
  SetName("Repetitions");
  m_controls = std::make_unique<platform::ControlTable>(this, kRepeat);
  // Layout places the controls first; FitTemplate then turns the template's size and that extent
  // into the client size.
  SetClientSize(m_controls->FitTemplate(wxSize(kWidthDu, kHeightDu), m_controls->Layout()));
  CentreOnParent();
}

CRepeatDlg::~CRepeatDlg() = default;

wxWindow* CRepeatDlg::FindControl(int id) const { return m_controls->Find(id); }

bool CRepeatDlg::TransferDataToWindow() {
  // ChangeValue fills the box without sending text-change events, unlike SetValue.
  m_controls->Get<wxTextCtrl>(repeat_id::kAcross)->ChangeValue(wxString::Format("%d", m_across));
  m_controls->Get<wxTextCtrl>(repeat_id::kDown)->ChangeValue(wxString::Format("%d", m_down));
  m_controls->Get<wxTextCtrl>(repeat_id::kSpacingX)->ChangeValue(shell::FormatSpacing(m_spacingX));
  m_controls->Get<wxTextCtrl>(repeat_id::kSpacingY)->ChangeValue(shell::FormatSpacing(m_spacingY));
  return true;
}

bool CRepeatDlg::TransferDataFromWindow() {
  // Each field is read and checked in turn; the members change only when all four pass.
  int across = 0, down = 0;
  float spacingX = 0.0f, spacingY = 0.0f;
  // On failure the field's text is selected so it can be typed over. Returning false keeps the
  // dialog open with the members unchanged.
  auto check = [this](int id, const shell::FieldResult& r) {
    if (r.ok) return true;
    m_notifier.Message(r.message, platform::Buttons::Ok, platform::Icon::Exclamation);
    auto* field = m_controls->Get<wxTextCtrl>(id);
    field->SetFocus();
    field->SelectAll();
    return false;
  };
  auto text = [this](int id) { return std::string(m_controls->Get<wxTextCtrl>(id)->GetValue().utf8_str()); };
  // The fields are checked in order. If Across fails, Down and the two spacings are not parsed and
  // no message is shown for them.
  if (!check(repeat_id::kAcross, shell::ParseCopies(text(repeat_id::kAcross), across))) return false;
  if (!check(repeat_id::kDown, shell::ParseCopies(text(repeat_id::kDown), down))) return false;
  if (!check(repeat_id::kSpacingX, shell::ParseSpacing(text(repeat_id::kSpacingX), spacingX))) return false;
  if (!check(repeat_id::kSpacingY, shell::ParseSpacing(text(repeat_id::kSpacingY), spacingY))) return false;
  // Only reached when all four parses succeeded, so the members never hold a mix of old and new
  // values.
  m_across = across;
  m_down = down;
  m_spacingX = spacingX;
  m_spacingY = spacingY;
  return true;
}
