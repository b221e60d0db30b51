// The GDI record player on Cairo, and the EMF record reader that drives it.
#include "imaging/kit/kit_emf_player.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_dib_private.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// Caps the SaveDC stack. A SaveDC past this depth pushes no DC copy and makes no cairo_save, so
// the two stacks stay paired, and a later RestoreDC can only pop what was actually pushed.
constexpr std::size_t kMaxSavedStates = 1024;
constexpr double kMaxCoordinate = 1e9;  // logical values beyond this make the shape be skipped

// Only the low four bits of a pen's stored style are compared with these values. The higher bits
// (end cap, join, geometric flag) are read separately in FillAndStroke.
enum PenStyle : int { kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5 };
// Values stored in Object::style for brushes. kBsPattern is only set by CreatePatternBrush, which
// also attaches the tile data.
enum BrushStyle : int { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3 };

// Rejects NaN, infinities and any magnitude of kMaxCoordinate or more. For example, 5e8 passes but
// -2e9 fails. It is used both on matrix entries and on device coordinates before drawing.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < kMaxCoordinate; }

// Text is drawn in one of the three metric-compatible families we ship, chosen from the
// face name the picture asks for. Passing arbitrary names on would make the font
// libraries cache a new pattern for every name a file invents.
const char* FontFamilyFor(const std::string& face) {
  // Lower-cases the face so the substring tests are case-insensitive: "COURIER New" becomes
  // "courier new" and matches "courier".
  std::string lower;
  for (char c : face) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* word) { return lower.find(word) != std::string::npos; };
  // The monospace test runs first, so a face matching both lists, such as "Fixed Serif", gets the
  // mono family.
  if (has("courier") || has("mono") || has("consol") || has("fixed")) return "Liberation Mono";
  // A face containing both a serif word and "sans" ("Book Sans", or "Sans Serif" through "serif")
  // goes to the sans family.
  if (has("times") || has("serif") || has("roman") || has("georgia") || has("garamond") || has("book"))
    return has("sans") ? "Liberation Sans" : "Liberation Serif";
  // Every unmatched face falls back to the sans family, an empty one included.
  return "Liberation Sans";
}

}  // namespace

// Keeps the caller's cairo context and output scale. m_origin is a device offset that
// PageTransform subtracts, so that point of the picture lands at output (0, 0).
GdiPlayer::GdiPlayer(cairo_t* cr, double pixelsPerMmX, double pixelsPerMmY, GdiPoint origin, std::size_t objectSlots)
    : m_cr(cr), m_ppmmX(pixelsPerMmX), m_ppmmY(pixelsPerMmY), m_origin(origin) {
  // The object table is clamped to 65536 slots. Every Create* and DeleteObject ignores indexes
  // beyond the table, so a huge slot count in a file cannot force a huge allocation.
  m_objects.resize(std::min<std::size_t>(objectSlots, 65536));
  m_dc.pen.kind = Kind::Pen;
  m_dc.pen.style = kPsSolid;
  m_dc.brush.kind = Kind::Brush;
  m_dc.brush.style = kBsSolid;
  // The initial brush is solid white, so filled shapes drawn before any SelectObject come out
  // white.
  m_dc.brush.color = 0xFFFFFF;
  m_dc.font.kind = Kind::Font;
}

// Each entry still on m_saved matches exactly one cairo_save made by SaveDC. Restoring once per
// entry hands the caller's context back at the nesting depth it arrived with.
GdiPlayer::~GdiPlayer() {
  for (std::size_t i = 0; i < m_saved.size(); ++i) cairo_restore(m_cr);
}

// ---- mapping ----

void GdiPlayer::SetMapMode(int mode) {
  // Modes outside the known range are ignored and the previous mode stays.
  if (mode >= kMmText && mode <= kMmAnisotropic) m_dc.mapMode = mode;
}
void GdiPlayer::SetWindowOrg(double x, double y) { m_dc.windowOrg = {x, y}; }
void GdiPlayer::SetWindowExt(double x, double y) {
  // Zero extents are refused because PageTransform divides by the window extent. A zero viewport
  // extent would make the matrix singular.
  if (x != 0 && y != 0) m_dc.windowExt = {x, y};
}
void GdiPlayer::SetViewportOrg(double x, double y) { m_dc.viewportOrg = {x, y}; }
// A zero viewport extent would give a zero scale and a singular matrix, so such a call keeps the
// old extent.
void GdiPlayer::SetViewportExt(double x, double y) {
  if (x != 0 && y != 0) m_dc.viewportExt = {x, y};
}
// Offsets add to the current origin rather than replacing it; two calls of (10, 0) move it by 20.
void GdiPlayer::OffsetWindowOrg(double dx, double dy) {
  m_dc.windowOrg.x += dx;
  m_dc.windowOrg.y += dy;
}
void GdiPlayer::OffsetViewportOrg(double dx, double dy) {
  m_dc.viewportOrg.x += dx;
  m_dc.viewportOrg.y += dy;
}
// Zero denominators are dropped. The result goes through SetWindowExt, so a zero numerator also
// leaves the extent unchanged. For example, extent 1000 scaled by 1/2 becomes 500.
void GdiPlayer::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen == 0 || yDen == 0) return;
  SetWindowExt(m_dc.windowExt.x * xNum / xDen, m_dc.windowExt.y * yNum / yDen);
}
// Same rules as ScaleWindowExt, applied to the viewport extent.
void GdiPlayer::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen == 0 || yDen == 0) return;
  SetViewportExt(m_dc.viewportExt.x * xNum / xDen, m_dc.viewportExt.y * yNum / yDen);
}

// A single non-finite element rejects the whole matrix, and the previous world transform stays in
// force.
void GdiPlayer::SetWorldTransform(const double m[6]) {
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(m[i])) return;
  m_dc.world = Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
}

// Mode 1 resets to identity and ignores the matrix, 2 applies the new matrix before the current
// one, 3 applies it after, and 4 replaces the current one. Other modes do nothing. Like
// SetWorldTransform, a non-finite element cancels the call.
void GdiPlayer::ModifyWorldTransform(const double m[6], int mode) {
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(m[i])) return;
  const Affine t{m[0], m[1], m[2], m[3], m[4], m[5]};
  // a then b: the result maps p to b(a(p)).
  auto then = [](const Affine& a, const Affine& b) {
    Affine r;
    // Worked example: a is a translation by (5, 0) and b scales by 2. Then r.x0 = 2*5 + 0*0 + 0 =
    // 10, so the origin maps to (10, 0), which is b(a(0, 0)).
    r.xx = b.xx * a.xx + b.xy * a.yx;
    r.xy = b.xx * a.xy + b.xy * a.yy;
    r.x0 = b.xx * a.x0 + b.xy * a.y0 + b.x0;
    r.yx = b.yx * a.xx + b.yy * a.yx;
    r.yy = b.yx * a.xy + b.yy * a.yy;
    r.y0 = b.yx * a.x0 + b.yy * a.y0 + b.y0;
    return r;
  };
  switch (mode) {
    case 1: m_dc.world = Affine{}; break;
    case 2: m_dc.world = then(t, m_dc.world); break;  // the new transform applies first
    // Here the existing world transform runs first and the new matrix is applied to its output.
    case 3: m_dc.world = then(m_dc.world, t); break;
    case 4: m_dc.world = t; break;
    default: break;
  }
}

// Builds the logical-to-pixel mapping from the map mode, the window and viewport origins and
// extents, and the device origin offset. Only the diagonal and the offsets are filled in, and
// ApplyMatrix and DeviceScale read only those four fields.
GdiPlayer::Affine GdiPlayer::PageTransform() const {
  // Text mode and any unlisted mode map one logical unit to one output pixel.
  double sx = 1, sy = 1;
  const Dc& d = m_dc;
  auto metric = [&](double mmPerUnit) {
    sx = mmPerUnit * m_ppmmX;
    sy = -mmPerUnit * m_ppmmY;  // y grows upwards in the fixed modes
  };
  switch (d.mapMode) {
    // Example: with 4 pixels per mm, a tenth of a millimetre per unit gives sx = 0.4 and sy =
    // -0.4.
    case kMmLoMetric: metric(0.1); break;
    case kMmHiMetric: metric(0.01); break;
    case kMmLoEnglish: metric(0.254); break;
    case kMmHiEnglish: metric(0.0254); break;
    // A twip is 1/1440 inch, which is 25.4/1440 mm per unit.
    case kMmTwips: metric(25.4 / 1440.0); break;
    case kMmIsotropic:
    case kMmAnisotropic:
      sx = d.viewportExt.x / d.windowExt.x;
      sy = d.viewportExt.y / d.windowExt.y;
      // Isotropic mode uses the smaller magnitude on both axes and keeps each sign, so the aspect
      // ratio is preserved. For example, sx = 2 and sy = -0.5 become 0.5 and -0.5.
      if (d.mapMode == kMmIsotropic) {
        const double s = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    default: break;
  }
  Affine p;
  p.xx = sx;
  p.yy = sy;
  // This sends the window origin to the viewport origin, shifted by m_origin. Example: windowOrg.x
  // = 100, sx = 0.5, viewportOrg.x = 0 and m_origin.x = 10 give x0 = -60, so logical x 100 maps to
  // 50 - 60 = -10.
  p.x0 = d.viewportOrg.x - sx * d.windowOrg.x - m_origin.x;
  p.y0 = d.viewportOrg.y - sy * d.windowOrg.y - m_origin.y;
  return p;
}

// Installs world-then-page as the cairo matrix, so path coordinates added next are taken in
// logical units. Returns false and leaves the cairo matrix untouched when the product is
// degenerate; every drawing caller then skips its shape.
bool GdiPlayer::ApplyMatrix() {
  const Affine p = PageTransform();
  const Affine& w = m_dc.world;
  cairo_matrix_t m;
  // The page transform has no shear terms, so page times world reduces to scaling the rows of the
  // world matrix by sx and sy and then adding the page offsets.
  m.xx = p.xx * w.xx;
  m.xy = p.xx * w.xy;
  m.x0 = p.xx * w.x0 + p.x0;
  m.yx = p.yy * w.yx;
  m.yy = p.yy * w.yy;
  m.y0 = p.yy * w.y0 + p.y0;
  const double det = m.xx * m.yy - m.xy * m.yx;
  // A singular or absurd matrix would put the Cairo context into a permanent error state.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !Finite(m.x0) || !Finite(m.y0) || !Finite(m.xx) ||
      !Finite(m.xy) || !Finite(m.yx) || !Finite(m.yy))
    return false;
  cairo_set_matrix(m_cr, &m);
  return true;
}

// Returns the square root of the determinant's magnitude for the combined linear part, which is
// the geometric mean of the two axis scales. It converts logical pen widths and font heights to
// pixels. Example: sx = 2, sy = -2 and an identity world give det = -4, so the scale is 2. A
// non-finite determinant yields 1.
double GdiPlayer::DeviceScale() const {
  const Affine p = PageTransform();
  const Affine& w = m_dc.world;
  const double det = (p.xx * w.xx) * (p.yy * w.yy) - (p.xx * w.xy) * (p.yy * w.yx);
  return std::isfinite(det) ? std::sqrt(std::fabs(det)) : 1.0;
}

// Pushes a full copy of the DC fields and saves the cairo state, which carries the clip. Past
// kMaxSavedStates the whole call is a no-op.
void GdiPlayer::SaveDC() {
  if (m_saved.size() >= kMaxSavedStates) return;
  m_saved.push_back(m_dc);
  cairo_save(m_cr);
}

// A negative value pops that many states, clamped to the stack size. A positive value n restores
// the state saved as the n-th entry and drops everything above it. For example, with three saves,
// RestoreDC(2) pops 3 - 2 + 1 = 2. Zero, or a level above the stack size, pops nothing.
void GdiPlayer::RestoreDC(int which) {
  std::size_t pops = 0;
  if (which < 0)
    pops = std::min<std::size_t>(static_cast<std::size_t>(-static_cast<std::int64_t>(which)), m_saved.size());
  else if (which > 0 && static_cast<std::size_t>(which) <= m_saved.size())
    pops = m_saved.size() - static_cast<std::size_t>(which) + 1;
  for (std::size_t i = 0; i < pops; ++i) {
    // Each pop restores the DC copy and the matching cairo state together, so clip regions set
    // after the save are undone along with the DC fields.
    m_dc = m_saved.back();
    m_saved.pop_back();
    cairo_restore(m_cr);
  }
}

// ---- objects ----

void GdiPlayer::CreatePen(std::uint32_t index, int style, double width, ColorRef color) {
  // An out-of-range slot is ignored. The width's sign is dropped and a non-finite width becomes 0,
  // which FillAndStroke draws as one pixel. The colour keeps only its low 24 bits. The style is
  // stored whole, because its cap, join and geometric bits are decoded at stroke time.
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Pen;
  o.style = style;
  o.width = std::isfinite(width) ? std::fabs(width) : 0;
  o.color = color & 0xFFFFFF;
  m_objects[index] = o;
}

// The hatch value only matters when the style is kBsHatched. The colour is masked to 24 bits as
// for pens.
void GdiPlayer::CreateBrush(std::uint32_t index, int style, ColorRef color, int hatch) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Brush;
  o.style = style;
  o.color = color & 0xFFFFFF;
  o.hatch = hatch;
  m_objects[index] = o;
}

// Tiles outside 1..256 pixels on either side become a solid grey brush instead. rgb must hold
// width*height*3 bytes of RGB triples, which FillAndStroke reads row by row.
void GdiPlayer::CreatePatternBrush(std::uint32_t index, const std::uint8_t* rgb, int width, int height) {
  if (index >= m_objects.size()) return;
  if (width <= 0 || height <= 0 || width > 256 || height > 256) {
    CreateBrush(index, kBsSolid, 0x808080, 0);
    return;
  }
  Object o;
  o.kind = Kind::Brush;
  o.style = kBsPattern;
  // The pixels are held in a shared, immutable buffer, so copies of the Object selected into the
  // DC or kept in saved states all refer to one buffer.
  o.pattern = std::make_shared<const std::vector<std::uint8_t>>(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
  o.patternWidth = width;
  o.patternHeight = height;
  m_objects[index] = o;
}

// The font description is kept as given. TextOut maps its face, height, weight, italic flag and
// escapement onto Pango at draw time.
void GdiPlayer::CreateFont(std::uint32_t index, const GdiFont& font) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Font;
  o.font = font;
  m_objects[index] = o;
}

// Marks a slot as occupied by an object this player cannot draw with. LowestFreeSlot then skips
// the slot and SelectObject leaves the current selection alone for it.
void GdiPlayer::CreatePlaceholder(std::uint32_t index) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Other;
  m_objects[index] = o;
}

// Scans from slot 0 and reports the first Empty slot. Returns false, leaving *index untouched,
// when every slot is in use.
bool GdiPlayer::LowestFreeSlot(std::uint32_t* index) const {
  for (std::size_t i = 0; i < m_objects.size(); ++i)
    if (m_objects[i].kind == Kind::Empty) {
      *index = static_cast<std::uint32_t>(i);
      return true;
    }
  return false;
}

// An index with the top bit set names a built-in object by its low bits and replaces the DC
// selection directly, without touching m_objects. Any other index selects a copy of the object
// stored in that slot.
void GdiPlayer::SelectObject(std::uint32_t index) {
  if (index & 0x80000000u) {
    const std::uint32_t stock = index & 0x7FFFFFFFu;
    Object o;
    switch (stock) {
      case 0: case 1: case 2: case 3: case 4: case 18: {
        // Stock indexes 0 to 4 step from white through two greys and a dark grey to black. Index
        // 18 is handled separately as white.
        static const ColorRef kGreys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        o.kind = Kind::Brush;
        o.style = kBsSolid;
        o.color = stock == 18 ? 0xFFFFFF : kGreys[stock];
        m_dc.brush = o;
        break;
      }
      case 5: o.kind = Kind::Brush; o.style = kBsNull; m_dc.brush = o; break;
      case 6: case 7: case 19:
        o.kind = Kind::Pen;
        o.style = kPsSolid;
        // Stock index 6 is a white pen; 7 and 19 are black pens.
        o.color = stock == 6 ? 0xFFFFFF : 0;
        m_dc.pen = o;
        break;
      case 8: o.kind = Kind::Pen; o.style = kPsNull; m_dc.pen = o; break;
      // Stock font indexes select an Object holding a default GdiFont, so TextOut uses whatever
      // defaults GdiFont carries.
      case 10: case 11: case 12: case 13: case 14: case 16: case 17:
        o.kind = Kind::Font;
        m_dc.font = o;
        break;
      // Other stock indexes, such as 9 or 15, change nothing.
      default: break;
    }
    return;
  }
  // The object is copied into the DC. Deleting or re-creating the slot afterwards does not alter
  // what is selected.
  if (index >= m_objects.size()) return;
  const Object& o = m_objects[index];
  switch (o.kind) {
    case Kind::Pen: m_dc.pen = o; break;
    case Kind::Brush: m_dc.brush = o; break;
    case Kind::Font: m_dc.font = o; break;
    // Empty and placeholder slots leave the current selection as it was.
    default: break;
  }
}

void GdiPlayer::DeleteObject(std::uint32_t index) {
  // Stock handles carry the top bit and so always fall outside the table; deleting them is a
  // no-op.
  if (index < m_objects.size()) m_objects[index] = Object{};
}

// ---- drawing helpers ----

void GdiPlayer::SetSource(ColorRef c) {
  cairo_set_source_rgb(m_cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

// Outside a BeginPath bracket each shape starts from an empty path. Inside the bracket, shapes are
// appended to the path being built. Cairo stores path points in device space as they are added, so
// later matrix changes do not move earlier segments.
bool GdiPlayer::StartShape() {
  if (!m_inPath) cairo_new_path(m_cr);
  return ApplyMatrix();
}

void GdiPlayer::FinishShape(bool fill, bool stroke) {
  if (m_inPath) return;  // the shape stays in the path bracket
  FillAndStroke(fill, stroke);
}

// Computes the device scale before resetting the cairo matrix, because widths and dash lengths are
// then given in output pixels. The fill uses a preserving call so the stroke can reuse the same
// path. The path is cleared at the end on every branch.
void GdiPlayer::FillAndStroke(bool fill, bool stroke) {
  const double scale = DeviceScale();
  cairo_identity_matrix(m_cr);  // the path is in output pixels now; widths are too
  const Object& brush = m_dc.brush;
  // A pattern style without tile data is treated like a null brush, and no fill happens.
  const bool patterned = brush.style == kBsPattern && brush.pattern;
  // Null brushes and unknown styles skip the fill but can still be stroked.
  if (fill && (brush.style == kBsSolid || brush.style == kBsHatched || patterned)) {
    // Poly-fill mode 2 selects the winding rule; any other value gives even-odd.
    cairo_set_fill_rule(m_cr, m_dc.polyFillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (patterned) {
      // The tile repeats from the picture's origin.
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, brush.patternWidth, brush.patternHeight);
      // If cairo cannot create the tile, the fill is skipped, but the surface object is still
      // destroyed below.
      if (cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS) {
        // Cairo needs a flush before direct writes to image data and mark_dirty afterwards;
        // without them, cached copies of the surface could be used instead.
        cairo_surface_flush(tile);
        std::uint8_t* data = cairo_image_surface_get_data(tile);
        const int stride = cairo_image_surface_get_stride(tile);
        const std::uint8_t* src = brush.pattern->data();
        for (int r = 0; r < brush.patternHeight; ++r) {
          auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
          for (int c = 0; c < brush.patternWidth; ++c, src += 3)
            row[c] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
        }
        cairo_surface_mark_dirty(tile);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // Nearest-neighbour filtering keeps tile pixels hard-edged when the repeat does not land
        // on whole pixels.
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_set_source(m_cr, pattern);
        cairo_fill_preserve(m_cr);
        cairo_pattern_destroy(pattern);
      }
      cairo_surface_destroy(tile);
    } else if (brush.style == kBsHatched) {
      // An 8 x 8 hatch tile in the brush colour over the background colour (opaque mode).
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
      cairo_t* t = cairo_create(tile);
      // Background mode 2 paints the tile in the background colour first. Otherwise the tile stays
      // transparent and the hatch lines lie over whatever is already drawn.
      if (m_dc.bkMode == 2) {
        cairo_set_source_rgb(t, RedOf(m_dc.bkColor) / 255.0, GreenOf(m_dc.bkColor) / 255.0, BlueOf(m_dc.bkColor) / 255.0);
        cairo_paint(t);
      }
      cairo_set_source_rgb(t, RedOf(brush.color) / 255.0, GreenOf(brush.color) / 255.0, BlueOf(brush.color) / 255.0);
      cairo_set_line_width(t, 1);
      const int h = brush.hatch;
      // Hatch 0 draws a horizontal line, 1 a vertical one, 2 and 3 the two diagonals, 4 horizontal
      // plus vertical, and 5 both diagonals. Other values draw no lines. The 3.5 offset centres a
      // 1-pixel line on a pixel row so it stays crisp.
      if (h == 0 || h == 4) { cairo_move_to(t, 0, 3.5); cairo_line_to(t, 8, 3.5); }
      if (h == 1 || h == 4) { cairo_move_to(t, 3.5, 0); cairo_line_to(t, 3.5, 8); }
      if (h == 2 || h == 5) { cairo_move_to(t, 0, 0); cairo_line_to(t, 8, 8); }
      if (h == 3 || h == 5) { cairo_move_to(t, 0, 8); cairo_line_to(t, 8, 0); }
      cairo_stroke(t);
      cairo_destroy(t);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_set_source(m_cr, pattern);
      cairo_fill_preserve(m_cr);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(tile);
    } else {
      SetSource(brush.color);
      cairo_fill_preserve(m_cr);
    }
  }
  const Object& pen = m_dc.pen;
  // Only the low nibble selects dash, dot or null; the cap, join and geometric bits are masked out
  // separately below.
  const int style = pen.style & 0xF;
  if (stroke && style != kPsNull) {
    // Width 0 and cosmetic pens are one device pixel wide.
    const bool geometric = (pen.style & 0x10000) != 0 || pen.width > 1;
    // Geometric pens scale with the mapping: width 10 at a device scale of 0.5 gives 5 pixels. A
    // pen of width 1 or less without the geometric bit counts as cosmetic.
    double width = geometric ? pen.width * scale : 1.0;
    // Anything under a pixel, or NaN, is raised to 1 pixel, and the width is capped at 1e6 pixels.
    if (!std::isfinite(width) || width < 1.0) width = 1.0;
    width = std::min(width, 1e6);
    cairo_set_line_width(m_cr, width);
    // Cap bits 0x100 give square caps and 0x200 flat caps; join bits 0x1000 give bevel joins and
    // 0x2000 miter joins. Anything else is round.
    const int cap = pen.style & 0xF00, join = pen.style & 0xF000;
    cairo_set_line_cap(m_cr, cap == 0x100 ? CAIRO_LINE_CAP_SQUARE : cap == 0x200 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, join == 0x1000 ? CAIRO_LINE_JOIN_BEVEL : join == 0x2000 ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    double x1, y1, x2, y2;
    // The extents are in output pixels, because the matrix was reset to identity above.
    cairo_path_extents(m_cr, &x1, &y1, &x2, &y2);
    // Dashes along a line far longer than the picture would cost millions of segments
    // for pixels nobody sees; such lines are drawn solid.
    const bool dashable = (x2 - x1) + (y2 - y1) < 1e5;
    if (style >= kPsDash && style <= kPsDashDotDot && dashable) {
      // Dash lengths scale with the line width so thick lines keep the same dash proportions.
      const double u = std::max(width, 1.0);
      static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6}, kDashDotDot[] = {9, 3, 3, 3, 3, 3};
      const double* p = style == kPsDash ? kDash : style == kPsDot ? kDot : style == kPsDashDot ? kDashDot : kDashDotDot;
      const int n = style == kPsDash || style == kPsDot ? 2 : style == kPsDashDot ? 4 : 6;
      double dashes[6];
      // Dash tables are divided by 3, while the dot table is used as is. At width 1 a dash becomes
      // 6 on and 2 off and a dot 3 on and 3 off; at width 3 a dash becomes 18 on and 6 off.
      for (int i = 0; i < n; ++i) dashes[i] = p[i] * u / (style == kPsDot ? 1.0 : 3.0);
      cairo_set_dash(m_cr, dashes, n, 0);
    } else {
      // Clearing the dash keeps a previous dashed stroke from carrying over to a solid pen.
      cairo_set_dash(m_cr, nullptr, 0, 0);
    }
    SetSource(pen.color);
    cairo_stroke_preserve(m_cr);
  }
  cairo_new_path(m_cr);
}

// ---- drawing ----

void GdiPlayer::MoveTo(GdiPoint p) {
  // The current point is always recorded. Inside a path bracket it also starts a new cairo
  // sub-path; outside one, nothing is drawn.
  m_dc.current = p;
  if (m_inPath && ApplyMatrix()) cairo_move_to(m_cr, p.x, p.y);
}

// Outside a path bracket each LineTo is its own stroke starting at the DC current point. Inside
// one, it continues the figure if cairo already has a current point. The current point advances
// even when the matrix is rejected.
void GdiPlayer::LineTo(GdiPoint p) {
  if (StartShape()) {
    if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
    cairo_line_to(m_cr, p.x, p.y);
    FinishShape(false, true);
  }
  m_dc.current = p;
}

// With fromCurrent, every point is a target and the line starts at the current point, which then
// moves to the last point. Otherwise the first point is the start and the current point is left
// alone.
void GdiPlayer::Polyline(const std::vector<GdiPoint>& points, bool fromCurrent) {
  if (points.empty()) return;
  if (StartShape()) {
    std::size_t i = 0;
    if (fromCurrent) {
      if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
    } else {
      cairo_move_to(m_cr, points[0].x, points[0].y);
      i = 1;
    }
    for (; i < points.size(); ++i) cairo_line_to(m_cr, points[i].x, points[i].y);
    FinishShape(false, true);
  }
  if (fromCurrent) m_dc.current = points.back();
}

// Fewer than two points draws nothing. The figure is closed and then both filled and stroked.
void GdiPlayer::Polygon(const std::vector<GdiPoint>& points) {
  if (points.size() < 2 || !StartShape()) return;
  cairo_move_to(m_cr, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(m_cr, points[i].x, points[i].y);
  cairo_close_path(m_cr);
  FinishShape(true, true);
}

// Every polygon goes into one path, so the fill rule works across them and overlapping rings can
// cut holes under even-odd.
void GdiPlayer::PolyPolygon(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts) {
  if (!StartShape()) return;
  std::size_t at = 0;
  for (std::uint32_t n : counts) {
    // Written as a subtraction so a huge count cannot overflow. at never passes points.size(), and
    // a count that runs past the points stops the loop, keeping the polygons already added.
    if (n > points.size() - at) break;
    // A one-point polygon still uses up its point but adds nothing; a zero count uses up nothing.
    if (n >= 2) {
      cairo_move_to(m_cr, points[at].x, points[at].y);
      for (std::size_t i = 1; i < n; ++i) cairo_line_to(m_cr, points[at + i].x, points[at + i].y);
      cairo_close_path(m_cr);
    }
    at += n;
  }
  FinishShape(true, true);
}

// Same walk as PolyPolygon, but the figures stay open and are only stroked. A zero count is
// skipped.
void GdiPlayer::PolyPolyline(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts) {
  if (!StartShape()) return;
  std::size_t at = 0;
  for (std::uint32_t n : counts) {
    if (n > points.size() - at) break;
    if (n >= 1) {
      cairo_move_to(m_cr, points[at].x, points[at].y);
      for (std::size_t i = 1; i < n; ++i) cairo_line_to(m_cr, points[at + i].x, points[at + i].y);
    }
    at += n;
  }
  FinishShape(false, true);
}

// Points after the start are read in groups of three control points; a trailing group of one or
// two points is ignored. Example: seven points without fromCurrent give a start point and two
// curves.
void GdiPlayer::PolyBezier(const std::vector<GdiPoint>& points, bool fromCurrent) {
  if (points.empty()) return;
  if (StartShape()) {
    std::size_t i = 0;
    if (fromCurrent) {
      if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
    } else {
      cairo_move_to(m_cr, points[0].x, points[0].y);
      i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
      cairo_curve_to(m_cr, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
    FinishShape(false, true);
  }
  // The current point moves to the last point supplied, even if it belonged to an ignored trailing
  // group.
  if (fromCurrent) m_dc.current = points.back();
}

void GdiPlayer::Rectangle(double left, double top, double right, double bottom) {
  if (!StartShape()) return;
  // Cairo accepts negative widths and heights, so corners given in either order draw the same
  // rectangle.
  cairo_rectangle(m_cr, left, top, right - left, bottom - top);
  FinishShape(true, true);
}

void GdiPlayer::RoundRect(double left, double top, double right, double bottom, double width, double height) {
  if (!StartShape()) return;
  // The corners are sorted first. The corner ellipse is width by height, so each radius is half of
  // it, capped at half the side. Example: a 100 by 50 box with 20 and 200 gives rx = 10 and ry =
  // 25.
  const double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  const double rx = std::min(std::fabs(width) / 2, (r - l) / 2), ry = std::min(std::fabs(height) / 2, (b - t) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(m_cr, l, t, r - l, b - t);
  } else {
    // Quarter ellipses at the corners, drawn in a scaled frame.
    auto corner = [&](double cx, double cy, double a1, double a2) {
      // save and restore wrap only the scaling; cairo keeps path points in device space, so the
      // arc stays in the path after the restore.
      cairo_save(m_cr);
      cairo_translate(m_cr, cx, cy);
      cairo_scale(m_cr, rx, ry);
      cairo_arc(m_cr, 0, 0, 1, a1, a2);
      cairo_restore(m_cr);
    };
    // A new sub-path keeps the first corner from being joined to an earlier figure. Each later
    // cairo_arc connects from the previous corner with a straight line, which draws the straight
    // sides.
    cairo_new_sub_path(m_cr);
    corner(r - rx, t + ry, -M_PI / 2, 0);
    corner(r - rx, b - ry, 0, M_PI / 2);
    corner(l + rx, b - ry, M_PI / 2, M_PI);
    corner(l + rx, t + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
  }
  FinishShape(true, true);
}

void GdiPlayer::Ellipse(double left, double top, double right, double bottom) {
  const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  // A zero-width or zero-height box is rejected before StartShape, so it does not clear a path
  // being built.
  if (rx <= 0 || ry <= 0 || !StartShape()) return;
  cairo_new_sub_path(m_cr);
  cairo_save(m_cr);
  // The unit circle is scaled to the box's half-sizes around its centre.
  cairo_translate(m_cr, (left + right) / 2, (top + bottom) / 2);
  cairo_scale(m_cr, rx, ry);
  cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(m_cr);
  cairo_close_path(m_cr);
  FinishShape(true, true);
}

// Pie, Chord, Arc and ArcTo differ only in where the figure starts, whether it is closed and
// filled, and whether the current point moves.
void GdiPlayer::Arc(ArcKind kind, double left, double top, double right, double bottom, GdiPoint start, GdiPoint end) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  if (rx <= 0 || ry <= 0 || !StartShape()) {
    // A degenerate ArcTo still moves the current point to the given end point.
    if (kind == ArcKind::ArcTo) m_dc.current = end;
    return;
  }
  // The angles are taken in the unit-circle frame of the ellipse. A start or end point off the
  // ellipse therefore chooses the point where the ray from the centre crosses it.
  const double a1 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
  const double a2 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
  cairo_matrix_t m;
  cairo_get_matrix(m_cr, &m);
  // Arcs run anticlockwise as seen on the output; in a frame that is not mirrored that is
  // the decreasing-angle direction.
  const bool mirrored = m.xx * m.yy - m.xy * m.yx < 0;
  if (kind == ArcKind::Pie) {
    // A pie starts at the centre, so closing the path draws both radii.
    cairo_move_to(m_cr, cx, cy);
  } else if (kind == ArcKind::ArcTo) {
    // ArcTo draws a line from the current point to the start of the arc, because cairo_arc
    // connects from an existing current point.
    if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
  } else {
    cairo_new_sub_path(m_cr);
  }
  cairo_save(m_cr);
  cairo_translate(m_cr, cx, cy);
  cairo_scale(m_cr, rx, ry);
  if (mirrored)
    cairo_arc(m_cr, 0, 0, 1, a1, a2 <= a1 ? a2 + 2 * M_PI : a2);
  else
    cairo_arc_negative(m_cr, 0, 0, 1, a1, a2 >= a1 ? a2 - 2 * M_PI : a2);
  cairo_restore(m_cr);
  const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
  if (closed) cairo_close_path(m_cr);
  // The current point moves to where the arc actually ends on the ellipse, not to the raw end
  // argument.
  if (kind == ArcKind::ArcTo) m_dc.current = {cx + rx * std::cos(a2), cy + ry * std::sin(a2)};
  FinishShape(closed, true);
}

// Maps the point to device space and fills the one-pixel square containing it, whatever the
// mapping scale. The point is dropped inside a path bracket, but the cairo matrix has already been
// reset to identity by then.
void GdiPlayer::SetPixel(GdiPoint p, ColorRef c) {
  if (!ApplyMatrix()) return;
  double x = p.x, y = p.y;
  cairo_user_to_device(m_cr, &x, &y);
  cairo_identity_matrix(m_cr);
  if (!Finite(x) || !Finite(y)) return;
  if (m_inPath) return;
  cairo_new_path(m_cr);
  cairo_rectangle(m_cr, std::floor(x), std::floor(y), 1, 1);
  SetSource(c);
  cairo_fill(m_cr);
}

// With a colour, the logical rectangle is filled solid in that colour. With null, the current
// brush is used, including patterns and hatches, with no outline. Nothing happens inside a path
// bracket.
void GdiPlayer::FillRect(double x, double y, double w, double h, const ColorRef* colour) {
  if (m_inPath || !StartShape()) return;
  cairo_rectangle(m_cr, x, y, w, h);
  // The rectangle is added under the logical matrix; switching to identity afterwards makes the
  // fill happen in output pixels.
  cairo_identity_matrix(m_cr);
  if (colour) {
    SetSource(*colour);
    cairo_fill(m_cr);
    return;
  }
  FillAndStroke(true, false);
}

// opaqueRect holds left, top, right and bottom in logical units and is painted in the background
// colour before the text.
void GdiPlayer::TextOut(GdiPoint at, const std::string& utf8, const double* opaqueRect) {
  if (m_inPath || !ApplyMatrix()) return;
  if (opaqueRect) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, opaqueRect[0], opaqueRect[1], opaqueRect[2] - opaqueRect[0], opaqueRect[3] - opaqueRect[1]);
    cairo_identity_matrix(m_cr);
    SetSource(m_dc.bkColor);
    cairo_fill(m_cr);
    // The opaque fill left cairo in identity, so the logical matrix must be set again before the
    // reference point is mapped.
    if (!ApplyMatrix()) return;
  }
  if (utf8.empty()) return;
  // When bit 1 of the alignment is set, drawing starts at the DC current point instead of the
  // given point, and that point advances afterwards.
  const bool updateCp = (m_dc.textAlign & 1) != 0;
  GdiPoint ref = updateCp ? m_dc.current : at;
  double x = ref.x, y = ref.y;
  cairo_user_to_device(m_cr, &x, &y);
  cairo_identity_matrix(m_cr);
  const GdiFont& f = m_dc.font.font;
  const double scale = DeviceScale();
  // A negative height is the character height and is used directly. A positive one is the cell
  // height and is divided by 1.15 to leave room for the line gap. Example: -20 at a scale of 0.5
  // gives 10 pixels. Zero falls back to 12 pixels.
  double em = f.height < 0 ? -f.height * scale : f.height > 0 ? f.height * scale / 1.15 : 12.0;
  // Glyphs larger than any picture only cost time; text that small is not readable.
  if (!Finite(x) || !Finite(y) || !std::isfinite(em) || em < 0.5 || em > 20000) return;

  // The layout is created while the cairo matrix is identity, so its metrics are in output pixels.
  PangoLayout* layout = pango_cairo_create_layout(m_cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // With hinting and metric hinting off, glyph advances scale linearly with size and do not snap
  // to whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // Pango only picks up font options changed on its context after the layout is told the context
  // has changed.
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FontFamilyFor(f.face));
  pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
  // A weight of zero means normal (400); other weights are clamped to Pango's 100..1000 range.
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 1000)));
  pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  double dx = 0, dy = 0;
  // Horizontal alignment bits: 2 right-aligns and 6 centres on the reference point; anything else
  // is left-aligned.
  switch (m_dc.textAlign & 6) {
    case 2: dx = -logical.width; break;
    case 6: dx = -logical.width / 2.0; break;
    default: break;
  }
  // Vertical bits: 8 aligns the bottom of the logical box and 24 the baseline; anything else
  // aligns the top, which is where Pango places its layout origin.
  switch (m_dc.textAlign & 24) {
    case 8: dy = -logical.height; break;
    case 24: dy = -baseline; break;
    default: break;
  }
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  // Escapement is in tenths of a degree measured counter-clockwise. In y-down output space that
  // becomes a negative rotation, so 900 rotates by -π/2. The alignment offsets are applied after
  // the rotation, so they run along the rotated baseline.
  if (f.escapement != 0 && std::isfinite(f.escapement)) cairo_rotate(m_cr, -f.escapement * M_PI / 1800.0);
  cairo_translate(m_cr, dx, dy);
  // The background box behind the glyphs is skipped when an opaque rectangle has already been
  // painted.
  if (m_dc.bkMode == 2 && !opaqueRect) {
    cairo_rectangle(m_cr, logical.x, logical.y, logical.width, logical.height);
    SetSource(m_dc.bkColor);
    cairo_fill(m_cr);
  }
  // Outlines rather than cached glyph images: the cost does not grow with the size.
  cairo_new_path(m_cr);
  pango_cairo_layout_path(m_cr, layout);
  SetSource(m_dc.textColor);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
  if (updateCp) {
    // The advance is the logical width in pixels along the device x axis. Mapping it back through
    // the inverse of the logical matrix gives the distance added to the current point in logical
    // units.
    double ax = logical.width, ay = 0;
    // Advance in logical units: back through the inverse of the current mapping.
    if (ApplyMatrix()) {
      cairo_device_to_user_distance(m_cr, &ax, &ay);
      m_dc.current.x += ax;
      m_dc.current.y += ay;
    }
  }
  g_object_unref(layout);
}

// rgb holds width*height*3 bytes and is stretched onto the logical rectangle at (x, y) of size w
// by h. A negative w or h mirrors it. Nothing is drawn inside a path bracket.
void GdiPlayer::DrawPicture(const std::uint8_t* rgb, int width, int height, double x, double y, double w, double h) {
  if (m_inPath || width <= 0 || height <= 0 || w == 0 || h == 0 || !ApplyMatrix()) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    const std::uint8_t* src = rgb + static_cast<std::size_t>(r) * width * 3;
    for (int c = 0; c < width; ++c, src += 3) row[c] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
  }
  cairo_surface_mark_dirty(s);
  cairo_new_path(m_cr);
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  // The scale maps one image pixel to w/width logical units. Example: a 100-pixel-wide image with
  // w = 50 gives 0.5.
  cairo_scale(m_cr, w / width, h / height);
  cairo_rectangle(m_cr, 0, 0, width, height);
  cairo_set_source_surface(m_cr, s, 0, 0);
  // Pad extension repeats the edge pixels, so filtering at the border does not blend with
  // transparent space outside the image.
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
  cairo_surface_destroy(s);
}

// ---- paths and clipping ----

void GdiPlayer::BeginPath() {
  // Clears any stray path and switches drawing calls to appending into one path, until a Fill,
  // Stroke or Abort call ends it.
  cairo_new_path(m_cr);
  m_inPath = true;
}
// EndPath leaves the built path in cairo for the following FillPath, StrokePath or
// StrokeAndFillPath.
void GdiPlayer::EndPath() { m_inPath = false; }
void GdiPlayer::AbortPath() {
  cairo_new_path(m_cr);
  m_inPath = false;
}
void GdiPlayer::CloseFigure() {
  if (m_inPath && cairo_has_current_point(m_cr)) cairo_close_path(m_cr);
}
// The path bracket ends here and whatever path cairo holds is drawn with the current brush.
// FillAndStroke clears it afterwards.
void GdiPlayer::FillPath() {
  m_inPath = false;
  FillAndStroke(true, false);
}
void GdiPlayer::StrokePath() {
  m_inPath = false;
  FillAndStroke(false, true);
}
void GdiPlayer::StrokeAndFillPath() {
  m_inPath = false;
  FillAndStroke(true, true);
}

// cairo_clip consumes the current path. Inside a path bracket the figure under construction is
// copied first and appended again afterwards, so clipping does not lose it. Clips only shrink
// until ResetClip or a RestoreDC that undoes them.
void GdiPlayer::IntersectClipRect(double left, double top, double right, double bottom) {
  cairo_path_t* kept = m_inPath ? cairo_copy_path(m_cr) : nullptr;
  if (ApplyMatrix()) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, left, top, right - left, bottom - top);
    cairo_identity_matrix(m_cr);
    cairo_clip(m_cr);
  }
  if (kept) {
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_append_path(m_cr, kept);
    cairo_path_destroy(kept);
  }
}

// Removes all clipping, including clips set before any SaveDC that is still open.
void GdiPlayer::ResetClip() { cairo_reset_clip(m_cr); }

// ---- EMF records ----

bool DecodeRecordDib(const std::uint8_t* bmi, std::size_t bmiBytes, const std::uint8_t* bits, std::size_t bitsBytes,
                     std::vector<std::uint8_t>* rgb, int* width, int* height) {
  // Decodes a DIB header and its pixels into 3-byte RGB. Returns false on a bad header, an image
  // size the byte check rejects, a side over 32767, a failed allocation or failed pixel decoding.
  // The width and height outputs are only written on success.
  DibHeader header;
  if (!ParseDibHeader(bmi, bmiBytes, 0, &header)) return false;
  std::size_t bytes = 0;
  if (!CheckedImageBytes(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height), 24, &bytes))
    return false;
  if (header.width > 32767 || header.height > 32767) return false;
  // Allocation failure is reported as a decode failure instead of propagating out of the player.
  try {
    rgb->assign(bytes, 0);
  } catch (...) {
    return false;
  }
  if (!DecodeDibPixels(header, bits, bitsBytes, 24, rgb->data())) return false;
  *width = static_cast<int>(header.width);
  *height = static_cast<int>(header.height);
  return true;
}

namespace {

// Record type numbers, read from the first four bytes of each record. Types not listed here reach
// the default case and are skipped.
enum EmfRecord : std::uint32_t {
  kEmrHeader = 1, kEmrPolyBezier = 2, kEmrPolygon = 3, kEmrPolyline = 4, kEmrPolyBezierTo = 5, kEmrPolylineTo = 6,
  kEmrPolyPolyline = 7, kEmrPolyPolygon = 8, kEmrSetWindowExtEx = 9, kEmrSetWindowOrgEx = 10,
  kEmrSetViewportExtEx = 11, kEmrSetViewportOrgEx = 12, kEmrEof = 14, kEmrSetPixelV = 15, kEmrSetMapMode = 17,
  kEmrSetBkMode = 18, kEmrSetPolyFillMode = 19, kEmrSetTextAlign = 22, kEmrSetTextColor = 24, kEmrSetBkColor = 25,
  kEmrMoveToEx = 27, kEmrExcludeClipRect = 29, kEmrIntersectClipRect = 30, kEmrScaleViewportExtEx = 31,
  kEmrScaleWindowExtEx = 32, kEmrSaveDc = 33, kEmrRestoreDc = 34, kEmrSetWorldTransform = 35,
  kEmrModifyWorldTransform = 36, kEmrSelectObject = 37, kEmrCreatePen = 38, kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40, kEmrEllipse = 42, kEmrRectangle = 43, kEmrRoundRect = 44, kEmrArc = 45, kEmrChord = 46,
  kEmrPie = 47, kEmrCreatePalette = 49, kEmrLineTo = 54, kEmrArcTo = 55, kEmrBeginPath = 59, kEmrEndPath = 60,
  kEmrCloseFigure = 61, kEmrFillPath = 62, kEmrStrokeAndFillPath = 63, kEmrStrokePath = 64, kEmrAbortPath = 68,
  kEmrExtSelectClipRgn = 75, kEmrBitBlt = 76, kEmrStretchBlt = 77, kEmrSetDiBitsToDevice = 80,
  kEmrStretchDiBits = 81, kEmrExtCreateFontIndirectW = 82, kEmrExtTextOutA = 83, kEmrExtTextOutW = 84,
  kEmrPolyBezier16 = 85, kEmrPolygon16 = 86, kEmrPolyline16 = 87, kEmrPolyBezierTo16 = 88, kEmrPolylineTo16 = 89,
  kEmrPolyPolyline16 = 90, kEmrPolyPolygon16 = 91, kEmrCreateMonoBrush = 93, kEmrCreateDibPatternBrushPt = 94,
  kEmrExtCreatePen = 95,
};

// Reinterprets the little-endian unsigned reads as signed values for coordinates.
inline std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(Le32(p)); }
inline std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(Le16(p)); }
// Copies the raw bits into a float with memcpy, which is defined behaviour, unlike a pointer cast.
inline double F32(const std::uint8_t* p) {
  const std::uint32_t bits = Le32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// One record: its bytes (type and size included) with checked field access.
struct Record {
  const std::uint8_t* p;
  std::size_t size;
  // The sum is done in 64 bits, so an offset and length taken from 32-bit fields cannot wrap
  // around. 0xFFFFFFF0 plus 0x20 is correctly rejected.
  bool Has(std::uint64_t offset, std::uint64_t bytes) const { return offset + bytes <= size; }
};

// `count` points of 8 (or 4 for 16-bit) bytes at `offset`.
bool Points(const Record& r, std::size_t countOffset, bool small, std::vector<GdiPoint>* out) {
  // The count is followed directly by the points. The check that the record holds all n points
  // comes before the resize, so the allocation is bounded by the record's own size.
  if (!r.Has(countOffset, 4)) return false;
  const std::uint64_t n = Le32(r.p + countOffset);
  const std::uint64_t each = small ? 4 : 8;
  if (!r.Has(countOffset + 4, n * each)) return false;
  out->resize(static_cast<std::size_t>(n));
  const std::uint8_t* q = r.p + countOffset + 4;
  for (std::size_t i = 0; i < n; ++i, q += each)
    (*out)[i] = small ? GdiPoint{double(I16(q)), double(I16(q + 2))} : GdiPoint{double(I32(q)), double(I32(q + 4))};
  return true;
}

// Poly-poly records: number of polygons, total points, the counts, then the points.
bool PolyPoints(const Record& r, bool small, std::vector<GdiPoint>* points, std::vector<std::uint32_t>* counts) {
  // The counts at offset 24 follow the 16-byte bounds field at 8. The check covers both arrays
  // before anything is resized. Counts are not compared with the total here; PolyPolygon and
  // PolyPolyline stop when a count runs past the points.
  if (!r.Has(24, 8)) return false;
  const std::uint64_t polys = Le32(r.p + 24), total = Le32(r.p + 28);
  const std::uint64_t each = small ? 4 : 8;
  if (!r.Has(32, polys * 4) || !r.Has(32 + polys * 4, total * each)) return false;
  counts->resize(static_cast<std::size_t>(polys));
  for (std::size_t i = 0; i < polys; ++i) (*counts)[i] = Le32(r.p + 32 + 4 * i);
  points->resize(static_cast<std::size_t>(total));
  const std::uint8_t* q = r.p + 32 + polys * 4;
  for (std::size_t i = 0; i < total; ++i, q += each)
    (*points)[i] = small ? GdiPoint{double(I16(q)), double(I16(q + 2))} : GdiPoint{double(I32(q)), double(I32(q + 4))};
  return true;
}

// A DIB held in a record at (offBmi, cbBmi) and (offBits, cbBits), decoded to RGB.
bool RecordDib(const Record& r, std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits, std::uint32_t cbBits,
               std::vector<std::uint8_t>* rgb, int* w, int* h) {
  // A zero-length header is rejected before decoding. The bits block may be empty, and then the
  // decoder decides whether to accept it.
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
  return DecodeRecordDib(r.p + offBmi, cbBmi, r.p + offBits, cbBits, rgb, w, h);
}

// Converts at most chars UTF-16 units and stops at the first NUL, so zero-padded fields end early.
// Example: 0xD800 followed by 0xDC00 combine to U+10000, which is encoded as F0 90 80 80.
std::string Utf16ToUtf8(const std::uint8_t* p, std::size_t chars) {
  std::string out;
  for (std::size_t i = 0; i < chars; ++i) {
    std::uint32_t c = Le16(p + 2 * i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars) {
      const std::uint32_t lo = Le16(p + 2 * i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        // A high surrogate followed by anything but a low one becomes U+FFFD. The following unit
        // is not consumed and is decoded on its own.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A low surrogate on its own, or a high surrogate in the last position, also becomes U+FFFD.
      c = 0xFFFD;
    }
    if (c == 0) break;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes one record's fields at fixed offsets from its start: bytes 0 to 8 hold type and size,
// and many drawing records keep a bounds rectangle at 8 to 24. Any field that would run past the
// record makes that record a silent no-op.
void PlayEmfRecord(const Record& r, std::uint32_t type, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  std::vector<std::uint32_t> counts;
  // Reads four signed 32-bit values as left, top, right, bottom, or, for the scale records, as two
  // numerator/denominator pairs.
  auto rect = [&](std::size_t o, double* v) {
    if (!r.Has(o, 16)) return false;
    for (int i = 0; i < 4; ++i) v[i] = I32(r.p + o + 4 * i);
    return true;
  };
  auto pair = [&](std::size_t o, double* a, double* b) {
    if (!r.Has(o, 8)) return false;
    *a = I32(r.p + o);
    *b = I32(r.p + o + 4);
    return true;
  };
  auto u32 = [&](std::size_t o, std::uint32_t* v) {
    if (!r.Has(o, 4)) return false;
    *v = Le32(r.p + o);
    return true;
  };
  double a = 0, b = 0, v[4];
  std::uint32_t u = 0;
  switch (type) {
    case kEmrPolyBezier: case kEmrPolyBezier16:
      if (Points(r, 24, type == kEmrPolyBezier16, &pts)) pl->PolyBezier(pts, false);
      break;
    case kEmrPolyBezierTo: case kEmrPolyBezierTo16:
      if (Points(r, 24, type == kEmrPolyBezierTo16, &pts)) pl->PolyBezier(pts, true);
      break;
    case kEmrPolygon: case kEmrPolygon16:
      if (Points(r, 24, type == kEmrPolygon16, &pts)) pl->Polygon(pts);
      break;
    case kEmrPolyline: case kEmrPolyline16:
      if (Points(r, 24, type == kEmrPolyline16, &pts)) pl->Polyline(pts, false);
      break;
    case kEmrPolylineTo: case kEmrPolylineTo16:
      if (Points(r, 24, type == kEmrPolylineTo16, &pts)) pl->Polyline(pts, true);
      break;
    case kEmrPolyPolyline: case kEmrPolyPolyline16:
      if (PolyPoints(r, type == kEmrPolyPolyline16, &pts, &counts)) pl->PolyPolyline(pts, counts);
      break;
    case kEmrPolyPolygon: case kEmrPolyPolygon16:
      if (PolyPoints(r, type == kEmrPolyPolygon16, &pts, &counts)) pl->PolyPolygon(pts, counts);
      break;
    case kEmrSetWindowExtEx: if (pair(8, &a, &b)) pl->SetWindowExt(a, b); break;
    case kEmrSetWindowOrgEx: if (pair(8, &a, &b)) pl->SetWindowOrg(a, b); break;
    case kEmrSetViewportExtEx: if (pair(8, &a, &b)) pl->SetViewportExt(a, b); break;
    case kEmrSetViewportOrgEx: if (pair(8, &a, &b)) pl->SetViewportOrg(a, b); break;
    case kEmrScaleViewportExtEx:
    case kEmrScaleWindowExtEx:
      if (rect(8, v)) {
        if (type == kEmrScaleWindowExtEx) pl->ScaleWindowExt(v[0], v[1], v[2], v[3]);
        else pl->ScaleViewportExt(v[0], v[1], v[2], v[3]);
      }
      break;
    case kEmrSetPixelV:
      if (pair(8, &a, &b) && u32(16, &u)) pl->SetPixel({a, b}, u);
      break;
    case kEmrSetMapMode: if (u32(8, &u)) pl->SetMapMode(static_cast<int>(u)); break;
    case kEmrSetBkMode: if (u32(8, &u)) pl->SetBkMode(static_cast<int>(u)); break;
    case kEmrSetPolyFillMode: if (u32(8, &u)) pl->SetPolyFillMode(static_cast<int>(u)); break;
    case kEmrSetTextAlign: if (u32(8, &u)) pl->SetTextAlign(u); break;
    case kEmrSetTextColor: if (u32(8, &u)) pl->SetTextColor(u); break;
    case kEmrSetBkColor: if (u32(8, &u)) pl->SetBkColor(u); break;
    case kEmrMoveToEx: if (pair(8, &a, &b)) pl->MoveTo({a, b}); break;
    case kEmrLineTo: if (pair(8, &a, &b)) pl->LineTo({a, b}); break;
    case kEmrIntersectClipRect: if (rect(8, v)) pl->IntersectClipRect(v[0], v[1], v[2], v[3]); break;
    case kEmrExtSelectClipRgn:
      // Only the reset (no region, RGN_COPY) is honoured; other region clips are ignored.
      if (u32(8, &u) && u == 0) pl->ResetClip();
      break;
    case kEmrSaveDc: pl->SaveDC(); break;
    // The level is reinterpreted as signed, so relative restores such as -1 keep their sign.
    case kEmrRestoreDc: if (u32(8, &u)) pl->RestoreDC(static_cast<std::int32_t>(u)); break;
    case kEmrSetWorldTransform:
    case kEmrModifyWorldTransform:
      if (r.Has(8, 24)) {
        double m[6];
        // The six floats at 8 are the matrix in the order the Affine constructor takes. The modify
        // mode follows at 32.
        for (int i = 0; i < 6; ++i) m[i] = F32(r.p + 8 + 4 * i);
        if (type == kEmrSetWorldTransform) pl->SetWorldTransform(m);
        else if (u32(32, &u)) pl->ModifyWorldTransform(m, static_cast<int>(u));
      }
      break;
    case kEmrSelectObject: if (u32(8, &u)) pl->SelectObject(u); break;
    case kEmrDeleteObject: if (u32(8, &u)) pl->DeleteObject(u); break;
    case kEmrCreatePen:
      // The pen record holds slot, style, a width point whose x alone is used, and the colour at
      // 24; the width point's y at 20 is skipped.
      if (r.Has(8, 20)) pl->CreatePen(Le32(r.p + 8), static_cast<int>(Le32(r.p + 12)), I32(r.p + 16), Le32(r.p + 24));
      break;
    case kEmrExtCreatePen:
      if (r.Has(8, 36)) {
        // The extended pen's style at 28 includes the cap, join and geometric bits. The width is
        // at 32 and the colour at 40, and the brush style at 36 is skipped.
        const std::uint32_t style = Le32(r.p + 28);
        // A pattern brush for the pen is drawn in the pen's colour.
        pl->CreatePen(Le32(r.p + 8), static_cast<int>(style), Le32(r.p + 32), Le32(r.p + 40));
      }
      break;
    case kEmrCreateBrushIndirect:
      // The four fields are slot, style, colour and hatch, in that order.
      if (r.Has(8, 16)) pl->CreateBrush(Le32(r.p + 8), static_cast<int>(Le32(r.p + 12)), Le32(r.p + 16), static_cast<int>(Le32(r.p + 20)));
      break;
    case kEmrCreateMonoBrush:
    case kEmrCreateDibPatternBrushPt:
      // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits; a tile we cannot decode fills grey.
      if (r.Has(8, 24)) {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        // The first four fields are the slot and a usage field, which is skipped. Header and bits
        // offsets are measured from the start of the record.
        if (RecordDib(r, Le32(r.p + 16), Le32(r.p + 20), Le32(r.p + 24), Le32(r.p + 28), &rgb, &w, &h))
          pl->CreatePatternBrush(Le32(r.p + 8), rgb.data(), w, h);
        else
          pl->CreateBrush(Le32(r.p + 8), kBsSolid, 0x808080, 0);
      }
      break;
    // The palette is only marked as occupying its slot; its colours are not read.
    case kEmrCreatePalette: if (u32(8, &u)) pl->CreatePlaceholder(u); break;
    case kEmrExtCreateFontIndirectW:
      // The font structure starts at 12: height at +0, escapement at +8, weight at +16, italic
      // flag at +20 and a 32-unit face name at +28, ending at 104.
      if (r.Has(8, 4 + 92)) {
        const std::uint8_t* lf = r.p + 12;
        GdiFont f;
        f.height = I32(lf);
        f.escapement = I32(lf + 8);
        f.weight = I32(lf + 16);
        f.italic = lf[20] != 0;
        f.face = Utf16ToUtf8(lf + 28, 32);
        pl->CreateFont(Le32(r.p + 8), f);
      }
      break;
    case kEmrEllipse: if (rect(8, v)) pl->Ellipse(v[0], v[1], v[2], v[3]); break;
    case kEmrRectangle: if (rect(8, v)) pl->Rectangle(v[0], v[1], v[2], v[3]); break;
    case kEmrRoundRect:
      if (rect(8, v) && pair(24, &a, &b)) pl->RoundRect(v[0], v[1], v[2], v[3], a, b);
      break;
    case kEmrArc: case kEmrChord: case kEmrPie: case kEmrArcTo:
      // The start and end points follow the bounding box, at offsets 24 to 40.
      if (rect(8, v) && r.Has(24, 16)) {
        const GdiPoint s{double(I32(r.p + 24)), double(I32(r.p + 28))}, e{double(I32(r.p + 32)), double(I32(r.p + 36))};
        const auto kind = type == kEmrArc ? GdiPlayer::ArcKind::Arc : type == kEmrChord ? GdiPlayer::ArcKind::Chord
                          : type == kEmrPie ? GdiPlayer::ArcKind::Pie : GdiPlayer::ArcKind::ArcTo;
        pl->Arc(kind, v[0], v[1], v[2], v[3], s, e);
      }
      break;
    case kEmrBeginPath: pl->BeginPath(); break;
    case kEmrEndPath: pl->EndPath(); break;
    case kEmrCloseFigure: pl->CloseFigure(); break;
    case kEmrFillPath: pl->FillPath(); break;
    case kEmrStrokeAndFillPath: pl->StrokeAndFillPath(); break;
    case kEmrStrokePath: pl->StrokePath(); break;
    case kEmrAbortPath: pl->AbortPath(); break;
    case kEmrExtTextOutW:
    case kEmrExtTextOutA:
      // Reference point at 36, character count at 44, string offset at 48, options at 52 and
      // clip/opaque box at 56 to 72. Bit 2 of the options asks for the box to be painted.
      if (r.Has(8, 68)) {
        const GdiPoint at{double(I32(r.p + 36)), double(I32(r.p + 40))};
        const std::uint32_t chars = Le32(r.p + 44), off = Le32(r.p + 48), options = Le32(r.p + 52);
        double box[4];
        for (int i = 0; i < 4; ++i) box[i] = I32(r.p + 56 + 4 * i);
        const std::uint64_t bytes = std::uint64_t{chars} * (type == kEmrExtTextOutW ? 2 : 1);
        // The text is checked to lie inside the record before it is read. A record whose text
        // would run past the end draws nothing.
        if (!r.Has(off, bytes)) break;
        std::string text;
        if (type == kEmrExtTextOutW) {
          text = Utf16ToUtf8(r.p + off, chars);
        } else {
          // Each byte is treated as a Latin-1 code point. 0xE9 becomes C3 A9; bytes under 0x80
          // pass through unchanged.
          for (std::uint32_t i = 0; i < chars; ++i) {  // Latin-1 to UTF-8
            const std::uint8_t c = r.p[off + i];
            if (c < 0x80) text += static_cast<char>(c);
            else { text += static_cast<char>(0xC0 | (c >> 6)); text += static_cast<char>(0x80 | (c & 0x3F)); }
          }
        }
        pl->TextOut(at, text, (options & 2) ? box : nullptr);
      }
      break;
    case kEmrBitBlt:
    case kEmrStretchBlt:
      if (r.Has(8, 92)) {
        // The destination rectangle is at 24 to 40 and the raster operation at 40. The source
        // header's offset and size are at 84 and 88, and the bits' offset and size follow at 92.
        const double x = I32(r.p + 24), y = I32(r.p + 28), w = I32(r.p + 32), h = I32(r.p + 36);
        const std::uint32_t rop = Le32(r.p + 40);
        const std::uint32_t offBmi = Le32(r.p + 84), cbBmi = Le32(r.p + 88);
        if (cbBmi == 0 || !r.Has(92, 12)) {
          // No source: a pattern or constant fill of the destination.
          const ColorRef white = 0xFFFFFF, black = 0;
          // Without source pixels, the first operation fills white, the second black and the third
          // with the current brush. Any other operation draws nothing.
          if (rop == 0x00FF0062) pl->FillRect(x, y, w, h, &white);
          else if (rop == 0x00000042) pl->FillRect(x, y, w, h, &black);
          else if (rop == 0x00F00021) pl->FillRect(x, y, w, h, nullptr);
          break;
        }
        std::vector<std::uint8_t> rgb;
        int dw = 0, dh = 0;
        if (RecordDib(r, offBmi, cbBmi, Le32(r.p + 92), Le32(r.p + 96), &rgb, &dw, &dh)) pl->DrawPicture(rgb.data(), dw, dh, x, y, w, h);
      }
      break;
    case kEmrStretchDiBits:
    case kEmrSetDiBitsToDevice:
      if (r.Has(8, 72)) {
        // The destination point is at 24 and the source size at 40. SetDiBitsToDevice draws at the
        // source size in logical units; StretchDiBits reads a destination size at 72 instead.
        const double x = I32(r.p + 24), y = I32(r.p + 28);
        const double cxSrc = I32(r.p + 40), cySrc = I32(r.p + 44);
        const std::uint32_t offBmi = Le32(r.p + 48), cbBmi = Le32(r.p + 52), offBits = Le32(r.p + 56), cbBits = Le32(r.p + 60);
        double w = cxSrc, h = cySrc;
        if (type == kEmrStretchDiBits) {
          if (!r.Has(72, 8)) break;
          w = I32(r.p + 72);
          h = I32(r.p + 76);
        }
        std::vector<std::uint8_t> rgb;
        int dw = 0, dh = 0;
        if (RecordDib(r, offBmi, cbBmi, offBits, cbBits, &rgb, &dw, &dh)) pl->DrawPicture(rgb.data(), dw, dh, x, y, w, h);
      }
      break;
    default: break;  // records that do not change the picture we draw
  }
}

}  // namespace

// Walks the records after the header, checking each size before use. Records must be at least 8
// bytes and a multiple of 4. Cut-off data reports kErrRead and bad sizes report kErrCorrupt. The
// end-of-file record finishes successfully, and running out of bytes without one fails.
bool PlayEmfRecords(const std::uint8_t* bytes, std::size_t size, GdiPlayer* player) {
  if (size < 8) return Fail(kErrRead, "EMF cut off");
  // The header record's own length, at offset 4, gives the offset of the first drawing record. If
  // it points past the data, the loop never runs and the missing end record is reported.
  std::size_t pos = Le32(bytes + 4);  // after the header record
  while (pos < size) {
    if (size - pos < 8) return Fail(kErrRead, "EMF record cut off");
    const std::uint32_t type = Le32(bytes + pos), length = Le32(bytes + pos + 4);
    if (length < 8 || (length & 3) != 0) return Fail(kErrCorrupt, "EMF record size");
    if (length > size - pos) return Fail(kErrRead, "EMF record cut off");
    if (type == kEmrEof) return true;
    PlayEmfRecord(Record{bytes + pos, length}, type, player);
    // Each step advances at least 8 bytes, so the loop always ends.
    pos += length;
  }
  return Fail(kErrRead, "EMF ends without its end record");
}

}  // namespace kit
