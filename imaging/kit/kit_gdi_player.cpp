// The GDI player's device-context state: mapping, saved states, the object table, and the
// fill and stroke every shape ends in; paths and clipping. The drawing operations are in
// kit_gdi_draw.cpp.
#include "imaging/kit/kit_gdi_player.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// SaveDC calls beyond this depth are ignored, along with their Cairo saves, so the two stacks stay
// the same depth.
constexpr std::size_t kMaxSavedStates = 1024;
constexpr double kMaxCoordinate = 1e9;  // logical values beyond this make the shape be skipped

}  // namespace

// Besides NaN and infinity, magnitudes of kMaxCoordinate or more count as not finite.
bool GdiPlayer::Finite(double v) { return std::isfinite(v) && std::fabs(v) < kMaxCoordinate; }

GdiPlayer::GdiPlayer(cairo_t* cr, double pixelsPerMmX, double pixelsPerMmY, GdiPoint origin, std::size_t objectSlots)
    : m_cr(cr), m_ppmmX(pixelsPerMmX), m_ppmmY(pixelsPerMmY), m_origin(origin) {
  // The object table is capped at 65536 slots whatever the picture asks for.
  m_objects.resize(std::min<std::size_t>(objectSlots, 65536));
  m_dc.pen.kind = Kind::Pen;
  m_dc.pen.style = kPsSolid;
  m_dc.brush.kind = Kind::Brush;
  m_dc.brush.style = kBsSolid;
  m_dc.brush.color = 0xFFFFFF;
  m_dc.font.kind = Kind::Font;
}

GdiPlayer::~GdiPlayer() {
  // Pops the Cairo states pushed by SaveDC that RestoreDC never popped, so the caller gets its
  // context back as it was.
  for (std::size_t i = 0; i < m_saved.size(); ++i) cairo_restore(m_cr);
}

// ---- mapping ----

void GdiPlayer::SetMapMode(int mode) {
  // Unknown modes are ignored and the current mode is kept.
  if (mode >= kMmText && mode <= kMmAnisotropic) m_dc.mapMode = mode;
}
void GdiPlayer::SetWindowOrg(double x, double y) { m_dc.windowOrg = {x, y}; }
void GdiPlayer::SetWindowExt(double x, double y) {
  // Zero extents are rejected because PageTransform divides by the window extent.
  if (x != 0 && y != 0) m_dc.windowExt = {x, y};
}
void GdiPlayer::SetViewportOrg(double x, double y) { m_dc.viewportOrg = {x, y}; }
void GdiPlayer::SetViewportExt(double x, double y) {
  if (x != 0 && y != 0) m_dc.viewportExt = {x, y};
}
void GdiPlayer::OffsetWindowOrg(double dx, double dy) {
  m_dc.windowOrg.x += dx;
  m_dc.windowOrg.y += dy;
}
void GdiPlayer::OffsetViewportOrg(double dx, double dy) {
  m_dc.viewportOrg.x += dx;
  m_dc.viewportOrg.y += dy;
}
void GdiPlayer::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
  // Zero denominators are ignored, and a product of zero is rejected by SetWindowExt.
  if (xDen == 0 || yDen == 0) return;
  SetWindowExt(m_dc.windowExt.x * xNum / xDen, m_dc.windowExt.y * yNum / yDen);
}
void GdiPlayer::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
  if (xDen == 0 || yDen == 0) return;
  SetViewportExt(m_dc.viewportExt.x * xNum / xDen, m_dc.viewportExt.y * yNum / yDen);
}

void GdiPlayer::SetWorldTransform(const double m[6]) {
  // One non-finite entry rejects the whole transform, and the old one stays.
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(m[i])) return;
  m_dc.world = Affine{m[0], m[1], m[2], m[3], m[4], m[5]};
}

void GdiPlayer::ModifyWorldTransform(const double m[6], int mode) {
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(m[i])) return;
  const Affine t{m[0], m[1], m[2], m[3], m[4], m[5]};
  // a then b: the result maps p to b(a(p)).
  auto then = [](const Affine& a, const Affine& b) {
    Affine r;
    r.xx = b.xx * a.xx + b.xy * a.yx;
    r.xy = b.xx * a.xy + b.xy * a.yy;
    r.x0 = b.xx * a.x0 + b.xy * a.y0 + b.x0;
    r.yx = b.yx * a.xx + b.yy * a.yx;
    r.yy = b.yx * a.xy + b.yy * a.yy;
    r.y0 = b.yx * a.x0 + b.yy * a.y0 + b.y0;
    return r;
  };
  // Mode 1 resets to identity, 2 applies the new transform before the current one, 3 applies it
  // after, 4 replaces it; other modes are ignored.
  switch (mode) {
    case 1: m_dc.world = Affine{}; break;
    case 2: m_dc.world = then(t, m_dc.world); break;  // the new transform applies first
    case 3: m_dc.world = then(m_dc.world, t); break;
    case 4: m_dc.world = t; break;
    default: break;
  }
}

// Builds the page map from logical units to output pixels, with no shear: a scale per axis and a
// translation.
GdiPlayer::Affine GdiPlayer::PageTransform() const {
  double sx = 1, sy = 1;
  const Dc& d = m_dc;
  auto metric = [&](double mmPerUnit) {
    sx = mmPerUnit * m_ppmmX;
    sy = -mmPerUnit * m_ppmmY;  // y grows upwards in the fixed modes
  };
  switch (d.mapMode) {
    // Each fixed mode gives millimetres per unit: LoMetric at 10 pixels per mm gives a scale of 1
    // and -1, one pixel per 0.1 mm.
    case kMmLoMetric: metric(0.1); break;
    case kMmHiMetric: metric(0.01); break;
    case kMmLoEnglish: metric(0.254); break;
    case kMmHiEnglish: metric(0.0254); break;
    case kMmTwips: metric(25.4 / 1440.0); break;
    case kMmIsotropic:
    case kMmAnisotropic:
      sx = d.viewportExt.x / d.windowExt.x;
      sy = d.viewportExt.y / d.windowExt.y;
      // Isotropic uses the smaller scale magnitude on both axes and keeps each axis's sign:
      // viewport 200 x 100 over window 100 x 100 gives 2 and 1, then 1 and 1.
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
  // The window origin lands on the viewport origin, shifted by the picture origin in pixels:
  // window origin 100 at scale 2 with zero origins gives -200, so logical 100 maps to pixel 0.
  p.x0 = d.viewportOrg.x - sx * d.windowOrg.x - m_origin.x;
  p.y0 = d.viewportOrg.y - sy * d.windowOrg.y - m_origin.y;
  return p;
}

// The Cairo matrix is page times world, so the world transform applies first; since the page map
// has no shear, its scales multiply the world rows directly.
bool GdiPlayer::ApplyMatrix() {
  const Affine p = PageTransform();
  const Affine& w = m_dc.world;
  cairo_matrix_t m;
  m.xx = p.xx * w.xx;
  m.xy = p.xx * w.xy;
  m.x0 = p.xx * w.x0 + p.x0;
  m.yx = p.yy * w.yx;
  m.yy = p.yy * w.yy;
  m.y0 = p.yy * w.y0 + p.y0;
  // A determinant close to zero means the map collapses shapes to a line or point; such shapes are
  // skipped rather than drawn.
  const double det = m.xx * m.yy - m.xy * m.yx;
  // A singular or absurd matrix would put the Cairo context into a permanent error state.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !Finite(m.x0) || !Finite(m.y0) || !Finite(m.xx) ||
      !Finite(m.xy) || !Finite(m.yx) || !Finite(m.yy))
    return false;
  cairo_set_matrix(m_cr, &m);
  return true;
}

// The square root of the determinant's magnitude is the mean linear scale, used for pen widths and
// font sizes: scales 2 and -8 give 4; a non-finite result gives 1.
double GdiPlayer::DeviceScale() const {
  const Affine p = PageTransform();
  const Affine& w = m_dc.world;
  const double det = (p.xx * w.xx) * (p.yy * w.yy) - (p.xx * w.xy) * (p.yy * w.yx);
  return std::isfinite(det) ? std::sqrt(std::fabs(det)) : 1.0;
}

// Each copy of the DC is paired with a Cairo save, so the clip, which lives in Cairo, comes back
// together with the DC fields.
void GdiPlayer::SaveDC() {
  if (m_saved.size() >= kMaxSavedStates) return;
  m_saved.push_back(m_dc);
  cairo_save(m_cr);
}

// A negative value pops that many states, clamped to the depth; a positive one is an absolute
// level: at depth 3, -1 pops one and 2 pops two; 0 or a level beyond the depth does nothing.
void GdiPlayer::RestoreDC(int which) {
  std::size_t pops = 0;
  if (which < 0)
    pops = std::min<std::size_t>(static_cast<std::size_t>(-static_cast<std::int64_t>(which)), m_saved.size());
  else if (which > 0 && static_cast<std::size_t>(which) <= m_saved.size())
    pops = m_saved.size() - static_cast<std::size_t>(which) + 1;
  for (std::size_t i = 0; i < pops; ++i) {
    m_dc = m_saved.back();
    m_saved.pop_back();
    cairo_restore(m_cr);
  }
}

// ---- objects ----

void GdiPlayer::CreatePen(std::uint32_t index, int style, double width, ColorRef color) {
  // Indices outside the table are ignored, here and in the other Create calls.
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Pen;
  o.style = style;
  // The width is kept as a magnitude, and a non-finite width becomes 0, which draws as a one-pixel
  // pen.
  o.width = std::isfinite(width) ? std::fabs(width) : 0;
  // The top byte of the colour is dropped, leaving red, green and blue.
  o.color = color & 0xFFFFFF;
  m_objects[index] = o;
}

void GdiPlayer::CreateBrush(std::uint32_t index, int style, ColorRef color, int hatch) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Brush;
  o.style = style;
  o.color = color & 0xFFFFFF;
  o.hatch = hatch;
  m_objects[index] = o;
}

void GdiPlayer::CreatePatternBrush(std::uint32_t index, const std::uint8_t* rgb, int width, int height) {
  if (index >= m_objects.size()) return;
  // An empty pattern or one over 256 pixels on a side is replaced by a solid grey brush, so the
  // slot still holds a usable brush.
  if (width <= 0 || height <= 0 || width > 256 || height > 256) {
    CreateBrush(index, kBsSolid, 0x808080, 0);
    return;
  }
  Object o;
  o.kind = Kind::Brush;
  o.style = kBsPattern;
  // Copies width * height * 3 bytes; the shared pointer lets the selected copy in the DC and saved
  // states keep the pixels after the slot is deleted.
  o.pattern =
      std::make_shared<const std::vector<std::uint8_t>>(rgb, rgb + static_cast<std::size_t>(width) * height * 3);
  o.patternWidth = width;
  o.patternHeight = height;
  m_objects[index] = o;
}

void GdiPlayer::CreateFont(std::uint32_t index, const GdiFont& font) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Font;
  o.font = font;
  m_objects[index] = o;
}

// A placeholder fills the slot, so LowestFreeSlot skips it, but selecting it changes nothing.
void GdiPlayer::CreatePlaceholder(std::uint32_t index) {
  if (index >= m_objects.size()) return;
  Object o;
  o.kind = Kind::Other;
  m_objects[index] = o;
}

// Returns the first empty slot, or false when every slot is taken.
bool GdiPlayer::LowestFreeSlot(std::uint32_t* index) const {
  for (std::size_t i = 0; i < m_objects.size(); ++i)
    if (m_objects[i].kind == Kind::Empty) {
      *index = static_cast<std::uint32_t>(i);
      return true;
    }
  return false;
}

void GdiPlayer::SelectObject(std::uint32_t index) {
  // The high bit names a stock object built on the spot instead of a table slot.
  if (index & 0x80000000u) {
    const std::uint32_t stock = index & 0x7FFFFFFFu;
    Object o;
    switch (stock) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      // Stock brushes 0 to 4 run from white to black in greys; 18 is drawn as white.
      case 18: {
        static const ColorRef kGreys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        o.kind = Kind::Brush;
        o.style = kBsSolid;
        o.color = stock == 18 ? 0xFFFFFF : kGreys[stock];
        m_dc.brush = o;
        break;
      }
      case 5:
        o.kind = Kind::Brush;
        o.style = kBsNull;
        m_dc.brush = o;
        break;
      case 6:
      case 7:
      // Stock pen 6 is white; 7 and 19 are black.
      case 19:
        o.kind = Kind::Pen;
        o.style = kPsSolid;
        o.color = stock == 6 ? 0xFFFFFF : 0;
        m_dc.pen = o;
        break;
      case 8:
        o.kind = Kind::Pen;
        o.style = kPsNull;
        m_dc.pen = o;
        break;
      case 10:
      case 11:
      case 12:
      case 13:
      case 14:
      case 16:
      case 17:
        // The stock fonts all select a default font object.
        o.kind = Kind::Font;
        m_dc.font = o;
        break;
      default: break;
    }
    return;
  }
  // Selecting copies the object, so a later delete or re-create of the slot does not change what
  // is selected; empty and placeholder slots leave the selection as it was.
  if (index >= m_objects.size()) return;
  const Object& o = m_objects[index];
  switch (o.kind) {
    case Kind::Pen: m_dc.pen = o; break;
    case Kind::Brush: m_dc.brush = o; break;
    case Kind::Font: m_dc.font = o; break;
    default: break;
  }
}

void GdiPlayer::DeleteObject(std::uint32_t index) {
  // The slot becomes empty again and can be reused through LowestFreeSlot.
  if (index < m_objects.size()) m_objects[index] = Object{};
}

// ---- drawing helpers ----

void GdiPlayer::SetSource(ColorRef c) {
  cairo_set_source_rgb(m_cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

bool GdiPlayer::StartShape() {
  // Outside a bracket any leftover path is cleared; inside one the shape adds to the bracket's
  // path.
  if (!m_inPath) cairo_new_path(m_cr);
  // False means the mapping is unusable, and callers then skip the shape.
  return ApplyMatrix();
}

void GdiPlayer::FinishShape(bool fill, bool stroke) {
  if (m_inPath) return;  // the shape stays in the path bracket
  FillAndStroke(fill, stroke);
}

void GdiPlayer::FillAndStroke(bool fill, bool stroke) {
  const double scale = DeviceScale();
  // Shapes were traced under the mapping, so Cairo holds them in device space; with identity,
  // widths, dashes and tiles are in output pixels.
  cairo_identity_matrix(m_cr);  // the path is in output pixels now; widths are too
  const Object& brush = m_dc.brush;
  // A pattern brush without pixels, like the null brush, fills nothing.
  const bool patterned = brush.style == kBsPattern && brush.pattern;
  if (fill && (brush.style == kBsSolid || brush.style == kBsHatched || patterned)) {
    // Fill mode 2 is winding; every other value uses even-odd.
    cairo_set_fill_rule(m_cr, m_dc.polyFillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (patterned) {
      // The tile repeats from the picture's origin.
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, brush.patternWidth, brush.patternHeight);
      if (cairo_surface_status(tile) == CAIRO_STATUS_SUCCESS) {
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
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_set_source(m_cr, pattern);
        // Preserve keeps the path so the stroke below can use it.
        cairo_fill_preserve(m_cr);
        cairo_pattern_destroy(pattern);
      }
      cairo_surface_destroy(tile);
    } else if (brush.style == kBsHatched) {
      // An 8 x 8 hatch tile in the brush colour over the background colour (opaque mode).
      cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
      cairo_t* t = cairo_create(tile);
      if (m_dc.bkMode == 2) {
        cairo_set_source_rgb(t, RedOf(m_dc.bkColor) / 255.0, GreenOf(m_dc.bkColor) / 255.0,
                             BlueOf(m_dc.bkColor) / 255.0);
        cairo_paint(t);
      }
      cairo_set_source_rgb(t, RedOf(brush.color) / 255.0, GreenOf(brush.color) / 255.0, BlueOf(brush.color) / 255.0);
      cairo_set_line_width(t, 1);
      const int h = brush.hatch;
      if (h == 0 || h == 4) {
        // The half-pixel offsets put each one-pixel line over a whole pixel row or column.
        cairo_move_to(t, 0, 3.5);
        cairo_line_to(t, 8, 3.5);
      }
      if (h == 1 || h == 4) {
        cairo_move_to(t, 3.5, 0);
        cairo_line_to(t, 3.5, 8);
      }
      if (h == 2 || h == 5) {
        cairo_move_to(t, 0, 0);
        cairo_line_to(t, 8, 8);
      }
      if (h == 3 || h == 5) {
        cairo_move_to(t, 0, 8);
        cairo_line_to(t, 8, 0);
      }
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
  // The low four bits hold the line style; other bits hold the geometric flag (0x10000), the end
  // cap (0xF00) and the join (0xF000).
  const int style = pen.style & 0xF;
  if (stroke && style != kPsNull) {
    // Width 0 and cosmetic pens are one device pixel wide.
    const bool geometric = (pen.style & 0x10000) != 0 || pen.width > 1;
    double width = geometric ? pen.width * scale : 1.0;
    if (!std::isfinite(width) || width < 1.0) width = 1.0;
    width = std::min(width, 1e6);
    cairo_set_line_width(m_cr, width);
    const int cap = pen.style & 0xF00, join = pen.style & 0xF000;
    // A cap of 0x100 is square and 0x200 is flat; any other value is round, as for joins, where
    // 0x1000 is bevel and 0x2000 is miter.
    cairo_set_line_cap(m_cr, cap == 0x100   ? CAIRO_LINE_CAP_SQUARE
                             : cap == 0x200 ? CAIRO_LINE_CAP_BUTT
                                            : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, join == 0x1000   ? CAIRO_LINE_JOIN_BEVEL
                              : join == 0x2000 ? CAIRO_LINE_JOIN_MITER
                                               : CAIRO_LINE_JOIN_ROUND);
    double x1, y1, x2, y2;
    // The extents are in device pixels because the matrix is now identity.
    cairo_path_extents(m_cr, &x1, &y1, &x2, &y2);
    // Dashes along a line far longer than the picture would cost millions of segments
    // for pixels nobody sees; such lines are drawn solid.
    const bool dashable = (x2 - x1) + (y2 - y1) < 1e5;
    if (style >= kPsDash && style <= kPsDashDotDot && dashable) {
      const double u = std::max(width, 1.0);
      static const double kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                          kDashDotDot[] = {9, 3, 3, 3, 3, 3};
      const double* p = style == kPsDash      ? kDash
                        : style == kPsDot     ? kDot
                        : style == kPsDashDot ? kDashDot
                                              : kDashDotDot;
      const int n = style == kPsDash || style == kPsDot ? 2 : style == kPsDashDot ? 4 : 6;
      double dashes[6];
      // Dashes scale with the line width: dots in units of the width, the others in thirds of it,
      // so a 1-pixel dash is 6 on and 2 off.
      for (int i = 0; i < n; ++i) dashes[i] = p[i] * u / (style == kPsDot ? 1.0 : 3.0);
      cairo_set_dash(m_cr, dashes, n, 0);
    } else {
      cairo_set_dash(m_cr, nullptr, 0, 0);
    }
    SetSource(pen.color);
    cairo_stroke_preserve(m_cr);
  }
  // The path is cleared after painting, so the next shape, and a path just filled, start empty.
  cairo_new_path(m_cr);
}

// ---- paths and clipping ----

void GdiPlayer::BeginPath() {
  // Starting a bracket discards any path left over.
  cairo_new_path(m_cr);
  m_inPath = true;
}
// The path stays in Cairo for FillPath or StrokePath, but any shape drawn outside a bracket before
// then clears it.
void GdiPlayer::EndPath() { m_inPath = false; }
void GdiPlayer::AbortPath() {
  cairo_new_path(m_cr);
  m_inPath = false;
}
void GdiPlayer::CloseFigure() {
  if (m_inPath && cairo_has_current_point(m_cr)) cairo_close_path(m_cr);
}
void GdiPlayer::FillPath() {
  m_inPath = false;
  // The path was kept in device space, and FillAndStroke paints it under the identity matrix.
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

void GdiPlayer::IntersectClipRect(double left, double top, double right, double bottom) {
  // Building the clip rectangle discards the current path, so a bracket's path is copied first and
  // put back afterwards.
  cairo_path_t* kept = m_inPath ? cairo_copy_path(m_cr) : nullptr;
  if (ApplyMatrix()) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, left, top, right - left, bottom - top);
    cairo_identity_matrix(m_cr);
    // Cairo intersects the new clip with the existing one, and the clip stays until RestoreDC or
    // ResetClip.
    cairo_clip(m_cr);
  }
  if (kept) {
    // The copied path is in device space, so it goes back under the identity matrix.
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_append_path(m_cr, kept);
    cairo_path_destroy(kept);
  }
}

// Removes every clip in the current Cairo state; RestoreDC still brings back a clip that was saved
// with SaveDC.
void GdiPlayer::ResetClip() { cairo_reset_clip(m_cr); }

}  // namespace kit
