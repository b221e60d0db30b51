// CColorChooserDlg: the modal dialog that edits one glass of the palette: its category (a
// tab each), its kind, its colours and its texture file, with a tiled live preview. It
// works on its own copy of the glass; GetGlass gives the edited glass after OK.
#pragma once

#include <array>
#include <memory>

#include <wx/bitmap.h>
#include <wx/bookctrl.h>
#include <wx/dialog.h>

#include "shell/ColorChooserModel.h"

class wxButton;
class wxChoice;
class wxNotebook;
class wxRadioButton;

class CColorChooserDlg : public wxDialog {
public:
  enum ControlId {
    kSolidId = 1009,
    kOpalId = 1010,
    kTintedId = 1011,
    kOtherId = 1012,
    kPlainListId = 1013,
    kTintedListId = 1014,
    kChooseColorId = 1015,
    kChooseStreakId = 1016,
    kPreviewId = 1018,
    kTabsId = 1052,
  };

  // picker: the colour dialog Choose Color and Choose Streak Color open.
  CColorChooserDlg(wxWindow* parent, const CGlass& glass, shell::IColorPicker& picker);
  ~CColorChooserDlg() override;

  const CGlass& GetGlass() const { return m_model.Glass(); }
  const shell::ColorChooserModel& Model() const { return m_model; }

  wxNotebook* GetTabs() const { return m_tabs; }
  wxRadioButton* GetKindRadio(int kind) const { return m_kindRadios.at(static_cast<std::size_t>(kind)); }
  // The hidden radio that is on when the glass is of another category than the tab's.
  wxRadioButton* GetNoKindRadio() const { return m_noKind; }
  wxChoice* GetPlainList() const { return m_plainList; }
  wxChoice* GetTintedList() const { return m_tintedList; }
  wxWindow* GetPreview() const { return m_preview; }
  // The tile the preview is painted with (made on the first paint after a change).
  const wxBitmap& GetPreviewTile() const { return m_tile; }

private:
  void CreateControls();
  void CentreOverMainWindow();
  // Shows the model's state: per-tab controls, both lists, the kind radio.
  void UpdateControls();
  void ShowKind();
  void AfterAction(bool changed);

  void OnTabChanged(wxBookCtrlEvent& event);
  void OnKindClicked(wxCommandEvent& event);
  void OnPlainList(wxCommandEvent& event);
  void OnTintedList(wxCommandEvent& event);
  void OnChooseColor(wxCommandEvent& event);
  void OnChooseStreakColor(wxCommandEvent& event);
  void OnPaintPreview(wxPaintEvent& event);

  shell::ColorChooserModel m_model;
  shell::IColorPicker& m_picker;

  wxNotebook* m_tabs = nullptr;
  std::array<wxRadioButton*, 4> m_kindRadios{};
  wxRadioButton* m_noKind = nullptr;
  wxChoice* m_plainList = nullptr;
  wxChoice* m_tintedList = nullptr;
  wxButton* m_chooseStreak = nullptr;
  wxWindow* m_preview = nullptr;
  wxBitmap m_tile;  // the texture at its tile size; dropped whenever the glass changes
};
