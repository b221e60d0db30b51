// Page geometry of a tiled print, without a printer. The pattern (or a grid of repeated
// copies of it) lies on one large virtual sheet made of whole printer pages; each page
// prints the part of each copy that falls on it. Counting, preview and printing all use
// these functions on one PageGeometry, so the page count the dialog shows, the pages the
// preview draws and the pages the printer gets always agree.
//
// Device pixels are the printer's: HR x VR of printable area at dpiX x dpiY. Rectangles on
// the virtual sheet are 64-bit (a grid of large copies at printer resolution exceeds int);
// rectangles on one page fit an int.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/kit/kit_types.h"

namespace view {

// The printable area of one page in device pixels and the device's resolution.
struct PageGeometry {
  int horzRes = 0;  // HR
  int vertRes = 0;  // VR
  int dpiX = 0;
  int dpiY = 0;

  bool IsValid() const { return horzRes > 0 && vertRes > 0 && dpiX > 0 && dpiY > 0; }
  double PageWidthInches() const { return dpiX > 0 ? static_cast<double>(horzRes) / dpiX : 0.0; }
  double PageHeightInches() const { return dpiY > 0 ? static_cast<double>(vertRes) / dpiY : 0.0; }
};

// A sheet of paper and its unprintable margins, in millimetres, as the page setup keeps
// them; the sheet's sides as for portrait.
struct PaperSpec {
  double widthMm = 215.9;  // Letter
  double heightMm = 279.4;
  double marginLeftMm = 6.35;
  double marginTopMm = 6.35;
  double marginRightMm = 6.35;
  double marginBottomMm = 6.35;
};

enum class PageOrientation { Portrait = 1, Landscape = 2 };

// The printable area of the sheet at the given resolution, turned for landscape (the
// sheet's long side across; the margins turn with it). Invalid (all zero) when the sheet
// leaves no printable area or the resolution is not positive.
PageGeometry MakePageGeometry(const PaperSpec& paper, PageOrientation orientation, int dpiX, int dpiY);
// Where the printable area starts on the sheet, in device pixels (the turned left and top
// margins).
kit::KitPoint PrintableOrigin(const PaperSpec& paper, PageOrientation orientation, int dpiX, int dpiY);

// The printable area on a sheet a device reports whole (sheetWidth x sheetHeight device
// pixels, already turned for its orientation): the sheet less the turned margins, and
// where that area starts. Invalid when nothing is left.
PageGeometry GeometryOnSheet(int sheetWidth, int sheetHeight, int dpiX, int dpiY, const PaperSpec& paper,
                             PageOrientation orientation, kit::KitPoint* origin);

// One copy's printed size and the repetition grid, in inches.
struct PrintPattern {
  float width = 0.0f;
  float height = 0.0f;
  bool repeat = false;
  int across = 1;
  int down = 1;
  float spacingX = 0.0f;
  float spacingY = 0.0f;

  // Copies across and down actually printed: 1 x 1 without repetitions, at least 1 each.
  int CopiesAcross() const { return repeat && across > 1 ? across : 1; }
  int CopiesDown() const { return repeat && down > 1 ? down : 1; }
};

// The printed extent of the whole print in inches, in single precision: one copy, or the
// copies and the spacing between them.
struct PrintExtent {
  float width = 0.0f;
  float height = 0.0f;
};
PrintExtent PrintedExtent(const PrintPattern& pattern);

// Pages across and down the virtual sheet: ceil of the extent over the page size, the
// quotient rounded to single precision first. 0 for an invalid geometry or a non-positive
// extent; saturates instead of overflowing.
struct PageGrid {
  std::int64_t cols = 0;
  std::int64_t rows = 0;
};
PageGrid CountPageGrid(const PrintPattern& pattern, const PageGeometry& geometry);

// Pages needed on that geometry: cols x rows, saturated at INT32_MAX; 0 when the geometry
// is unusable (no page size or resolution), never a division by zero.
int CountPrintPages(const PrintPattern& pattern, const PageGeometry& geometry);

// Orientation settings: 0 automatic, 1 portrait, 2 landscape.
// Automatic takes the orientation with fewer pages, portrait on a tie. A count of 0 means
// the count failed and never wins: with one count failed the other orientation is taken,
// with both failed portrait.
PageOrientation ChooseOrientation(int setting, unsigned portraitPages, unsigned landscapePages);

// Prints above this many sheets ask the user first.
inline constexpr int kSheetsWithoutQuestion = 50;
bool NeedsSheetQuestion(int pages);

// Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom.
// Other values centre.
struct SheetLayout {
  PageGrid grid;
  double pageW = 0.0;  // inches
  double pageH = 0.0;
  double offX = 0.0;  // where the print starts on the virtual sheet, inches
  double offY = 0.0;
  std::int64_t offXPixels = 0;  // trunc(offX x dpiX)
  std::int64_t offYPixels = 0;
};
SheetLayout LayoutSheet(const PrintPattern& pattern, const PageGeometry& geometry, int horzAlignment,
                        int vertAlignment);

// A rectangle on the virtual sheet, right and bottom exclusive.
struct SheetRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const SheetRect&, const SheetRect&) = default;
};
SheetRect Intersect(const SheetRect& a, const SheetRect& b);

// Page `page` (from 1) on the virtual sheet: pages run left to right, then top to bottom;
// each takes HR - 1 columns and VR - 1 rows, so its last device column and row stay blank.
SheetRect PageRect(const SheetLayout& layout, const PageGeometry& geometry, int page);

// Copy (row, col) on the virtual sheet, alignment offset included.
SheetRect TileRect(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout, int row,
                   int col);

// The rectangle of the source picture that spans one copy (all of it, or the part left
// after trimming), in that picture's pixels.
struct SourceFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// One copy's part of one page.
struct PageShare {
  int row = 0;  // the copy
  int col = 0;
  SheetRect tile;          // T
  SheetRect onSheet;       // I = T meets P
  kit::KitRect paper;      // D: I relative to the page, before clamping
  kit::KitRect target;     // D clamped to the page: where the temporary is stretched
  kit::KitRect source;     // in the source picture's pixels, relative to the frame; right/bottom exclusive
  kit::KitSize temporary;  // size of the resampled temporary; the longer side is 1000
};

inline constexpr int kTemporarySide = 1000;

// The temporary's size for a source rectangle of a x b pixels: 1000 on the longer side,
// the other side in proportion (truncated). {0, 0} when a side would be 0 or less.
kit::KitSize TemporarySize(int a, int b);

// Every share of the page, copies in row order, then column order. Only copies whose tile
// can meet the page are visited, so a grid of thousands of copies costs what the copies on
// the page cost. Shares whose source rectangle or temporary would be empty are left out.
std::vector<PageShare> PageShares(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout,
                                  int page, int sourceWidth, int sourceHeight);

// The range of copies (inclusive) whose tiles can meet the page rectangle; empty when
// first > last.
struct CopyRange {
  int firstRow = 0, lastRow = -1, firstCol = 0, lastCol = -1;
};
CopyRange CopiesMeetingPage(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout,
                            const SheetRect& page);

// Printed line width (profile "width"): -1 unchanged, 0 hairthin, k > 0 thinned and then
// thickened to 0.666 / k inch. The thickening width in temporary pixels for a share:
// ppi := (tw / (dW / dpiX) + th / (dH / dpiY)) / 2 with D = dW x dH device pixels;
// n := floor(ppi x 0.666 / k + 0.5). 0 for k <= 0.
int ThickenWidthRaw(int k, kit::KitSize temporary, const kit::KitRect& paper, const PageGeometry& geometry);
// The same, bounded: a sliver share (a few device pixels showing a whole temporary) asks
// for a width far beyond the temporary itself; more passes than the temporary's longer
// side only paint pixels that are already painted, so the width is capped there.
int ThickenWidth(int k, kit::KitSize temporary, const kit::KitRect& paper, const PageGeometry& geometry);

// A piece number on the page: where its text starts and the clip rectangle, both relative
// to the page.
struct NumberPlacement {
  kit::KitPoint at;
  kit::KitRect clip;
};

// The number's box is centred on the label point mapped to the virtual sheet: the label
// (in working-image pixels) is placed through the frame of the working image that spans
// the copy (the whole image, or the trimmed part the print image holds). nullopt when the
// box misses the page.
std::optional<NumberPlacement> PlaceNumber(double labelX, double labelY, kit::KitSize textSize,
                                           const PrintPattern& pattern, const PageGeometry& geometry,
                                           const SheetLayout& layout, const SourceFrame& frame, int row, int col,
                                           const SheetRect& page);

// The print image's trim rectangle (right/bottom exclusive) from the content bounds of the
// thinned working image (inclusive), snapped to the image edges when within one pixel.
kit::KitRect SnapTrim(const kit::KitRect& inclusiveBounds, int width, int height);

}  // namespace view
