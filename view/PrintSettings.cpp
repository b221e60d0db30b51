/*
 * Reads the print settings from the profile's unnamed section; each default matches the header:
 * automatic orientation, centred alignment, unchanged line width, black lines and page numbers on.
 */
#include "view/PrintSettings.h"

namespace view {

PrintPreferences PrintPreferences::Load(const platform::IProfile& profile) {
  PrintPreferences p;
  p.orientation = profile.GetInt("", kProfilePageOrientation, 0);
  p.horzAlignment = profile.GetInt("", kProfileHorzAlignment, 1);
  p.vertAlignment = profile.GetInt("", kProfileVertAlignment, 1);
  return p;
}

int ReadLineWidth(const platform::IProfile& profile) { return profile.GetInt("", kProfileLineWidth, -1); }

bool ProfilePrintSettings::PrintLinesRed() const { return m_profile.GetInt("", kProfileTint, 0) != 0; }

bool ProfilePrintSettings::ShowPageNumbers() const { return m_profile.GetInt("", kProfileShowPageNumbers, 1) != 0; }

}  // namespace view
