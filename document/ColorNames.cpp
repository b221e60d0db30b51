/*
 * Converts a packed RGB colour to integer hue, lightness and saturation on a 0..240 scale, then
 * names it. Low saturation picks a grey by lightness; otherwise the hue table gives the name,
 * prefixed "dark " or "light " by lightness.
 */
#include "document/ColorNames.h"

#include <algorithm>
#include <cstdio>

namespace {

struct HueName {
  int start;
  const char* name;
};

// Each name covers the hues from its start up to the next start.
constexpr HueName kHueNames[] = {
    {0, "red"},    {13, "orange"}, {23, "gold"},    {32, "yellow"}, {43, "green"},
    {100, "aqua"}, {131, "blue"},  {172, "purple"}, {190, "pink"},  {220, "red"},
};

// The table rises, so the last start not above the hue wins: hue 150 gives "blue" and 225 gives
// "red", closing the circle.
const char* HueName(int hue) {
  const char* name = kHueNames[0].name;
  for (const auto& entry : kHueNames) {
    if (entry.start <= hue) name = entry.name;
  }
  return name;
}

}  // namespace

int RgbToHls(int color, int windowsColor) {
  const unsigned c = static_cast<unsigned>(color);
  int r, g, b;
  if (windowsColor != 0) {
    r = static_cast<int>(c & 0xFF);
    g = static_cast<int>((c >> 8) & 0xFF);
    b = static_cast<int>((c >> 16) & 0xFF);
  } else {
    r = static_cast<int>((c >> 16) & 0xFF);
    g = static_cast<int>((c >> 8) & 0xFF);
    b = static_cast<int>(c & 0xFF);
  }
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  // White (255, 255, 255) gives 510 * 240 / 510 = 240.
  const int l = (mx + mn) * 240 / 510;
  int h = 0;
  int s = 0;
  if (mx != mn) {
    const int d = mx - mn;
    s = (l < 120) ? d * 240 / (mx + mn) : d * 240 / (510 - mx - mn);
    // h * 40 in exact integers: C++ division truncates toward zero, as the hue needs.
    if (r == mx) {
      h = 40 * (g - b) / d;
    } else if (g == mx) {
      h = (40 * (b - r) + 80 * d) / d;
    } else {
      h = (40 * (r - g) + 160 * d) / d;
    }
    if (h < 0) h += 240;
  }
  return h * 65536 + l * 256 + s;
}

const char* ColorNameFromRgb(int color, int windowsColor) {
  const int hls = RgbToHls(color, windowsColor);
  const int h = hls >> 16;
  const int l = (hls >> 8) & 0xFF;
  const int s = hls & 0xFF;
  // Saturation 40 or less counts as grey whatever the hue.
  if (s <= 40) {
    if (l < 40) return "black";
    if (l < 80) return "dark gray";
    if (l < 160) return "gray";
    if (l < 200) return "light gray";
    return "white";
  }
  thread_local char buffer[32];
  const char* prefix = (l <= 80) ? "dark " : (l >= 160) ? "light " : "";
  std::snprintf(buffer, sizeof buffer, "%s%s", prefix, HueName(h));
  return buffer;
}
