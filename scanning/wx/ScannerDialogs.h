// The scanner dialogs the manager's hooks show: picking a scanner, and the scanner's own
// settings before a scan.
#pragma once

#include <wx/dialog.h>

#include <vector>

#include "scanning/twain.h"

class wxListBox;
class wxChoice;
class wxSpinCtrlDouble;

namespace scanning {

class SelectSourceDialog : public wxDialog {
public:
  SelectSourceDialog(wxWindow* parent, const TW_IDENTITY* list, int count, int current);
  // The chosen index, or -1.
  int Choice() const;

private:
  wxListBox* m_list = nullptr;
};

class ScanSettingsDialog : public wxDialog {
public:
  ScanSettingsDialog(wxWindow* parent, const TW_IDENTITY& source, const KV_SCANSETTINGS& settings,
                     const KV_SCANLIMITS& limits, const wxString& unitName, double inchesPerUnit);
  // Writes the choices back (area from the top-left corner, in mm).
  void Apply(KV_SCANSETTINGS& settings) const;

private:
  std::vector<TW_UINT16> m_types;
  wxChoice* m_mode = nullptr;
  wxSpinCtrlDouble* m_width = nullptr;
  wxSpinCtrlDouble* m_height = nullptr;
  double m_mmPerUnit = 25.4;
};

}  // namespace scanning
