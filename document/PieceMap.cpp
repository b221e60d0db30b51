/*
 * Holds the process-wide piece id counter and the growth of a FloatRect box, one point at a time.
 */
#include "document/PieceMap.h"

int g_nextPieceId = 0;

void FloatRect::Extend(float x, float y, float margin) {
  if (IsEmpty()) {
    left = right = x;
    top = bottom = y;
    // Zero clears the empty mark, so the next call widens this box instead of restarting it.
    empty = 0.0f;
    if (margin > 0.0f) {
      left -= margin;
      top -= margin;
      right += margin;
      bottom += margin;
    }
    return;
  }
  // Example: box 2..5, x = 7, margin 1: 6 is not below 2, so right becomes 8.
  if (x - margin < left) {
    left = x - margin;
  } else if (x + margin > right) {
    right = x + margin;
  }
  if (y - margin < top) {
    top = y - margin;
  } else if (y + margin > bottom) {
    bottom = y + margin;
  }
}
