// A push button whose text may run over several lines, each line centred. (The toolkit's
// own button sets a text of several lines flush left.) Drawn with the native button look;
// a click, or Space or Enter while it has the focus, sends wxEVT_BUTTON.
#pragma once

#include <wx/control.h>

namespace shell {

class TextButton : public wxControl {
public:
  TextButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);

  bool IsPressed() const { return m_pressed && m_inside; }

protected:
  wxSize DoGetBestSize() const override;

private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnHover(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void Click();

  bool m_pressed = false;  // the mouse went down here and has not come up yet
  bool m_inside = false;   // the pointer is over the button
};

}  // namespace shell
