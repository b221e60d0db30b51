/*
 * Reads the four settings from the profile's unnamed section once, at construction. Each handler
 * flips or sets its member and writes it back at once. Register binds the handlers and their
 * update callbacks on the frame's command table. The callbacks keep this object and the frame by
 * reference, so both must outlive the table's use of them.
 */
#include "shell/FrameSettings.h"

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"

namespace shell {

FrameSettings::FrameSettings(platform::IProfile& profile)
    : m_profile(profile),
      m_tint(profile.GetInt("", kTintKey, 0)),
      m_showPageNumbers(profile.GetInt("", kShowPageNumbersKey, 1) != 0),
      m_scanAutomatically(profile.GetInt("", kScanAutomaticallyKey, 1) != 0),
      m_scanMethod(profile.GetInt("", kScanMethodKey, 0)) {}

// A stored tint the program never writes (neither 0 nor 255) still prints red and shows no
// check; toggling flips its bits as it does for 0 and 255.
void FrameSettings::OnPrintLinesRed() {
  // Example: 0 becomes 255 and back, and a stored 3 becomes 252.
  m_tint ^= 0xFF;
  m_profile.WriteInt("", kTintKey, m_tint);
}

void FrameSettings::OnPrintPageNumbers() {
  m_showPageNumbers = !m_showPageNumbers;
  m_profile.WriteInt("", kShowPageNumbersKey, m_showPageNumbers ? 1 : 0);
}

void FrameSettings::OnScanAutomatically() {
  m_scanAutomatically = !m_scanAutomatically;
  m_profile.WriteInt("", kScanAutomaticallyKey, m_scanAutomatically ? 1 : 0);
}

void FrameSettings::SetScanMethod(int method) {
  m_scanMethod = method;
  m_profile.WriteInt("", kScanMethodKey, method);
}

void FrameSettings::Register(platform::CommandTarget& frame) {
  namespace cmd = platform::cmd;
  using platform::CmdUI;
  frame.On(
      cmd::kPrintLinesRed, [this] { OnPrintLinesRed(); }, [this](CmdUI& ui) { ui.SetCheck(m_tint == 255 ? 1 : 0); });
  frame.On(
      cmd::kPrintPageNumbers, [this] { OnPrintPageNumbers(); },
      [this](CmdUI& ui) { ui.SetCheck(m_showPageNumbers ? 1 : 0); });
  frame.On(
      cmd::kScanAutomatically, [this] { OnScanAutomatically(); },
      [this](CmdUI& ui) {
        ui.SetCheck(m_scanAutomatically ? 1 : 0);
        // Automatic scanning can be toggled only with method 0.
        ui.Enable(m_scanMethod == 0);
      });
  frame.On(
      cmd::kScanMethodTwain, [this] { SetScanMethod(0); }, [this](CmdUI& ui) { ui.SetRadio(m_scanMethod == 0); });
  frame.On(
      cmd::kScanMethodWia, [this] { SetScanMethod(1); }, [this](CmdUI& ui) { ui.SetRadio(m_scanMethod == 1); });
  // Select Scanner's handler belongs to the scanning commands; its enabling is the
  // setting's.
  frame.OnUpdate(cmd::kSelectScanner, [this, &frame](CmdUI& ui) {
    // The handler is looked up each time the menu updates, so it may be registered before or after
    // this callback.
    ui.Enable(m_scanMethod == 0 && frame.FindCommand(cmd::kSelectScanner) != nullptr);
  });
}

}  // namespace shell
