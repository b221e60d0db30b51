#include "shell/wx/WxColorPicker.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/colour.h>
#include <wx/toplevel.h>

namespace shell {

namespace {

// wxColour reads and gives the 0x00BBGGRR order of the glass colours.
wxColour ToWx(kit::ColorRef colour) { return wxColour(static_cast<unsigned long>(colour & 0xFFFFFF)); }
kit::ColorRef FromWx(const wxColour& colour) { return static_cast<kit::ColorRef>(colour.GetRGB()) & 0xFFFFFF; }

// The dialog whose Choose Color button was pressed holds the focus; the colour dialog stays
// above it.
wxWindow* Owner() {
  if (wxWindow* focus = wxWindow::FindFocus())
    if (wxWindow* top = wxGetTopLevelParent(focus)) return top;
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

std::optional<kit::ColorRef> WxColorPicker::PickColor(kit::ColorRef initial, CustomColors& custom) {
  wxColourData data;
  data.SetChooseFull(true);
  data.SetColour(ToWx(initial));
  for (int i = 0; i < static_cast<int>(custom.size()); ++i)
    data.SetCustomColour(i, ToWx(custom[static_cast<std::size_t>(i)]));
  wxColourDialog dialog(Owner(), &data);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxColourData& result = dialog.GetColourData();
  for (int i = 0; i < static_cast<int>(custom.size()); ++i) {
    const wxColour c = result.GetCustomColour(i);
    if (c.IsOk()) custom[static_cast<std::size_t>(i)] = FromWx(c);
  }
  if (!result.GetColour().IsOk()) return std::nullopt;
  return FromWx(result.GetColour());
}

}  // namespace shell
