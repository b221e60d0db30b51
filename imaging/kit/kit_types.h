// Plain value types shared by every kit module and by CRasterImage.
#pragma once

#include <cstdint>

namespace kit {

// A colour as the rest of the program speaks it: red in the low byte, then green, then blue.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }

// Palette entries are stored blue, green, red, reserved (pixels themselves are red first).
struct PaletteEntry {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

// Rectangles follow the usual window convention unless a function says otherwise:
// left/top inclusive, right/bottom exclusive.
struct KitRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const KitRect&, const KitRect&) = default;
};

struct KitSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const KitSize&, const KitSize&) = default;
};

struct KitPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const KitPoint&, const KitPoint&) = default;
};

// A resolution as a file format records it; the unit is in the format's own numbering.
struct ResolutionRecord {
  int x = 0;
  int y = 0;
  int unit = 0;
};

}  // namespace kit
