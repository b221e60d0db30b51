// Pictures on wx device contexts and bitmaps. CRasterImage itself stays free of wx; these
// free functions take the image. Each returns a status like the image's own operations:
// 0 success, 5 no pixels, otherwise the kit's error code, which is also left in
// kit::GetLastKitError().
#pragma once

#include "imaging/kit/kit_types.h"

class CRasterImage;
class wxBitmap;
class wxDC;
class wxImage;

namespace platform {

// A 24-bit wxImage of the picture; 8- and 1-bit pictures are expanded through their palette.
[[nodiscard]] int ToImage(const CRasterImage& image, wxImage& out);

// A screen bitmap of the picture. On failure `bitmap` is left as it was.
[[nodiscard]] int ToBitmap(const CRasterImage& image, wxBitmap& bitmap);

// The whole picture, unscaled, with its top-left corner at `at`.
int Draw(const CRasterImage& image, wxDC& dc, kit::KitPoint at);

// The whole picture scaled into `rect` (left/top inclusive, right/bottom exclusive). On a
// printer the picture is handed over at full resolution and the printer scales it; on the
// screen it is smoothed to the rectangle's size first.
int StretchDraw(const CRasterImage& image, wxDC& dc, kit::KitRect rect);

// Size of a bitmap (from the clipboard); false when the bitmap is not valid.
bool GetBitmapDimensions(const wxBitmap& bitmap, int* width, int* height);

// A 24-bit picture of a bitmap, transparent pixels composited over white. On failure
// `target` is left as it was.
[[nodiscard]] int BitmapToRgb(const wxBitmap& bitmap, CRasterImage& target);

}  // namespace platform
