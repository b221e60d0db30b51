// A square button that shows a glass: a push-button frame, raised or pushed, with the
// glass's texture scaled into it, in grey while the button (or its parent) is disabled.
// A press sends wxEVT_BUTTON at once; a double-click sends EVT_SWATCH_DOUBLECLICKED. The
// scaled pictures are kept until the glass or the size changes, so painting never
// resamples a texture.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

class CGlass;

namespace shell {

wxDECLARE_EVENT(EVT_SWATCH_DOUBLECLICKED, wxCommandEvent);

class SwatchButton : public wxControl {
public:
  // Inset of the swatch picture from the button's edge on every side.
  static constexpr int kInset = 4;

  SwatchButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // The glass shown; it must outlive the button or be replaced first. Drops the cached
  // pictures and repaints.
  void SetGlass(const CGlass* glass);
  // Call after the shown glass changed in place.
  void GlassChanged();

  void SetPushed(bool pushed);
  bool IsPushed() const { return m_pushed; }

  // The picture painted inside the frame (built when missing); for tests.
  const wxBitmap& SwatchBitmap(bool grey);

  bool AcceptsFocus() const override { return false; }

protected:
  wxSize DoGetBestSize() const override;

private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  const CGlass* m_glass = nullptr;
  bool m_pushed = false;
  wxBitmap m_colour;  // the swatch in colour, for the current inner size
  wxBitmap m_grey;
};

}  // namespace shell
