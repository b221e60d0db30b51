/*
 * Lays out a pattern whose printed size is in inches, possibly repeated across and down with
 * spacing, over a grid of printer pages. MakePageGeometry and GeometryOnSheet turn paper and
 * margins in millimetres into a printable area in pixels. CountPageGrid divides the printed extent
 * by the page size, and LayoutSheet adds the alignment offsets. PageRect, TileRect,
 * CopiesMeetingPage and PageShares then map one page of the large virtual sheet to the parts of
 * the pattern copies it shows, in sheet, paper and source pixels. Sizes typed by the user pass
 * through Trunc64 and clamps, so extreme values saturate instead of overflowing.
 */
#include "view/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace view {
namespace {

constexpr double kMmPerInch = 25.4;

// trunc toward zero, saturating at the 64-bit range and giving 0 for NaN: sizes typed by
// the user can be anything, and the float-to-integer conversion of an out-of-range value
// is undefined.
std::int64_t Trunc64(double v) {
  // v == v is false only for NaN.
  if (!(v == v)) return 0;
  // Kept below 2^63 (about 9.22e18), so casting the limit itself is defined.
  constexpr double kMax = 9.0e18;
  if (v >= kMax) return static_cast<std::int64_t>(kMax);
  if (v <= -kMax) return -static_cast<std::int64_t>(kMax);
  return static_cast<std::int64_t>(v);
}

int ClampInt(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// ceil of a quotient taken in single precision, as a whole count (0 for anything not
// above 0, saturated).
std::int64_t CeilCount(double extent, double page) {
  // The quotient is rounded to float before the ceil. So 7.50000001 inches over 2.5-inch pages
  // gives 3.0f and 3 pages, where a double quotient of 3.000000004 would give 4.
  if (!(page > 0.0) || !(extent > 0.0)) return 0;
  const float q = static_cast<float>(extent / page);
  // A tiny page size can push the float quotient to infinity; it counts as the int32 maximum.
  if (!std::isfinite(q)) return std::numeric_limits<std::int32_t>::max();
  return std::min<std::int64_t>(Trunc64(std::ceil(static_cast<double>(q))), std::numeric_limits<std::int32_t>::max());
}

}  // namespace

// Margins are taken off the paper, the sides are swapped for landscape, and each side is rounded
// to the nearest pixel. For example, 210 mm paper with 10 mm margins at 600 dpi gives 190 / 25.4 ×
// 600 = 4488.19, which rounds to 4488.
PageGeometry MakePageGeometry(const PaperSpec& paper, PageOrientation orientation, int dpiX, int dpiY) {
  if (dpiX <= 0 || dpiY <= 0) return {};
  double w = paper.widthMm - paper.marginLeftMm - paper.marginRightMm;
  double h = paper.heightMm - paper.marginTopMm - paper.marginBottomMm;
  if (orientation == PageOrientation::Landscape) std::swap(w, h);
  PageGeometry g;
  const std::int64_t hr = Trunc64(w / kMmPerInch * dpiX + 0.5);
  const std::int64_t vr = Trunc64(h / kMmPerInch * dpiY + 0.5);
  // A side of zero pixels or less (margins wider than the paper) or one beyond int returns the
  // default geometry.
  if (hr <= 0 || vr <= 0 || hr > std::numeric_limits<int>::max() || vr > std::numeric_limits<int>::max()) return {};
  g.horzRes = static_cast<int>(hr);
  g.vertRes = static_cast<int>(vr);
  g.dpiX = dpiX;
  g.dpiY = dpiY;
  return g;
}

kit::KitPoint PrintableOrigin(const PaperSpec& paper, PageOrientation orientation, int dpiX, int dpiY) {
  // Turning the sheet a quarter clockwise for landscape puts the portrait bottom margin on
  // the left and the portrait left margin at the top.
  const double left = orientation == PageOrientation::Landscape ? paper.marginBottomMm : paper.marginLeftMm;
  const double top = orientation == PageOrientation::Landscape ? paper.marginLeftMm : paper.marginTopMm;
  // Each margin is rounded to the nearest pixel, as the page sizes are, and clamped into int.
  return {ClampInt(Trunc64(left / kMmPerInch * dpiX + 0.5)), ClampInt(Trunc64(top / kMmPerInch * dpiY + 0.5))};
}

// Starts from a sheet size already measured in pixels and takes each margin off it in whole
// pixels. origin is cleared first, so every failed return leaves it at zero.
PageGeometry GeometryOnSheet(int sheetWidth, int sheetHeight, int dpiX, int dpiY, const PaperSpec& paper,
                             PageOrientation orientation, kit::KitPoint* origin) {
  if (origin) *origin = {};
  if (dpiX <= 0 || dpiY <= 0 || sheetWidth <= 0 || sheetHeight <= 0) return {};
  const bool landscape = orientation == PageOrientation::Landscape;
  const double left = landscape ? paper.marginBottomMm : paper.marginLeftMm;
  const double right = landscape ? paper.marginTopMm : paper.marginRightMm;
  const double top = landscape ? paper.marginLeftMm : paper.marginTopMm;
  const double bottom = landscape ? paper.marginRightMm : paper.marginBottomMm;
  const auto px = [](double mm, int dpi) { return Trunc64(mm / kMmPerInch * dpi + 0.5); };
  const std::int64_t hr = sheetWidth - px(left, dpiX) - px(right, dpiX);
  const std::int64_t vr = sheetHeight - px(top, dpiY) - px(bottom, dpiY);
  // hr above the sheet's width can only come from a negative margin.
  if (hr <= 0 || vr <= 0 || hr > sheetWidth || vr > sheetHeight) return {};
  if (origin) *origin = {ClampInt(px(left, dpiX)), ClampInt(px(top, dpiY))};
  return {static_cast<int>(hr), static_cast<int>(vr), dpiX, dpiY};
}

// Repeated copies take n widths and n − 1 gaps. For example, 3 copies of 2 inches with 0.5-inch
// spacing give 2 × 0.5 + 3 × 2 = 7 inches.
PrintExtent PrintedExtent(const PrintPattern& pattern) {
  PrintExtent e{pattern.width, pattern.height};
  if (pattern.repeat) {
    e.width =
        static_cast<float>(pattern.across - 1) * pattern.spacingX + static_cast<float>(pattern.across) * pattern.width;
    e.height =
        static_cast<float>(pattern.down - 1) * pattern.spacingY + static_cast<float>(pattern.down) * pattern.height;
  }
  return e;
}

PageGrid CountPageGrid(const PrintPattern& pattern, const PageGeometry& geometry) {
  if (!geometry.IsValid()) return {};
  const PrintExtent e = PrintedExtent(pattern);
  // A negative extent counts by its size, as the page count takes the absolute value.
  PageGrid g{CeilCount(std::fabs(e.width), geometry.PageWidthInches()),
             CeilCount(std::fabs(e.height), geometry.PageHeightInches())};
  // An empty grid in either direction makes the whole grid empty, so callers need to test only one
  // side.
  if (g.cols == 0 || g.rows == 0) return {};
  return g;
}

int CountPrintPages(const PrintPattern& pattern, const PageGeometry& geometry) {
  const PageGrid g = CountPageGrid(pattern, geometry);
  const std::int64_t max = std::numeric_limits<std::int32_t>::max();
  if (g.cols == 0 || g.rows == 0) return 0;
  // Tests cols > max / rows so the product is never formed when it would pass the int32 maximum;
  // the count then saturates.
  if (g.cols > max / g.rows) return static_cast<int>(max);
  return static_cast<int>(g.cols * g.rows);
}

// Setting 1 forces portrait and 2 forces landscape. Any other value chooses automatically: a zero
// count loses, fewer pages win, and a tie goes to portrait. For example, 6 portrait pages against
// 4 landscape pages gives landscape.
PageOrientation ChooseOrientation(int setting, unsigned portraitPages, unsigned landscapePages) {
  if (setting == 1) return PageOrientation::Portrait;
  if (setting == 2) return PageOrientation::Landscape;
  if (portraitPages == 0) return landscapePages == 0 ? PageOrientation::Portrait : PageOrientation::Landscape;
  if (landscapePages == 0) return PageOrientation::Portrait;
  return landscapePages < portraitPages ? PageOrientation::Landscape : PageOrientation::Portrait;
}

bool NeedsSheetQuestion(int pages) { return pages > kSheetsWithoutQuestion; }

SheetLayout LayoutSheet(const PrintPattern& pattern, const PageGeometry& geometry, int horzAlignment,
                        int vertAlignment) {
  SheetLayout l;
  if (!geometry.IsValid()) return l;
  l.grid = CountPageGrid(pattern, geometry);
  l.pageW = geometry.PageWidthInches();
  l.pageH = geometry.PageHeightInches();
  const PrintExtent e = PrintedExtent(pattern);
  // The spare room of the last page; never negative (the pages always hold the extent).
  l.offX = std::max(0.0, (static_cast<double>(l.grid.cols) * l.pageW - e.width) * 0.5);
  l.offY = std::max(0.0, (static_cast<double>(l.grid.rows) * l.pageH - e.height) * 0.5);
  if (horzAlignment == 0)
    l.offX = 0.0;
  else if (horzAlignment == 2)
    l.offX *= 2.0;
  if (vertAlignment == 0)
    l.offY = 0.0;
  else if (vertAlignment == 2)
    l.offY *= 2.0;
  // Truncated once here, so every tile and share shifts by the same whole pixels.
  l.offXPixels = Trunc64(l.offX * geometry.dpiX);
  l.offYPixels = Trunc64(l.offY * geometry.dpiY);
  return l;
}

SheetRect Intersect(const SheetRect& a, const SheetRect& b) {
  SheetRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return {};
  return r;
}

// Pages count from 1 in row order across the grid, and right and bottom are inclusive. With 3
// columns, page 5 is row 1, column 1, and starts horzRes pixels from the left.
SheetRect PageRect(const SheetLayout& layout, const PageGeometry& geometry, int page) {
  if (!geometry.IsValid() || layout.grid.cols <= 0 || page < 1) return {};
  const std::int64_t p = page - 1;
  const std::int64_t row = p / layout.grid.cols, col = p % layout.grid.cols;
  const std::int64_t left = col * geometry.horzRes, top = row * geometry.vertRes;
  return {left, top, left + geometry.horzRes - 1, top + geometry.vertRes - 1};
}

// Copy (row, col) starts at (col × (width + spacingX), row × (height + spacingY)) inches; without
// repetition every copy sits at the origin. Right and bottom are measured from the truncated left
// and top before the layout offset is added.
SheetRect TileRect(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout, int row,
                   int col) {
  SheetRect t;
  if (pattern.repeat) {
    t.left = Trunc64((static_cast<double>(pattern.spacingX) + pattern.width) * col * geometry.dpiX);
    t.top = Trunc64((static_cast<double>(pattern.spacingY) + pattern.height) * row * geometry.dpiY);
  }
  t.right = Trunc64(static_cast<double>(pattern.width) * geometry.dpiX + static_cast<double>(t.left));
  t.bottom = Trunc64(static_cast<double>(pattern.height) * geometry.dpiY + static_cast<double>(t.top));
  t.left += layout.offXPixels;
  t.right += layout.offXPixels;
  t.top += layout.offYPixels;
  t.bottom += layout.offYPixels;
  return t;
}

// Scales the longer side to kTemporarySide and keeps the aspect ratio, with the product taken in
// 64 bits. For example, 300×150 gives a short side of kTemporarySide / 2. If the short side rounds
// to 0, the result is empty.
kit::KitSize TemporarySize(int a, int b) {
  if (a <= 0 || b <= 0) return {};
  kit::KitSize s;
  if (a >= b) {
    s = {kTemporarySide, static_cast<int>(static_cast<std::int64_t>(b) * kTemporarySide / a)};
  } else {
    s = {static_cast<int>(static_cast<std::int64_t>(a) * kTemporarySide / b), kTemporarySide};
  }
  if (s.cx <= 0 || s.cy <= 0) return {};
  return s;
}

namespace {

// The copy indices along one axis whose tiles [first + step x i, + size) can meet
// [lo, hi): a superset, checked exactly by the caller.
void AxisRange(bool repeat, int count, double step, std::int64_t offset, std::int64_t size, std::int64_t lo,
               std::int64_t hi, int& first, int& last) {
  // Without repetition only copy 0 exists.
  if (!repeat || count <= 1) {
    first = 0;
    last = 0;
    return;
  }
  if (!(step > 0.0)) {  // copies on top of each other (or a spacing that overlaps them all)
    first = 0;
    last = count - 1;
    return;
  }
  // Each bound is widened by one index so that rounding in step cannot drop a copy. The clamp lets
  // last fall to −1, which leaves an empty range when the page lies before every copy.
  const double f = std::floor(static_cast<double>(lo - offset - size) / step) - 1.0;
  const double l = std::ceil(static_cast<double>(hi - offset) / step) + 1.0;
  first = static_cast<int>(std::clamp(f, 0.0, static_cast<double>(count - 1)));
  last = static_cast<int>(std::clamp(l, -1.0, static_cast<double>(count - 1)));
}

}  // namespace

CopyRange CopiesMeetingPage(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout,
                            const SheetRect& page) {
  CopyRange r;
  if (page.IsEmpty()) return r;
  // One pixel more than the truncated copy size, so the index range leans toward including an edge
  // copy.
  const std::int64_t wPx = Trunc64(static_cast<double>(pattern.width) * geometry.dpiX) + 1;
  const std::int64_t hPx = Trunc64(static_cast<double>(pattern.height) * geometry.dpiY) + 1;
  AxisRange(pattern.repeat, pattern.across, (static_cast<double>(pattern.spacingX) + pattern.width) * geometry.dpiX,
            layout.offXPixels, wPx, page.left, page.right, r.firstCol, r.lastCol);
  AxisRange(pattern.repeat, pattern.down, (static_cast<double>(pattern.spacingY) + pattern.height) * geometry.dpiY,
            layout.offYPixels, hPx, page.top, page.bottom, r.firstRow, r.lastRow);
  return r;
}

std::vector<PageShare> PageShares(const PrintPattern& pattern, const PageGeometry& geometry, const SheetLayout& layout,
                                  int page, int sourceWidth, int sourceHeight) {
  std::vector<PageShare> shares;
  if (!geometry.IsValid() || sourceWidth <= 0 || sourceHeight <= 0 || !(pattern.width > 0.0f) ||
      !(pattern.height > 0.0f))
    return shares;
  // P is in virtual sheet pixels, spanning the whole grid; the share rectangles are derived from
  // it.
  const SheetRect P = PageRect(layout, geometry, page);
  if (P.IsEmpty()) return shares;
  const CopyRange range = CopiesMeetingPage(pattern, geometry, layout, P);
  const double perInchX = static_cast<double>(sourceWidth) / pattern.width;
  const double perInchY = static_cast<double>(sourceHeight) / pattern.height;
  for (int r = range.firstRow; r <= range.lastRow; ++r) {
    for (int c = range.firstCol; c <= range.lastCol; ++c) {
      PageShare s;
      s.row = r;
      s.col = c;
      s.tile = TileRect(pattern, geometry, layout, r, c);
      s.onSheet = Intersect(s.tile, P);
      if (s.onSheet.IsEmpty()) continue;
      const SheetRect& I = s.onSheet;
      // Taking each sheet coordinate modulo the page size gives its position on the physical page;
      // since P starts at a multiple of the page size, this equals the offset from P.
      s.paper = {static_cast<int>(I.left % geometry.horzRes), static_cast<int>(I.top % geometry.vertRes),
                 static_cast<int>(I.right % geometry.horzRes), static_cast<int>(I.bottom % geometry.vertRes)};
      // I relative to the tile, then in source pixels: the whole source spans one copy.
      const double rl = static_cast<double>(I.left - s.tile.left), rr = static_cast<double>(I.right - s.tile.left);
      const double rt = static_cast<double>(I.top - s.tile.top), rb = static_cast<double>(I.bottom - s.tile.top);
      // Sheet pixels become inches through dpi, then source pixels through the source's pixels per
      // inch, clamped to [0, limit].
      const auto toSrc = [](double v, double perInch, int dpi, int limit) {
        return static_cast<int>(std::clamp<std::int64_t>(Trunc64(v / dpi * perInch), 0, limit));
      };
      s.source = {toSrc(rl, perInchX, geometry.dpiX, sourceWidth), toSrc(rt, perInchY, geometry.dpiY, sourceHeight),
                  toSrc(rr, perInchX, geometry.dpiX, sourceWidth), toSrc(rb, perInchY, geometry.dpiY, sourceHeight)};
      const int a = s.source.right - s.source.left, b = s.source.bottom - s.source.top;
      // A share narrower than one source pixel is skipped.
      if (a <= 0 || b <= 0) continue;
      s.temporary = TemporarySize(a, b);
      if (s.temporary.cx <= 0 || s.temporary.cy <= 0) continue;
      // The target is put in order and clamped to the page's printable pixels.
      kit::KitRect d = s.paper;
      if (d.left > d.right) std::swap(d.left, d.right);
      if (d.top > d.bottom) std::swap(d.top, d.bottom);
      d.left = std::max(d.left, 0);
      d.top = std::max(d.top, 0);
      d.right = std::min(d.right, geometry.horzRes - 1);
      d.bottom = std::min(d.bottom, geometry.vertRes - 1);
      s.target = d;
      shares.push_back(s);
    }
  }
  return shares;
}

// ppi averages the temporary's pixels per printed inch in both directions, and the width is ppi ×
// 0.666 / k rounded. For example, 1000 pixels over 2 inches each way gives ppi 500, and k = 1
// gives 333.
int ThickenWidthRaw(int k, kit::KitSize temporary, const kit::KitRect& paper, const PageGeometry& geometry) {
  if (k <= 0 || !geometry.IsValid()) return 0;
  const double dW = paper.right - paper.left, dH = paper.bottom - paper.top;
  if (!(dW > 0.0) || !(dH > 0.0)) return 0;
  const double f = 0.666 / k;
  const double ppi = (temporary.cx / (dW / geometry.horzRes * geometry.PageWidthInches()) +
                      temporary.cy / (dH / geometry.vertRes * geometry.PageHeightInches())) *
                     0.5;
  return ClampInt(Trunc64(std::floor(ppi * f + 0.5)));
}

int ThickenWidth(int k, kit::KitSize temporary, const kit::KitRect& paper, const PageGeometry& geometry) {
  const int n = ThickenWidthRaw(k, temporary, paper, geometry);
  // Each pass of the thickening grows the lines by one pixel on every side; after as many
  // passes as the temporary's longer side nothing is left to grow.
  const int cap = 2 * (std::max(temporary.cx, temporary.cy) + 1);
  return std::min(n, cap);
}

// The label's point in the source frame is scaled to inches within the copy, shifted by the
// alignment offset and the copy's step, and then turned into sheet pixels. A text box centred
// there is clipped to the page. at can be negative when the box starts before the page; nullopt
// means none of the label shows.
std::optional<NumberPlacement> PlaceNumber(double labelX, double labelY, kit::KitSize textSize,
                                           const PrintPattern& pattern, const PageGeometry& geometry,
                                           const SheetLayout& layout, const SourceFrame& frame, int row, int col,
                                           const SheetRect& page) {
  if (frame.width <= 0 || frame.height <= 0 || page.IsEmpty()) return std::nullopt;
  const double stepX = pattern.repeat ? (static_cast<double>(pattern.spacingX) + pattern.width) * col : 0.0;
  const double stepY = pattern.repeat ? (static_cast<double>(pattern.spacingY) + pattern.height) * row : 0.0;
  const double ux = (labelX - frame.left) * pattern.width / frame.width;
  const double uy = (labelY - frame.top) * pattern.height / frame.height;
  const std::int64_t x = Trunc64((ux + layout.offX + stepX) * geometry.dpiX);
  const std::int64_t y = Trunc64((uy + layout.offY + stepY) * geometry.dpiY);
  const std::int64_t hw = textSize.cx / 2, hh = textSize.cy / 2;
  const SheetRect box{x - hw, y - hh, x + hw, y + hh};
  const SheetRect shown = Intersect(box, page);
  if (shown.IsEmpty()) return std::nullopt;
  NumberPlacement n;
  n.at = {static_cast<int>(box.left - page.left), static_cast<int>(box.top - page.top)};
  n.clip = {static_cast<int>(shown.left - page.left), static_cast<int>(shown.top - page.top),
            static_cast<int>(shown.right - page.left), static_cast<int>(shown.bottom - page.top)};
  return n;
}

// Inclusive bounds become exclusive by adding 1, and an edge within one pixel of the image's
// border snaps to it. For example, at width 100, a right bound of 98 becomes 99 and then snaps to
// 100. Any rectangle left out of range or empty gives the whole image.
kit::KitRect SnapTrim(const kit::KitRect& b, int width, int height) {
  kit::KitRect r{b.left, b.top, b.right + 1, b.bottom + 1};
  if (r.left <= 1) r.left = 0;
  if (r.top <= 1) r.top = 0;
  if (r.right >= width - 1) r.right = width;
  if (r.bottom >= height - 1) r.bottom = height;
  if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.right <= r.left || r.bottom <= r.top)
    return {0, 0, width, height};
  return r;
}

}  // namespace view
