// The few drawing operations the view's overlays need, straight into an RgbCanvas. Every
// operation clips to the canvas, so callers pass shapes that reach past it (or lie far
// outside it, when the picture is zoomed and scrolled) without checks of their own.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_types.h"
#include "view/RgbCanvas.h"

namespace view {

void FillRect(RgbCanvas& canvas, kit::KitRect r, kit::ColorRef colour);

// The outline of a rectangle one pixel wide, inside it: columns left and right - 1, rows
// top and bottom - 1. Nothing for an empty or inverted rectangle.
void FrameRect(RgbCanvas& canvas, kit::KitRect r, kit::ColorRef colour);

// The same outline, each pixel exclusive-or'ed once with `mask` (red in the low byte).
// Drawing it twice at the same place restores the pixels.
void XorFrameRect(RgbCanvas& canvas, kit::KitRect r, kit::ColorRef mask);

// A dotted line along a row (x0 to x1 exclusive) or a column (y0 to y1 exclusive): runs of
// `on` pixels in `ink` and `off` pixels in `gap`, counted from the line's start.
void DottedRow(RgbCanvas& canvas, int y, int x0, int x1, int on, int off, kit::ColorRef ink, kit::ColorRef gap);
void DottedColumn(RgbCanvas& canvas, int x, int y0, int y1, int on, int off, kit::ColorRef ink, kit::ColorRef gap);

// A line three pixels thick from a to b, ends included.
void ThickLine(RgbCanvas& canvas, kit::KitPoint a, kit::KitPoint b, kit::ColorRef colour);

// Paints `colour` through a coverage mask (0 transparent .. 255 solid) whose top-left
// corner lies at (x, y).
void BlendMask(RgbCanvas& canvas, int x, int y, int maskWidth, int maskHeight, const std::uint8_t* coverage,
               kit::ColorRef colour);

}  // namespace view
