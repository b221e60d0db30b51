// The settings a print reads: the view's own (orientation and alignment, kept in the
// profile), the printed line width written by the size panel, and the main window's red
// lines and page numbers, which come through IPrintSettings so printing works before and
// without the main window.
#pragma once

#include "platform/Profile.h"

namespace view {

inline constexpr const char* kProfilePageOrientation = "page orientation";
inline constexpr const char* kProfileHorzAlignment = "horz alignment";
inline constexpr const char* kProfileVertAlignment = "vert alignment";
inline constexpr const char* kProfileLineWidth = "width";
inline constexpr const char* kProfileTint = "tint";
inline constexpr const char* kProfileShowPageNumbers = "show page numbers";

// Orientation 0 automatic, 1 portrait, 2 landscape; alignments 0 left/top, 1 centre,
// 2 right/bottom.
struct PrintPreferences {
  int orientation = 0;
  int horzAlignment = 1;
  int vertAlignment = 1;

  static PrintPreferences Load(const platform::IProfile& profile);
};

// The printed line width: -1 unchanged, 0 hairthin, k > 0 for 1/k inch choices.
int ReadLineWidth(const platform::IProfile& profile);

// What the main window tells printing.
class IPrintSettings {
public:
  virtual ~IPrintSettings() = default;
  // Print Lines Red: any non-zero tint prints red lines.
  virtual bool PrintLinesRed() const = 0;
  virtual bool ShowPageNumbers() const = 0;
};

// Until the main window answers: the same settings read from the profile, with their
// defaults (black lines, page numbers on).
class ProfilePrintSettings final : public IPrintSettings {
public:
  explicit ProfilePrintSettings(const platform::IProfile& profile) : m_profile(profile) {}
  bool PrintLinesRed() const override;
  bool ShowPageNumbers() const override;

private:
  const platform::IProfile& m_profile;
};

}  // namespace view
