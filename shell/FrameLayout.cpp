/*
 * Places the step panel, a bar, the view, a bar and the palette left to right; the view gets the
 * rest.
 */
#include "shell/FrameLayout.h"

#include <algorithm>

namespace shell {

ColumnLayout LayoutColumns(int clientWidth, int idealStepWidth) {
  ColumnLayout c;
  c.stepWidth = std::max(1, idealStepWidth);
  // Example: width 800, step 200 gives view 514, viewX 207, paletteX 728.
  c.viewWidth = std::max(1, clientWidth - c.stepWidth - (kPaletteColumnWidth + 2 * kColumnBarWidth));
  c.paletteWidth = kPaletteColumnWidth;
  c.viewX = c.stepWidth + kColumnBarWidth;
  c.paletteX = c.viewX + c.viewWidth + kColumnBarWidth;
  return c;
}

}  // namespace shell
