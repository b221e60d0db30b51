// The GDI player's drawing operations: lines, shapes and arcs, pixels, text and pictures.
// Each builds its shape under the current mapping and ends in the fill and stroke of
// kit_gdi_player.cpp (or adds to the open path bracket).
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "imaging/kit/kit_gdi_player.h"

namespace kit {
namespace {

// Text is drawn in one of the three metric-compatible families we ship, chosen from the
// face name the picture asks for. Passing arbitrary names on would make the font
// libraries cache a new pattern for every name a file invents.
const char* FontFamilyFor(const std::string& face) {
  // Lowercased byte by byte; the cast through unsigned char keeps std::tolower defined for bytes
  // above 127, which UTF-8 face names can contain.
  std::string lower;
  for (char c : face) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* word) { return lower.find(word) != std::string::npos; };
  // Monospace words are tested first, so a name matching both lists, such as "courier book", gets
  // the mono family.
  if (has("courier") || has("mono") || has("consol") || has("fixed")) return "Liberation Mono";
  // A name that also contains "sans" goes to the sans family, so "microsoft sans serif", which
  // matches "serif", still maps to Liberation Sans.
  if (has("times") || has("serif") || has("roman") || has("georgia") || has("garamond") || has("book"))
    return has("sans") ? "Liberation Sans" : "Liberation Serif";
  // Every other name, the empty one included, falls back to the sans family.
  return "Liberation Sans";
}

}  // namespace

// The current position is always recorded; the Cairo path is only touched inside a path bracket,
// because outside one the next LineTo starts its own sub-path from m_dc.current.
void GdiPlayer::MoveTo(GdiPoint p) {
  m_dc.current = p;
  if (m_inPath && ApplyMatrix()) cairo_move_to(m_cr, p.x, p.y);
}

void GdiPlayer::LineTo(GdiPoint p) {
  if (StartShape()) {
    // Outside a bracket StartShape has cleared the path, so the line must start at the current
    // position; inside a bracket it starts there only if the figure has no point yet, otherwise it
    // continues the figure.
    if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
    cairo_line_to(m_cr, p.x, p.y);
    FinishShape(false, true);
  }
  // Updated even when StartShape failed on an unusable mapping, so later lines still continue from
  // the right place.
  m_dc.current = p;
}

// With fromCurrent every point is a line target starting from the current position; otherwise the
// first point is only a move.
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
  // Only the "from current" form moves the current position, and it moves to the last point given.
  if (fromCurrent) m_dc.current = points.back();
}

void GdiPlayer::Polygon(const std::vector<GdiPoint>& points) {
  // Fewer than two points draw nothing and leave the current path untouched.
  if (points.size() < 2 || !StartShape()) return;
  cairo_move_to(m_cr, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(m_cr, points[i].x, points[i].y);
  cairo_close_path(m_cr);
  FinishShape(true, true);
}

namespace {

// Traces each run of `counts` points as one figure (closed for polygons); runs shorter than
// `fewest` are skipped, and a count beyond the points left ends the walk.
void TraceRuns(cairo_t* cr, const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts,
               std::uint32_t fewest, bool close) {
  std::size_t at = 0;
  for (std::uint32_t n : counts) {
    // Written as a subtraction so a huge count cannot overflow at + n; at never exceeds
    // points.size() because it only grows by counts that passed this test.
    if (n > points.size() - at) break;
    // A run that is too short is not drawn but still consumes its points through at += n.
    if (n >= fewest) {
      cairo_move_to(cr, points[at].x, points[at].y);
      for (std::size_t i = 1; i < n; ++i) cairo_line_to(cr, points[at + i].x, points[at + i].y);
      if (close) cairo_close_path(cr);
    }
    at += n;
  }
}

}  // namespace

void GdiPlayer::PolyPolygon(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts) {
  if (!StartShape()) return;
  // Polygons need at least two points each and every run is closed, so all runs are filled
  // together under the current fill rule.
  TraceRuns(m_cr, points, counts, 2, true);
  FinishShape(true, true);
}

void GdiPlayer::PolyPolyline(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts) {
  if (!StartShape()) return;
  // A single-point run adds only a move, so it leaves no stroke.
  TraceRuns(m_cr, points, counts, 1, false);
  FinishShape(false, true);
}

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
    // Each curve takes three points: two control points and an end point; one or two points left
    // over are ignored, e.g. seven points from the current position make two curves and point 6 is
    // not drawn.
    for (; i + 2 < points.size(); i += 3)
      cairo_curve_to(m_cr, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                     points[i + 2].y);
    FinishShape(false, true);
  }
  if (fromCurrent) m_dc.current = points.back();
}

void GdiPlayer::Rectangle(double left, double top, double right, double bottom) {
  if (!StartShape()) return;
  // A negative width or height from reversed corners is passed on as is; Cairo traces the same
  // rectangle in the other direction.
  cairo_rectangle(m_cr, left, top, right - left, bottom - top);
  FinishShape(true, true);
}

void GdiPlayer::RoundRect(double left, double top, double right, double bottom, double width, double height) {
  if (!StartShape()) return;
  // Corners are normalised first so reversed coordinates still give positive radii.
  const double l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom),
               b = std::max(top, bottom);
  // The width and height are corner ellipse diameters, halved and clamped to half the box: a 100 x
  // 40 box with 60 x 60 corners gets rx 30 and ry 20.
  const double rx = std::min(std::fabs(width) / 2, (r - l) / 2), ry = std::min(std::fabs(height) / 2, (b - t) / 2);
  // A zero corner size degenerates to a plain rectangle.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(m_cr, l, t, r - l, b - t);
  } else {
    // Quarter ellipses at the corners, drawn in a scaled frame.
    auto corner = [&](double cx, double cy, double a1, double a2) {
      // The scale is undone right after the arc; Cairo keeps path points in device space, so the
      // arc keeps its ellipse shape while later state is unaffected.
      cairo_save(m_cr);
      cairo_translate(m_cr, cx, cy);
      cairo_scale(m_cr, rx, ry);
      cairo_arc(m_cr, 0, 0, 1, a1, a2);
      cairo_restore(m_cr);
    };
    // A new sub-path keeps the first arc from being joined by a line to a point left by an earlier
    // figure in a path bracket.
    cairo_new_sub_path(m_cr);
    // Corners are taken top-right, bottom-right, bottom-left, top-left with increasing angles;
    // cairo_arc joins each arc to the previous one with a straight line, which forms the sides.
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
  // A degenerate box draws nothing and, unlike ArcTo, leaves the current position alone.
  if (rx <= 0 || ry <= 0 || !StartShape()) return;
  cairo_new_sub_path(m_cr);
  cairo_save(m_cr);
  cairo_translate(m_cr, (left + right) / 2, (top + bottom) / 2);
  cairo_scale(m_cr, rx, ry);
  cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(m_cr);
  cairo_close_path(m_cr);
  FinishShape(true, true);
}

void GdiPlayer::Arc(ArcKind kind, double left, double top, double right, double bottom, GdiPoint start, GdiPoint end) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  const double rx = std::fabs(right - left) / 2, ry = std::fabs(bottom - top) / 2;
  if (rx <= 0 || ry <= 0 || !StartShape()) {
    // ArcTo still moves the current position to the given end point when nothing can be drawn.
    if (kind == ArcKind::ArcTo) m_dc.current = end;
    return;
  }
  // Angles are taken in the unit-circle frame, dividing by the radii, so they are the ellipse's
  // parameter angles: a start at (cx + rx, cy) gives 0 and an end at (cx, cy - ry) gives -pi/2.
  const double a1 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
  const double a2 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
  cairo_matrix_t m;
  cairo_get_matrix(m_cr, &m);
  // Arcs run anticlockwise as seen on the output; in a frame that is not mirrored that is
  // the decreasing-angle direction.
  const bool mirrored = m.xx * m.yy - m.xy * m.yx < 0;
  // A pie starts at the centre so that closing the path adds both radii; ArcTo joins the arc to
  // the current position with a line; Arc and Chord start a separate sub-path.
  if (kind == ArcKind::Pie) {
    cairo_move_to(m_cr, cx, cy);
  } else if (kind == ArcKind::ArcTo) {
    if (!m_inPath || !cairo_has_current_point(m_cr)) cairo_move_to(m_cr, m_dc.current.x, m_dc.current.y);
  } else {
    cairo_new_sub_path(m_cr);
  }
  cairo_save(m_cr);
  cairo_translate(m_cr, cx, cy);
  cairo_scale(m_cr, rx, ry);
  // The end angle is shifted by a full turn so the sweep always runs one way; equal start and end
  // angles give a whole ellipse, e.g. 0 and 0 become 0 to -2 pi.
  if (mirrored)
    cairo_arc(m_cr, 0, 0, 1, a1, a2 <= a1 ? a2 + 2 * M_PI : a2);
  else
    cairo_arc_negative(m_cr, 0, 0, 1, a1, a2 >= a1 ? a2 - 2 * M_PI : a2);
  cairo_restore(m_cr);
  const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
  // Only Chord and Pie are closed, and only they are filled below.
  if (closed) cairo_close_path(m_cr);
  // The new current position is the arc's real end on the ellipse, not the given point: an end at
  // (cx + 2rx, cy) gives (cx + rx, cy).
  if (kind == ArcKind::ArcTo) m_dc.current = {cx + rx * std::cos(a2), cy + ry * std::sin(a2)};
  FinishShape(closed, true);
}

void GdiPlayer::SetPixel(GdiPoint p, ColorRef c) {
  // The point goes through the full mapping, and the pixel is then drawn in device space so it is
  // exactly one output pixel whatever the scale.
  if (!ApplyMatrix()) return;
  double x = p.x, y = p.y;
  cairo_user_to_device(m_cr, &x, &y);
  cairo_identity_matrix(m_cr);
  if (!Finite(x) || !Finite(y)) return;
  // Pixels are ignored inside a path bracket and never added to it.
  if (m_inPath) return;
  cairo_new_path(m_cr);
  // Flooring picks the device pixel that contains the mapped point.
  cairo_rectangle(m_cr, std::floor(x), std::floor(y), 1, 1);
  SetSource(c);
  cairo_fill(m_cr);
}

void GdiPlayer::FillRect(double x, double y, double w, double h, const ColorRef* colour) {
  // The rectangle is in logical units, traced under the mapping and filled in device space, and it
  // is never stroked.
  if (m_inPath || !StartShape()) return;
  cairo_rectangle(m_cr, x, y, w, h);
  cairo_identity_matrix(m_cr);
  // An explicit colour overrides the brush; a null colour fills with the current brush.
  if (colour) {
    SetSource(*colour);
    cairo_fill(m_cr);
    return;
  }
  FillAndStroke(true, false);
}

void GdiPlayer::TextOut(GdiPoint at, const std::string& utf8, const double* opaqueRect) {
  if (m_inPath || !ApplyMatrix()) return;
  // The opaque rectangle is left, top, right, bottom in logical units and is filled with the
  // background colour before the text.
  if (opaqueRect) {
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, opaqueRect[0], opaqueRect[1], opaqueRect[2] - opaqueRect[0], opaqueRect[3] - opaqueRect[1]);
    cairo_identity_matrix(m_cr);
    SetSource(m_dc.bkColor);
    cairo_fill(m_cr);
    // Filling reset the matrix to identity, so the mapping must be applied again before the
    // reference point is converted.
    if (!ApplyMatrix()) return;
  }
  if (utf8.empty()) return;
  // Alignment bit 1 draws at the current position and ignores at, then advances the current
  // position past the text.
  const bool updateCp = (m_dc.textAlign & 1) != 0;
  GdiPoint ref = updateCp ? m_dc.current : at;
  double x = ref.x, y = ref.y;
  // The text is laid out in device pixels under the identity matrix, so the mapping scales the
  // size but never skews the glyphs; only the escapement rotates them.
  cairo_user_to_device(m_cr, &x, &y);
  cairo_identity_matrix(m_cr);
  const GdiFont& f = m_dc.font.font;
  const double scale = DeviceScale();
  // A negative height is the em size in logical units, scaled by DeviceScale; a positive one is
  // divided by 1.15 to approximate the em; zero gives 12 pixels, e.g. -20 at scale 2 gives 40 and
  // 23 at scale 1 gives 20.
  double em = f.height < 0 ? -f.height * scale : f.height > 0 ? f.height * scale / 1.15 : 12.0;
  // Glyphs larger than any picture only cost time; text that small is not readable.
  if (!Finite(x) || !Finite(y) || !std::isfinite(em) || em < 0.5 || em > 20000) return;

  PangoLayout* layout = pango_cairo_create_layout(m_cr);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting is turned off for both outlines and metrics, so sizes and advances scale without
  // snapping to whole pixels.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // The layout must be told its context changed, otherwise the new font options are not picked up.
  pango_layout_context_changed(layout);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, FontFamilyFor(f.face));
  pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
  // Weight 0 means the normal weight of 400, and any value is clamped to Pango's range of 100 to
  // 1000.
  pango_font_description_set_weight(desc,
                                    static_cast<PangoWeight>(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 1000)));
  pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  PangoRectangle logical;
  // The logical box, in pixels with its top at the layout origin, drives both alignment and the
  // opaque background box.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  const double baseline = pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
  double dx = 0, dy = 0;
  // Horizontal alignment bits: 2 is right and 6 is centre, so text 80 pixels wide centred gets dx
  // -40; anything else is left.
  switch (m_dc.textAlign & 6) {
    case 2: dx = -logical.width; break;
    case 6: dx = -logical.width / 2.0; break;
    default: break;
  }
  // Vertical alignment bits: 8 is bottom and 24 is baseline; anything else puts the top of the
  // logical box at the reference point.
  switch (m_dc.textAlign & 24) {
    case 8: dy = -logical.height; break;
    case 24: dy = -baseline; break;
    default: break;
  }
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  // Escapement is in tenths of a degree anticlockwise; it is negated because device y grows
  // downwards, so 900 turns the text to run upwards.
  if (f.escapement != 0 && std::isfinite(f.escapement)) cairo_rotate(m_cr, -f.escapement * M_PI / 1800.0);
  cairo_translate(m_cr, dx, dy);
  // Opaque background mode fills the text's own box, unless an opaque rectangle was already
  // filled.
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
  // The advance is the logical width only, in device pixels, without the escapement rotation.
  if (updateCp) {
    double ax = logical.width, ay = 0;
    // Advance in logical units: back through the inverse of the current mapping.
    if (ApplyMatrix()) {
      // A distance conversion ignores the translation, so only the mapping's scale and shear are
      // undone.
      cairo_device_to_user_distance(m_cr, &ax, &ay);
      m_dc.current.x += ax;
      m_dc.current.y += ay;
    }
  }
  g_object_unref(layout);
}

void GdiPlayer::DrawPicture(const std::uint8_t* rgb, int width, int height, double x, double y, double w, double h) {
  // rgb holds width * height * 3 bytes, top row first, rows packed with no padding; a zero
  // destination size or a path bracket draws nothing.
  if (m_inPath || width <= 0 || height <= 0 || w == 0 || h == 0 || !ApplyMatrix()) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  // The surface is flushed before its memory is written directly and marked dirty afterwards, as
  // Cairo requires for direct access.
  cairo_surface_flush(s);
  std::uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(r) * stride);
    const std::uint8_t* src = rgb + static_cast<std::size_t>(r) * width * 3;
    for (int c = 0; c < width; ++c, src += 3)
      row[c] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
  }
  cairo_surface_mark_dirty(s);
  cairo_new_path(m_cr);
  cairo_save(m_cr);
  cairo_translate(m_cr, x, y);
  // The scale maps picture pixels onto w x h logical units; a negative w or h mirrors the picture.
  cairo_scale(m_cr, w / width, h / height);
  cairo_rectangle(m_cr, 0, 0, width, height);
  cairo_set_source_surface(m_cr, s, 0, 0);
  // Padding repeats the edge pixels outward, so a filtered, scaled picture does not fade into
  // transparency at its edges.
  cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
  cairo_fill(m_cr);
  cairo_restore(m_cr);
  // Destroying the surface here is fine because the fill has already been done.
  cairo_surface_destroy(s);
}

}  // namespace kit
