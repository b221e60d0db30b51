// Text into pictures: Pango lays the text out and Cairo draws it, over fontconfig fonts.
// Lines are placed by hand one cell height apart (the face's winAscent + winDescent at the
// chosen size), because that is the line pitch the classic text call gives and the layouts
// the program draws were made for it.
#include "imaging/kit/kit_text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "imaging/kit/kit_error.h"

namespace kit {

namespace {

constexpr int kDefaultCellHeight = 16;
// Limits that keep Pango's integer units (1/1024 pixel) from overflowing.
constexpr std::size_t kMaxTextBytes = 1u << 20;
constexpr double kMaxLayoutWidth = 1 << 20;
constexpr double kMaxEm = 1 << 16;

// The red, green and blue bytes at p as Cairo's 0x00RRGGBB; reads p[3] too and drops it.
std::uint32_t ReadRgbAsXrgb(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(v) >> 8;
  return v >> 8;
}

// 0x00RRGGBB as red, green, blue bytes at p, and a zero byte at p[3].
void WriteXrgbAsRgb(std::uint32_t xrgb, std::uint8_t* p) {
  const std::uint32_t v = std::endian::native == std::endian::little ? __builtin_bswap32(xrgb) >> 8 : xrgb << 8;
  std::memcpy(p, &v, 4);
}

struct FaceAlias {
  const char* asked;
  const char* given;
};
// Metric-compatible stand-ins for the Windows faces the program names.
constexpr FaceAlias kFaceAliases[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
};

bool SameName(const std::string& a, const char* b) {
  const std::size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Vertical metrics of a face in font units.
struct FaceMetrics {
  double unitsPerEm = 0;
  double winAscent = 0;
  double winDescent = 0;
  bool ok = false;
};

FaceMetrics ReadFaceMetrics(const std::string& file) {
  FaceMetrics m;
  if (file.empty()) return m;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return m;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    m.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      m.winAscent = os2->usWinAscent;
      m.winDescent = os2->usWinDescent;
    } else {
      m.winAscent = face->ascender;
      m.winDescent = -face->descender;
    }
    m.ok = m.unitsPerEm > 0 && m.winAscent + m.winDescent > 0;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return m;
}

// Metrics are read once per face and thread; the font files do not change during a run.
const FaceMetrics& MetricsFor(const std::string& face) {
  thread_local std::map<std::string, FaceMetrics> cache;
  auto it = cache.find(face);
  if (it == cache.end()) it = cache.emplace(face, ReadFaceMetrics(ResolveKitFontFile(face))).first;
  return it->second;
}

// Pixel geometry of one font at one classic height.
struct FontGeometry {
  double em = 0;
  double ascent = 0;
  double cell = 0;
};

FontGeometry GeometryFor(const KitFont& font) {
  FontGeometry g;
  const FaceMetrics& m = MetricsFor(font.face);
  const double cellUnits = m.ok ? m.winAscent + m.winDescent : 1.0;
  const double ascentShare = m.ok ? m.winAscent / cellUnits : 0.9;
  const double emPerCell = m.ok ? m.unitsPerEm / cellUnits : 1.0;
  if (font.height < 0) {
    g.em = -static_cast<double>(font.height);
    g.cell = g.em / emPerCell;
  } else {
    g.cell = font.height > 0 ? font.height : kDefaultCellHeight;
    g.em = g.cell * emPerCell;
  }
  g.ascent = g.cell * ascentShare;
  return g;
}

struct GObjectDeleter {
  void operator()(void* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;
using ContextPtr = std::unique_ptr<PangoContext, GObjectDeleter>;

struct FontDescDeleter {
  void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};

ContextPtr MakeContext() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (map == nullptr) return nullptr;
  ContextPtr ctx(pango_font_map_create_context(map));
  if (!ctx) return nullptr;
  // Unhinted metrics: positions then do not depend on the machine's hinting settings.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx.get(), options);
  cairo_font_options_destroy(options);
  return ctx;
}

struct LaidLine {
  PangoLayoutLine* line = nullptr;  // owned by the layout
  double x = 0;                     // left of the ink-independent (logical) extent, pixels
  double width = 0;
};

}  // namespace

std::string AliasKitFace(const std::string& face) {
  for (const FaceAlias& a : kFaceAliases) {
    if (SameName(face, a.asked)) return a.given;
  }
  return face;
}

std::string ResolveKitFontFile(const std::string& face) {
  // Pango loads fontconfig's configuration on a thread of its own once a program first uses
  // fonts, and the program's window has by then. FcInit called meanwhile, from the thread
  // drawing the welcome page, would parse the whole configuration a second time beside it
  // (30 million instructions of the start-up): the configuration pango loads is awaited and
  // used instead.
  FcConfig* config = nullptr;
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (map != nullptr && PANGO_IS_FC_FONT_MAP(map)) config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map));
  if (config == nullptr && !FcInit()) return {};
  const std::string family = AliasKitFace(face);
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string file;
  if (match != nullptr) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

double KitEmHeightFor(const KitFont& font) { return GeometryFor(font).em; }

bool DrawTextIntoImage(std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes,
                       const std::string& text, KitRect& rect, const KitTextStyle& style, unsigned format) {
  ClearKitError();
  const bool calcOnly = (format & kDtCalcRect) != 0;
  if (!calcOnly && (pixels == nullptr || width == 0 || height == 0 || rowBytes < 3ull * width)) {
    return Fail(kErrNoPixels, "DrawTextIntoImage: no pixels");
  }
  const bool singleLine = (format & kDtSingleLine) != 0;
  const bool wordBreak = (format & kDtWordBreak) != 0 && !singleLine;
  if (text.size() > kMaxTextBytes) return Fail(kErrBadArgument, "DrawTextIntoImage: text too long");
  const double rectWidth = static_cast<double>(rect.right) - static_cast<double>(rect.left);

  ContextPtr ctx = MakeContext();
  if (!ctx) return Fail(kErrLibrary, "DrawTextIntoImage: no font map");
  LayoutPtr layout(pango_layout_new(ctx.get()));
  if (!layout) return Fail(kErrLibrary, "DrawTextIntoImage: no layout");

  const FontGeometry geo = GeometryFor(style.font);
  std::unique_ptr<PangoFontDescription, FontDescDeleter> desc(pango_font_description_new());
  const std::string family = AliasKitFace(style.font.face);
  pango_font_description_set_family(desc.get(), family.c_str());
  pango_font_description_set_absolute_size(desc.get(), std::min(geo.em, kMaxEm) * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(std::clamp(style.font.weight, 100, 1000)));
  pango_font_description_set_style(desc.get(), style.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), desc.get());
  pango_layout_set_single_paragraph_mode(layout.get(), singleLine);
  if (wordBreak && rectWidth > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(std::min(rectWidth, kMaxLayoutWidth)) * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
  } else {
    pango_layout_set_width(layout.get(), -1);
  }
  // Pango takes only valid UTF-8; anything else (a name read from a file) is mended first.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  } else {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout.get(), valid, -1);
    g_free(valid);
  }

  // Lines, their horizontal placement and the block's size.
  std::vector<LaidLine> lines;
  double widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l != nullptr; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    LaidLine laid;
    laid.line = line;
    laid.width = static_cast<double>(logical.width) / PANGO_SCALE;
    widest = std::max(widest, laid.width);
    lines.push_back(laid);
  }
  const double blockHeight = geo.cell * static_cast<double>(lines.size());
  for (LaidLine& laid : lines) {
    if (format & kDtCenter) {
      laid.x = rect.left + (rectWidth - laid.width) / 2.0;
    } else if (format & kDtRight) {
      laid.x = rect.right - laid.width;
    } else {
      laid.x = rect.left;
    }
  }
  double top = rect.top;
  if (singleLine && (format & kDtVCenter)) {
    top = rect.top + ((rect.bottom - rect.top) - geo.cell) / 2.0;
  } else if (singleLine && (format & kDtBottom)) {
    top = rect.bottom - geo.cell;
  }

  if (calcOnly) {
    rect.bottom = rect.top + static_cast<int>(std::lround(blockHeight));
    rect.right = rect.left + static_cast<int>(std::ceil(widest));
    return true;
  }

  // The region drawn on: every line's cell, clipped to the rectangle (unless asked not to)
  // and to the picture. Only that part of the picture is copied to and from Cairo.
  double x0 = rect.left, x1 = rect.left, y0 = top, y1 = top + blockHeight;
  for (const LaidLine& laid : lines) {
    x0 = std::min(x0, laid.x);
    x1 = std::max(x1, laid.x + laid.width);
  }
  long long cx0 = static_cast<long long>(std::floor(x0)), cx1 = static_cast<long long>(std::ceil(x1));
  long long cy0 = static_cast<long long>(std::floor(y0)), cy1 = static_cast<long long>(std::ceil(y1));
  if (!(format & kDtNoClip)) {
    cx0 = std::max<long long>(cx0, rect.left);
    cy0 = std::max<long long>(cy0, rect.top);
    cx1 = std::min<long long>(cx1, rect.right);
    cy1 = std::min<long long>(cy1, rect.bottom);
  }
  cx0 = std::max<long long>(cx0, 0);
  cy0 = std::max<long long>(cy0, 0);
  cx1 = std::min<long long>(cx1, width);
  cy1 = std::min<long long>(cy1, height);
  if (cx1 <= cx0 || cy1 <= cy0) return true;  // nothing visible

  const int sw = static_cast<int>(cx1 - cx0);
  const int sh = static_cast<int>(cy1 - cy0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return Fail(kErrLibrary, "DrawTextIntoImage: no drawing surface");
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Pixels go over four bytes at a time (the fourth, the next pixel's red, is shifted out),
  // except the last of a row, whose next byte may lie past the picture.
  for (int y = 0; y < sh; ++y) {
    const std::uint8_t* src = pixels + static_cast<std::size_t>(cy0 + y) * rowBytes + 3 * static_cast<std::size_t>(cx0);
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x + 1 < sw; ++x, src += 3) dst[x] = ReadRgbAsXrgb(src);
    dst[sw - 1] = (static_cast<std::uint32_t>(src[0]) << 16) | (static_cast<std::uint32_t>(src[1]) << 8) | src[2];
  }
  cairo_surface_mark_dirty(surface);

  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, static_cast<double>(-cx0), static_cast<double>(-cy0));
  pango_cairo_update_context(cr, ctx.get());
  double lineTop = top;
  for (const LaidLine& laid : lines) {
    if (style.opaque && laid.width > 0) {
      cairo_set_source_rgb(cr, RedOf(style.background) / 255.0, GreenOf(style.background) / 255.0,
                           BlueOf(style.background) / 255.0);
      cairo_rectangle(cr, laid.x, lineTop, laid.width, geo.cell);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, RedOf(style.color) / 255.0, GreenOf(style.color) / 255.0, BlueOf(style.color) / 255.0);
    cairo_move_to(cr, laid.x, lineTop + geo.ascent);
    pango_cairo_show_layout_line(cr, laid.line);
    lineTop += geo.cell;
  }
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  if (drawn) {
    // Back four bytes at a time as well: the fourth is the next pixel's red, written again
    // by that pixel; the last of a row writes its three bytes only.
    for (int y = 0; y < sh; ++y) {
      std::uint8_t* dst = pixels + static_cast<std::size_t>(cy0 + y) * rowBytes + 3 * static_cast<std::size_t>(cx0);
      const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x + 1 < sw; ++x, dst += 3) WriteXrgbAsRgb(src[x], dst);
      dst[0] = static_cast<std::uint8_t>(src[sw - 1] >> 16);
      dst[1] = static_cast<std::uint8_t>(src[sw - 1] >> 8);
      dst[2] = static_cast<std::uint8_t>(src[sw - 1]);
    }
  }
  cairo_surface_destroy(surface);
  if (!drawn) return Fail(kErrLibrary, "DrawTextIntoImage: drawing failed");
  return true;
}

}  // namespace kit
