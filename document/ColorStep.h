// One colouring that undo can take back: the clicked point, the glass the piece had before
// (the default glass when the region had no piece), and whether it had none.
#pragma once

#include "document/Glass.h"

struct ColorStep {
  int x = 0;
  int y = 0;
  CGlass glass;  // copied without its texture (CGlass's copy rule)
  bool wasEmpty = true;

  ColorStep() = default;
  // A colouring of a region that had no piece.
  ColorStep(int px, int py) : x(px), y(py) {}
  // A colouring of a piece that had the given glass.
  ColorStep(int px, int py, const CGlass& before) : x(px), y(py), glass(before), wasEmpty(false) {}
};
