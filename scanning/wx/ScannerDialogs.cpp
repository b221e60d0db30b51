/*
 * Builds the two modal dialogs the scanner hooks show. SelectSourceDialog lists each source's
 * product name and preselects the caller's current index. A double-click accepts, and Choice gives
 * the selected row, or -1 when there was nothing to list. ScanSettingsDialog offers only the pixel
 * types the limits allow, in a choice whose rows line up with m_types. It shows width and height
 * in the caller's unit, limited to the bed size. Apply converts them back into millimetres
 * measured from the top-left corner.
 */
#include "scanning/wx/ScannerDialogs.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstring>

namespace scanning {

namespace {

// A TW_STR32 need not hold a terminator inside its 34 bytes, so it is copied into a 35-byte buffer
// that always ends in one before being decoded as UTF-8.
wxString Str32(const char (&s)[34]) {
  char copy[35];
  std::memcpy(copy, s, sizeof s);
  copy[34] = '\0';
  return wxString::FromUTF8(copy);
}

}  // namespace

SelectSourceDialog::SelectSourceDialog(wxWindow* parent, const TW_IDENTITY* list, int count, int current)
    : wxDialog(parent, wxID_ANY, "Select Source") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  if (count <= 0) {
    top->Add(new wxStaticText(this, wxID_ANY, "No scanners were found."), 0, wxALL, 12);
  } else {
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(320, 160));
    for (int i = 0; i < count; ++i) {
      // The packed identity is read by value, as twain.h requires for packed data.
      const TW_IDENTITY id = list[i];
      m_list->Append(Str32(id.ProductName));
    }
    // An out-of-range current index is pulled into the list. For example, -1 selects row 0, and 5
    // with three sources selects row 2.
    m_list->SetSelection(std::clamp(current, 0, count - 1));
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    top->Add(m_list, 1, wxEXPAND | wxALL, 12);
  }
  wxSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  // With no sources only Cancel works, and Choice then returns -1 because m_list was never
  // created.
  if (count <= 0) FindWindow(wxID_OK)->Enable(false);
  SetSizerAndFit(top);
  CentreOnParent();
}

int SelectSourceDialog::Choice() const { return m_list ? m_list->GetSelection() : -1; }

ScanSettingsDialog::ScanSettingsDialog(wxWindow* parent, const TW_IDENTITY& source, const KV_SCANSETTINGS& settings,
                                       const KV_SCANLIMITS& limits, const wxString& unitName, double inchesPerUnit)
    : wxDialog(parent, wxID_ANY, "Scan"), m_mmPerUnit(25.4 * (inchesPerUnit > 0 ? inchesPerUnit : 1.0)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, Str32(source.ProductName)), 0, wxALL, 12);

  auto* grid = new wxFlexGridSizer(2, 6, 12);
  grid->Add(new wxStaticText(this, wxID_ANY, "Mode:"), 0, wxALIGN_CENTER_VERTICAL);
  m_mode = new wxChoice(this, wxID_ANY);
  // Offered types are added in this order, so m_types[i] is the pixel type of choice row i.
  struct Mode {
    TW_UINT16 type;
    bool offered;
    const char* label;
  } modes[] = {{TWPT_RGB, limits.OffersRgb != 0, "Color"},
               {TWPT_GRAY, limits.OffersGray != 0, "Gray"},
               {TWPT_BW, limits.OffersBw != 0, "Black and white"}};
  for (const Mode& m : modes) {
    if (!m.offered) continue;
    m_types.push_back(m.type);
    m_mode->Append(m.label);
    if (m.type == settings.PixelType) m_mode->SetSelection(m_mode->GetCount() - 1);
  }
  // When the current type is not offered, the first offered one is shown. If none is offered
  // nothing is selected, and Apply leaves PixelType as it was.
  if (m_mode->GetSelection() == wxNOT_FOUND && m_mode->GetCount() > 0) m_mode->SetSelection(0);
  grid->Add(m_mode);

  const double maxW = limits.BedWidthMm / m_mmPerUnit, maxH = limits.BedHeightMm / m_mmPerUnit;
  // The upper bound is kept at least 0.01 so std::clamp always gets lo <= hi. Example: a 215.9 mm
  // bed in inches gives maxW 8.5, so a stored width of 220 mm (8.66 in) is shown as 8.5.
  const double w = std::clamp((settings.RightMm - settings.LeftMm) / m_mmPerUnit, 0.01, maxW > 0.01 ? maxW : 0.01);
  const double h = std::clamp((settings.BottomMm - settings.TopMm) / m_mmPerUnit, 0.01, maxH > 0.01 ? maxH : 0.01);
  grid->Add(new wxStaticText(this, wxID_ANY, "Width (" + unitName + "):"), 0, wxALIGN_CENTER_VERTICAL);
  m_width = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0.01,
                                 std::max(0.01, maxW), w, 0.1);
  m_width->SetDigits(2);
  grid->Add(m_width);
  grid->Add(new wxStaticText(this, wxID_ANY, "Height (" + unitName + "):"), 0, wxALIGN_CENTER_VERTICAL);
  m_height = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                  0.01, std::max(0.01, maxH), h, 0.1);
  m_height->SetDigits(2);
  grid->Add(m_height);
  // Every scan is taken as 300 pixels per inch, so the resolution is not offered.
  grid->Add(new wxStaticText(this, wxID_ANY, "Resolution:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(this, wxID_ANY, "300 dpi"), 0, wxALIGN_CENTER_VERTICAL);
  top->Add(grid, 0, wxLEFT | wxRIGHT, 12);

  auto* buttons = new wxStdDialogButtonSizer();
  buttons->AddButton(new wxButton(this, wxID_OK, "Scan"));
  buttons->AddButton(new wxButton(this, wxID_CANCEL));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 12);
  SetSizerAndFit(top);
  CentreOnParent();
}

// Only a valid selection changes PixelType, and the area always restarts at the top-left, whatever
// offsets the settings held.
void ScanSettingsDialog::Apply(KV_SCANSETTINGS& settings) const {
  const int sel = m_mode->GetSelection();
  if (sel != wxNOT_FOUND && static_cast<std::size_t>(sel) < m_types.size())
    settings.PixelType = m_types[static_cast<std::size_t>(sel)];
  settings.LeftMm = 0;
  settings.TopMm = 0;
  settings.RightMm = m_width->GetValue() * m_mmPerUnit;
  settings.BottomMm = m_height->GetValue() * m_mmPerUnit;
}

}  // namespace scanning
