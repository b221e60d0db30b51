// CRepeatDlg: "Repetitions", how many copies of the pattern to print across and down and
// how far apart (in inches, whatever unit the size panel shows). The fields are read and
// checked in order when On is pressed; the first one out of range keeps the dialog open
// with a message. Nothing is read back after Off.
#pragma once

#include <wx/dialog.h>

#include <memory>

namespace platform {
class ControlTable;
class INotifier;
}  // namespace platform

namespace repeat_id {
constexpr int kAcross = 1038;
constexpr int kDown = 1072;
constexpr int kSpacingX = 1073;
constexpr int kSpacingY = 1074;
}  // namespace repeat_id

class CRepeatDlg : public wxDialog {
public:
  CRepeatDlg(wxWindow* owner, platform::INotifier& notifier);
  ~CRepeatDlg() override;

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  wxWindow* FindControl(int id) const;

  int m_across = 3;
  int m_down = 3;
  float m_spacingX = 1.0f;
  float m_spacingY = 1.0f;

private:
  platform::INotifier& m_notifier;
  std::unique_ptr<platform::ControlTable> m_controls;
};
