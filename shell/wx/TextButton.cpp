/*
 * Draws a native push button with a centred label of any number of lines, tracking the press
 * itself. A left press sets m_pressed and captures the mouse, while motion and enter/leave keep
 * m_inside up to date. IsPressed needs both, so dragging off shows the button raised. Only a
 * release inside, or Space or Enter, reaches Click and sends wxEVT_BUTTON; a release outside or a
 * lost capture sends nothing.
 */
#include "shell/wx/TextButton.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace shell {

TextButton::TextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  SetLabel(label);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &TextButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &TextButton::OnLeftDown, this);
  // The second press of a quick pair arrives as a double-click, so it presses the button too.
  Bind(wxEVT_LEFT_DCLICK, &TextButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &TextButton::OnLeftUp, this);
  Bind(wxEVT_MOTION, &TextButton::OnMotion, this);
  Bind(wxEVT_ENTER_WINDOW, &TextButton::OnHover, this);
  Bind(wxEVT_LEAVE_WINDOW, &TextButton::OnHover, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &TextButton::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &TextButton::OnKeyDown, this);
}

wxSize TextButton::DoGetBestSize() const {
  wxClientDC dc(const_cast<TextButton*>(this));
  dc.SetFont(GetFont());
  // Pads the text by 8 pixels each side and 6 above and below: a 40 by 30 label asks for 56 by 42.
  return dc.GetMultiLineTextExtent(GetLabel()) + wxSize(16, 12);
}

void TextButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxRect rect(GetClientSize());
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  int flags = 0;
  if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
  if (IsPressed()) flags |= wxCONTROL_PRESSED;
  if (m_inside && IsEnabled()) flags |= wxCONTROL_CURRENT;
  if (HasFocus()) flags |= wxCONTROL_FOCUSED;
  wxRendererNative::Get().DrawPushButton(this, dc, rect, flags);
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
  dc.DrawLabel(GetLabel(), rect, wxALIGN_CENTER);
}

void TextButton::OnLeftDown(wxMouseEvent&) {
  if (!IsEnabled()) return;
  if (AcceptsFocus()) SetFocus();
  m_pressed = true;
  m_inside = true;
  // With the capture held, the release arrives even when the pointer is outside the button.
  if (!HasCapture()) CaptureMouse();
  Refresh(false);
}

void TextButton::OnLeftUp(wxMouseEvent& event) {
  // A release whose press happened elsewhere is ignored.
  if (!m_pressed) return;
  m_pressed = false;
  if (HasCapture()) ReleaseMouse();
  // Whether the click counts is decided by where the button is released, not where it was pressed.
  m_inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  Refresh(false);
  if (m_inside) Click();
}

void TextButton::OnMotion(wxMouseEvent& event) {
  const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  if (inside != m_inside) {
    m_inside = inside;
    Refresh(false);
  }
  event.Skip();
}

void TextButton::OnHover(wxMouseEvent& event) {
  // While the button holds the mouse, leaving it only shows it raised again.
  m_inside = event.Entering();
  Refresh(false);
  event.Skip();
}

void TextButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Losing the capture cancels the press without a click.
  m_pressed = false;
  Refresh(false);
}

void TextButton::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    Click();
    return;
  }
  event.Skip();
}

void TextButton::Click() {
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  ProcessWindowEvent(click);
}

}  // namespace shell
