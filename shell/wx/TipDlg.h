// CTipDlg: the Tip of the Day dialog. It shows one tip of the tips file at a time, below a
// light bulb and "Did you know...", with "Next Tip" to go on through the file. What to show
// and what to remember is decided by shell::TipReader; this window only lays out its controls
// from the template table and maps their events.
//
// "Close" stores the check box; Escape and the close box end the dialog without storing it.
// Either way the place in the tips file is stored when the dialog is destroyed.
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <memory>

#include "shell/TipCommands.h"

class wxButton;
class wxCheckBox;
class wxStaticText;

namespace platform {
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {
class TipReader;
}  // namespace shell

class CTipDlg : public wxDialog {
public:
  enum ControlId {
    kIdBulbArea = 1000,  // painted white, with the bulb and the heading
    kIdShowAtStartup = 1001,
    kIdNextTip = 1002,
    kIdTipText = 1004,
  };

  // Reads the first tip (a stored place that cannot be reached is reported here, before the
  // dialog shows). A null parent makes a dialog of its own, owned by no window. The place
  // and the check box are kept in the profile; the notifier reports what cannot be read.
  CTipDlg(wxWindow* parent, platform::IProfile& profile, platform::INotifier& notifier);
  ~CTipDlg() override;

  // Where the template puts the black frame and the white bulb area, in client pixels.
  wxRect FrameRect() const { return m_frameRect; }
  wxRect BulbAreaRect() const { return m_bulbArea; }

private:
  void CreateControls();
  void BindEvents();
  void ShowTip();

  void OnNextTip(wxCommandEvent& event);
  void OnOK(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnPaint(wxPaintEvent& event);

  std::unique_ptr<shell::TipReader> m_reader;
  wxStaticText* m_tipText = nullptr;
  wxCheckBox* m_showAtStartup = nullptr;
  wxButton* m_nextTip = nullptr;
  wxBitmap m_bulb;
  wxRect m_frameRect;
  wxRect m_bulbArea;
};

namespace shell {

// Tip of the Day's window on wx: the dialog with no parent, shown modally.
class WxTipActions final : public ITipActions {
public:
  WxTipActions(platform::IProfile& profile, platform::INotifier& notifier) : m_profile(profile), m_notifier(notifier) {}
  void ShowTipOfTheDay() override;

private:
  platform::IProfile& m_profile;
  platform::INotifier& m_notifier;
};

}  // namespace shell
