// The main window's three fixed columns: the step panel at its ideal width, the glass
// palette at 72 pixels, and the pattern view taking the rest. Two 7-pixel bars separate
// them; the bars cannot be dragged.
#pragma once

namespace shell {

inline constexpr int kPaletteColumnWidth = 72;
inline constexpr int kColumnBarWidth = 7;

struct ColumnLayout {
  int stepWidth = 1;
  int viewWidth = 1;
  int paletteWidth = kPaletteColumnWidth;
  int viewX = 0;     // left edge of the view column
  int paletteX = 0;  // left edge of the palette column
};

// Columns for a client area `clientWidth` wide whose step panel wants `idealStepWidth`.
// Every column is at least 1 pixel wide.
ColumnLayout LayoutColumns(int clientWidth, int idealStepWidth);

}  // namespace shell
