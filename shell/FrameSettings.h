// The main window's four settings, kept in the profile's unnamed section and written the
// moment they change: red print lines, page numbers on printouts, scanning without the
// scanner's own window, and the scanning method. Printing reads the first two.
#pragma once

#include "view/PrintSettings.h"

namespace platform {
class CommandTarget;
class IProfile;
}  // namespace platform

namespace shell {

inline constexpr const char* kTintKey = "tint";
inline constexpr const char* kShowPageNumbersKey = "show page numbers";
inline constexpr const char* kScanAutomaticallyKey = "scan automatically";
inline constexpr const char* kScanMethodKey = "scan method";

class FrameSettings final : public view::IPrintSettings {
public:
  // Reads the four values (defaults: black lines, page numbers on, automatic, TWAIN).
  explicit FrameSettings(platform::IProfile& profile);

  // Print Lines Red, Print Page Numbers, Scan Automatically and the two scan methods, with
  // their check marks and enabling.
  void Register(platform::CommandTarget& frame);

  int Tint() const { return m_tint; }
  bool PrintLinesRed() const override { return m_tint != 0; }
  bool ShowPageNumbers() const override { return m_showPageNumbers; }
  bool ScanAutomatically() const { return m_scanAutomatically; }
  // 0 scans through the source manager; 1 through the scan helper program; any other
  // stored value scans as 0 does.
  int ScanMethod() const { return m_scanMethod; }
  bool ScansWithHelper() const { return m_scanMethod == 1; }

  void OnPrintLinesRed();
  void OnPrintPageNumbers();
  void OnScanAutomatically();
  void SetScanMethod(int method);

private:
  platform::IProfile& m_profile;
  int m_tint;
  bool m_showPageNumbers;
  bool m_scanAutomatically;
  int m_scanMethod;
};

}  // namespace shell
