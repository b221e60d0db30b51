// Draws the program's small pictures and writes them as PNG files into the resources folder
// given on the command line (run by hand; the build only copies the results next to the
// program):
//
//   make_icons <resources folder>
//
// It writes toolbar/<Name>.png (17 x 16 toolbar buttons on a transparent background),
// korvalis.png and korvalis-48/-32/-16.png (the program's icon) and bulb.png (40 x 53, the
// light bulb of the Tip of the Day dialog).
//
// Every shape is a signed distance in pixels, its edge smoothed over one pixel, so a run always
// gives the same files. Small pictures keep their straight edges on pixel borders and their
// one-pixel lines on pixel centres, which keeps them sharp at 17 x 16.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Color {
  double r, g, b, a = 1.0;
};

constexpr Color Hex(std::uint32_t rgb, double a = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}

Color Mix(Color a, Color b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct P {
  double x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Len(P a) { return std::sqrt(Dot(a, a)); }

// A shape: the signed distance from a point to its edge, negative inside.
using Shape = std::function<double(P)>;
using Paint = std::function<Color(P)>;

Shape Box(double x0, double y0, double x1, double y1, double radius = 0) {
  return [=](P p) {
    const P c{(x0 + x1) / 2, (y0 + y1) / 2};
    const P half{(x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius};
    const P q{std::abs(p.x - c.x) - half.x, std::abs(p.y - c.y) - half.y};
    const P outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
  };
}

Shape Circle(P c, double r) {
  return [=](P p) { return Len(p - c) - r; };
}

// A segment with round ends, `width` wide.
Shape Line(P a, P b, double width) {
  return [=](P p) {
    const P pa = p - a, ba = b - a;
    const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Len(pa - ba * h) - width / 2;
  };
}

Shape Polygon(std::vector<P> v) {
  return [v](P p) {
    double d = Dot(p - v[0], p - v[0]);
    double s = 1.0;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const P e = v[j] - v[i], w = p - v[i];
      const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
      d = std::min(d, Dot(b, b));
      const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

// An arc of a circle `width` wide, from angle a0 to a1 (radians, screen y downwards,
// counter-clockwise on screen means decreasing angle), with square ends.
Shape Arc(P c, double r, double width, double a0, double a1) {
  return [=](P p) {
    const P q = p - c;
    double ang = std::atan2(q.y, q.x);
    const double lo = std::min(a0, a1), hi = std::max(a0, a1);
    while (ang < lo) ang += 2 * kPi;
    while (ang > lo + 2 * kPi) ang -= 2 * kPi;
    if (ang <= hi) return std::abs(Len(q) - r) - width / 2;
    // Outside the sweep: distance to the nearer end cap.
    auto cap = [&](double a) {
      const P dir{std::cos(a), std::sin(a)};
      const P n{-dir.y, dir.x};
      const double along = Dot(q, dir) - r;
      const double across = std::abs(Dot(q, n));
      return std::max(std::abs(along) - width / 2, across);
    };
    return std::min(cap(a0), cap(a1));
  };
}

Shape Union(Shape a, Shape b) {
  return [=](P p) { return std::min(a(p), b(p)); };
}
Shape Intersect(Shape a, Shape b) {
  return [=](P p) { return std::max(a(p), b(p)); };
}
Shape Subtract(Shape a, Shape b) {
  return [=](P p) { return std::max(a(p), -b(p)); };
}
// The band `width` wide just inside the shape's edge.
Shape Border(Shape s, double width) {
  return [=](P p) {
    const double d = s(p);
    return std::max(d, -d - width);
  };
}

Paint Solid(Color c) {
  return [=](P) { return c; };
}
Paint Vertical(double y0, Color top, double y1, Color bottom) {
  return [=](P p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}
Paint Radial(P c, double r, Color inner, Color outer) {
  return [=](P p) { return Mix(inner, outer, Len(p - c) / r); };
}

class Canvas {
public:
  Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<std::size_t>(w) * h, Color{0, 0, 0, 0}) {}

  int Width() const { return m_w; }
  int Height() const { return m_h; }

  // Paints the shape over what is there; the edge covers a pixel by how far its centre lies
  // inside (one pixel of smoothing).
  void Fill(const Shape& shape, const Paint& paint) {
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        const P p{x + 0.5, y + 0.5};
        const double cover = std::clamp(0.5 - shape(p), 0.0, 1.0);
        if (cover <= 0) continue;
        const Color c = paint(p);
        Over(m_px[static_cast<std::size_t>(y) * m_w + x], c, c.a * cover);
      }
    }
  }
  void Fill(const Shape& shape, Color c) { Fill(shape, Solid(c)); }

  // Sets single pixels (for glyphs drawn pixel by pixel).
  void Dot(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    Over(m_px[static_cast<std::size_t>(y) * m_w + x], c, c.a);
  }

  // Straight (not premultiplied) RGBA bytes.
  std::vector<std::uint8_t> Rgba() const {
    std::vector<std::uint8_t> out;
    out.reserve(m_px.size() * 4);
    for (const Color& c : m_px) {
      const double a = c.a;
      auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      out.push_back(byte(a > 0 ? c.r / a : 0));
      out.push_back(byte(a > 0 ? c.g / a : 0));
      out.push_back(byte(a > 0 ? c.b / a : 0));
      out.push_back(byte(a));
    }
    return out;
  }

private:
  // Pixels are kept premultiplied by their alpha.
  static void Over(Color& dst, Color src, double alpha) {
    dst.r = src.r * alpha + dst.r * (1 - alpha);
    dst.g = src.g * alpha + dst.g * (1 - alpha);
    dst.b = src.b * alpha + dst.b * (1 - alpha);
    dst.a = alpha + dst.a * (1 - alpha);
  }

  int m_w, m_h;
  std::vector<Color> m_px;
};

// Draws rows of a little bitmap ('#' set) with the top-left pixel at (x, y).
void Glyph(Canvas& c, int x, int y, std::initializer_list<const char*> rows, Color ink) {
  int yy = y;
  for (const char* row : rows) {
    for (int i = 0; row[i]; ++i) {
      if (row[i] == '#') c.Dot(x + i, yy, ink);
    }
    ++yy;
  }
}

bool WritePng(const std::filesystem::path& path, const Canvas& canvas) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const std::vector<std::uint8_t> rgba = canvas.Rgba();
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, canvas.Width(), canvas.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.Height(); ++y) {
    png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * canvas.Width() * 4));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// ---- Colours shared by the toolbar ----------------------------------------------------------

const Color kInk = Hex(0x2B3138);  // outlines
const Color kPaper = Hex(0xFFFFFF);
const Color kPaperShade = Hex(0xE4E8EC);
const Color kTextLine = Hex(0x8C9AA8);
const Color kSteel = Hex(0xB8C0C8);
const Color kSteelDark = Hex(0x6E7882);
const Color kBlue = Hex(0x2F6DB5);
const Color kBlueLight = Hex(0x6FA3DC);
const Color kLens = Hex(0xCFE6F7, 0.85);
const Color kWood = Hex(0x8A5A2B);
const Color kLead = Hex(0x33302C);

// A sheet of paper with an outline, optionally with its top-right corner folded down. Edges lie
// on pixel borders (integer coordinates); the fold's diagonal is set pixel by pixel.
void Sheet(Canvas& c, int x0, int y0, int x1, int y1, bool folded) {
  const int cut = folded ? 3 : 0;
  c.Fill(Box(x0, y0, x1, y1), [=](P p) {
    if (p.x - (x1 - cut) > p.y - y0) return Color{0, 0, 0, 0};
    return Mix(kPaper, kPaperShade, (p.y - y0) / (y1 - y0));
  });
  c.Fill(Box(x0, y0, x1 - cut, y0 + 1), kInk);
  c.Fill(Box(x0, y0, x0 + 1, y1), kInk);
  c.Fill(Box(x0, y1 - 1, x1, y1), kInk);
  c.Fill(Box(x1 - 1, y0 + cut, x1, y1), kInk);
  if (folded) {
    for (int i = 0; i < cut; ++i) c.Dot(x1 - cut + i, y0 + i, kInk);
    const Color fold = Hex(0xA9B4BF);
    c.Dot(x1 - cut, y0 + 1, fold);
    c.Dot(x1 - cut, y0 + 2, fold);
    c.Dot(x1 - cut + 1, y0 + 2, fold);
  }
}

void TextLines(Canvas& c, double x0, double x1, std::initializer_list<int> rows, Color ink = kTextLine) {
  for (int y : rows) c.Fill(Box(x0, y, x1, y + 1), ink);
}

// A magnifying glass with its lens centred on (cx, cy), the handle towards the bottom right.
void Magnifier(Canvas& c, double cx, double cy, double r, double handleTo) {
  c.Fill(Line({cx + r * 0.7, cy + r * 0.7}, {handleTo, handleTo + (cy - cx)}, 3.0), kWood);
  c.Fill(Circle({cx, cy}, r), kLens);
  c.Fill(Border(Circle({cx, cy}, r + 1), 1.6), kInk);
  c.Fill(Arc({cx, cy}, r - 1.3, 1.0, -2.7, -1.7), Hex(0xFFFFFF, 0.9));  // a glint
}

// ---- Toolbar buttons, 17 x 16 -------------------------------------------------------------

void DrawScan(Canvas& c) {
  // A flatbed scanner with its lid lifted and the light bar shining on the glass.
  c.Fill(Polygon({{3, 9}, {14, 9}, {14, 5}}), Hex(0xA8E6FA, 0.85));  // light under the lid
  const Shape lid = Polygon({{1, 8.5}, {3.2, 9.2}, {15.8, 2.8}, {14.6, 1}});
  c.Fill(lid, Vertical(1, Hex(0xE9ECEF), 9, Hex(0xAEB6BE)));
  c.Fill(Border(lid, 1), kInk);
  const Shape body = Box(1, 9, 16, 15, 1);
  c.Fill(body, Vertical(9, Hex(0xE9ECEF), 15, Hex(0x9AA3AC)));
  c.Fill(Border(body, 1), kInk);
  c.Fill(Box(2, 10, 15, 11), Hex(0x1FA8E0));  // the glass
  c.Fill(Box(12, 12, 14, 13), Hex(0x3BB54A));
}

void DrawOpen(Canvas& c) {
  // An open folder.
  const Shape back = Polygon({{1, 3}, {6, 3}, {7.5, 5}, {14, 5}, {14, 14}, {1, 14}});
  c.Fill(back, Vertical(3, Hex(0xE9B949), 14, Hex(0xC48E1C)));
  c.Fill(Border(back, 1), Hex(0x6B4A0C));
  c.Fill(Box(3, 6, 12, 9), kPaper);  // a sheet inside
  const Shape front = Polygon({{4, 8}, {17, 8}, {14, 14}, {1, 14}});
  c.Fill(front, Vertical(8, Hex(0xFFE08A), 14, Hex(0xF2BE3E)));
  c.Fill(Border(front, 1), Hex(0x6B4A0C));
}

void DrawSave(Canvas& c) {
  // A diskette.
  const Shape body = Polygon({{1.5, 1.5}, {13.5, 1.5}, {15.5, 3.5}, {15.5, 14.5}, {1.5, 14.5}});
  c.Fill(body, Vertical(1, kBlueLight, 15, kBlue));
  c.Fill(Border(Polygon({{1, 1}, {14, 1}, {16, 3}, {16, 15}, {1, 15}}), 1), Hex(0x173A63));
  c.Fill(Box(5, 2, 12, 6), Hex(0xD9DEE3));  // the shutter
  c.Fill(Box(9, 3, 11, 5), Hex(0x4A5560));
  c.Fill(Box(4, 8, 13, 14), kPaper);  // the label
  TextLines(c, 5, 12, {10, 12}, Hex(0xA9B6C3));
}

void DrawCopy(Canvas& c) {
  Sheet(c, 1, 1, 10, 12, false);
  TextLines(c, 3, 8, {4, 6, 8});
  Sheet(c, 6, 4, 16, 16, true);
  TextLines(c, 8, 14, {9, 11, 13});
}

void DrawPaste(Canvas& c) {
  const Shape board = Box(1, 2, 13, 16, 1);
  c.Fill(board, Vertical(2, Hex(0xC48A4A), 16, Hex(0x9C6428)));
  c.Fill(Border(board, 1), Hex(0x5A3610));
  c.Fill(Box(4, 1, 10, 4, 1), kSteel);
  c.Fill(Border(Box(4, 1, 10, 4, 1), 1), kSteelDark);
  Sheet(c, 7, 6, 16, 16, true);
  TextLines(c, 9, 14, {10, 12, 14});
}

// Undo's arrow: the head points left, the stem runs right and turns back below it. Redo is
// its mirror image.
void DrawUndoArrow(Canvas& c, bool mirrored) {
  const Shape head = Polygon({{0.8, 5.5}, {6.5, 0.3}, {6.5, 10.7}});
  const Shape upper = Box(6, 4, 10.5, 7);
  const Shape bend = Arc({10.5, 9.5}, 4.0, 3.0, -kPi / 2, kPi / 2);
  const Shape lower = Box(5, 12, 10.5, 15);
  const Shape arrow = Union(Union(head, upper), Union(bend, lower));
  const Shape shape = [=](P p) { return arrow(mirrored ? P{17 - p.x, p.y} : p); };
  const Shape inner = [=](P p) { return shape(p) + 1.0; };
  c.Fill(shape, Hex(0x1B4A80));
  c.Fill(inner, Vertical(0, Hex(0x7DB8F2), 15, Hex(0x2F6DB5)));
}

void DrawZoom(Canvas& c, bool in) {
  Magnifier(c, 6.5, 6.5, 4.5, 15.0);
  c.Fill(Box(4, 6, 9, 7), kInk);
  if (in) c.Fill(Box(6, 4, 7, 9), kInk);
}

// A small stained-glass pane: lead lines over coloured pieces.
void GlassPane(Canvas& c, bool coloured) {
  const Shape pane = Box(1, 1, 16, 15);
  const Color red = Hex(0xD8383A), blue = Hex(0x3E74D0), yellow = Hex(0xF5C82E), green = Hex(0x49A64E),
              violet = Hex(0x8C52B8);
  Paint pieces = [=](P p) {
    if (!coloured) return kPaper;
    if (p.x < 8.5) return p.y < 6.5 + (p.x - 1) * 0.3 ? blue : green;
    if (p.y < 8) return p.x + p.y < 17 ? yellow : red;
    return violet;
  };
  c.Fill(pane, pieces);
  c.Fill(Box(8, 1, 9, 15), kLead);
  c.Fill(Intersect(Line({1, 6.6}, {8.5, 8.6}, 1.0), pane), kLead);
  c.Fill(Box(9, 7, 16, 8), kLead);
  c.Fill(Intersect(Line({9, 7.5}, {15.5, 1.5}, 1.0), pane), kLead);
  c.Fill(Border(pane, 1.3), kLead);
}

void DrawShowColors(Canvas& c) { GlassPane(c, true); }

void DrawShowPieceNumbers(Canvas& c) {
  const Shape pane = Box(1, 1, 16, 15);
  c.Fill(pane, kPaper);
  c.Fill(Box(8, 1, 9, 15), kLead);
  c.Fill(Border(pane, 1.3), kLead);
  const Color ink = Hex(0x1D4F9C);
  Glyph(c, 3, 5, {".#.", "##.", ".#.", ".#.", ".#.", "###"}, ink);
  Glyph(c, 10, 5, {"###", "..#", ".##", "#..", "#..", "###"}, ink);
}

void DrawPatternDetails(Canvas& c) {
  // A report: a sheet listing the glass of the pattern, with a little ruler along its foot.
  Sheet(c, 2, 0, 15, 14, true);
  const Color swatches[] = {Hex(0xD8383A), Hex(0x3E74D0), Hex(0x49A64E)};
  for (int i = 0; i < 3; ++i) {
    c.Fill(Box(4, 3 + 3 * i, 6, 5 + 3 * i), swatches[i]);
    TextLines(c, 7, 12, {3 + 3 * i + (i == 0 ? 1 : 1)});
  }
  c.Fill(Box(1, 12, 16, 16), Hex(0xF2D36B));
  c.Fill(Border(Box(1, 12, 16, 16), 1), Hex(0x7A5E10));
  for (int x = 3; x < 15; x += 2) c.Fill(Box(x, 12, x + 1, x % 4 == 3 ? 15 : 14), Hex(0x7A5E10));
}

void DrawPrintPreview(Canvas& c) {
  Sheet(c, 1, 0, 12, 15, true);
  TextLines(c, 3, 9, {3, 5, 7});
  Magnifier(c, 9.5, 9.5, 3.5, 16.0);
}

void DrawPrint(Canvas& c) {
  Sheet(c, 4, 1, 13, 8, false);
  TextLines(c, 6, 11, {3, 5});
  const Shape body = Box(1, 6, 16, 13, 1.5);
  c.Fill(body, Vertical(6, Hex(0xE4E8EC), 13, Hex(0x9AA3AC)));
  c.Fill(Border(body, 1), kInk);
  c.Fill(Box(3, 10, 14, 11), kSteelDark);  // the paper slot
  c.Fill(Box(12, 7.5, 14, 8.5), Hex(0x3BB54A));
  c.Fill(Box(4, 11, 13, 16), kPaper);
  c.Fill(Border(Box(4, 11, 13, 16), 1), kInk);
  TextLines(c, 6, 11, {13});
}

void DrawInstructions(Canvas& c) {
  const Shape badge = Circle({8.5, 8}, 7.3);
  c.Fill(badge, Radial({6.5, 5.5}, 9, kBlueLight, kBlue));
  c.Fill(Border(badge, 1), Hex(0x173A63));
  Glyph(c, 6, 3, {".###.", "##.##", "...##", "..##.", "..#..", ".....", "..#.."}, kPaper);
  Glyph(c, 6, 10, {"..#.."}, kPaper);
}

// ---- The program's icon --------------------------------------------------------------------

// A stained-glass window with a rounded top: a sun rising over green hills under a sky cut
// into rays. `lead` is the width of the lead lines in pixels.
void DrawProgramIcon(Canvas& c) {
  const double s = c.Width();
  const double k = s / 128.0;
  const double lead = std::max(1.0, std::round(5.0 * k * 2) / 2);
  const bool tiny = s <= 16;

  // Straight edges on pixel borders keep the frame sharp at 32 and 48 pixels.
  const double x0 = std::round(10 * k), x1 = s - x0, top = std::round(6 * k), bottom = s - top;
  const double r = (x1 - x0) / 2;
  const P arcCentre{s / 2, top + r};
  const Shape window = Union(Circle(arcCentre, r), Box(x0, arcCentre.y, x1, bottom, 4 * k));

  const P sun{s / 2, bottom - 30 * k};
  const double sunR = tiny ? 4.2 : 21 * k;
  const int rays = tiny ? 4 : 7;
  const Color skyA = Hex(0x2F6DB5), skyB = Hex(0x5B9BE0), hillA = Hex(0x3E9A48), hillB = Hex(0x7CC35A);

  auto hill1 = [&](P p) { return p.y - (bottom - 34 * k + 10 * k * std::sin((p.x / s) * kPi * 1.1 + 0.3)); };
  auto hill2 = [&](P p) { return p.y - (bottom - 18 * k - 6 * k * std::sin((p.x / s) * kPi * 1.6 + 1.2)); };

  Paint glass = [&](P p) -> Color {
    if (hill2(p) > 0 && s >= 48) return Mix(hillA, Hex(0x2C7A36), (p.y - (bottom - 24 * k)) / (24 * k));
    if (hill1(p) > 0) return tiny ? hillA : Mix(hillB, hillA, (p.y - (bottom - 44 * k)) / (30 * k));
    if (Len(p - sun) < sunR) return Radial(sun, sunR, Hex(0xFFF2A8), Hex(0xF6B324))(p);
    double a = std::atan2(sun.y - p.y, p.x - sun.x);  // 0..pi above the sun
    if (a < 0) a += 2 * kPi;
    const int ray = std::clamp(static_cast<int>(a / (kPi / rays)), 0, rays - 1);
    const Color sky = ray % 2 ? skyA : skyB;
    return Mix(sky, Hex(0xBFD9F5), tiny ? 0 : 0.25 * (1 - (bottom - p.y) / s));
  };
  // The glass stops half a pixel inside, under the frame, so none shows outside it.
  c.Fill([=](P p) { return window(p) + 0.5; }, glass);

  // Lead: the rays, the sun, the hills, the frame.
  for (int i = 1; i < rays; ++i) {
    const double a = i * kPi / rays;
    const P dir{std::cos(a), -std::sin(a)};
    c.Fill(Intersect(Line(sun + dir * sunR, sun + dir * (2 * s), lead), window), kLead);
  }
  c.Fill(Intersect(Shape([&](P p) { return std::abs(Len(p - sun) - sunR) - lead / 2; }),
                   Shape([&](P p) { return std::max(window(p), hill1(p) - lead / 2); })),
         kLead);
  auto curve = [&](auto f) {
    return Intersect(Shape([=](P p) {
                       const double h = 0.01;
                       const double g = (f(P{p.x, p.y + h}) - f(P{p.x, p.y - h})) / (2 * h);
                       return std::abs(f(p)) / std::max(g, 1e-3) - lead / 2;
                     }),
                     window);
  };
  c.Fill(curve(hill1), kLead);
  if (s >= 48) c.Fill(curve(hill2), kLead);
  c.Fill(Border(window, lead * 1.6), kLead);
  if (!tiny) {
    // A soft light in the upper left of the glass.
    c.Fill(Intersect(Circle({s * 0.36, s * 0.3}, s * 0.2), Subtract(window, Border(window, lead * 1.6))), [&](P p) {
      return Color{1, 1, 1, 0.16 * std::clamp(1 - Len(p - P{s * 0.36, s * 0.3}) / (s * 0.2), 0.0, 1.0)};
    });
  }
}

// The 16-pixel icon: the same window with what still reads at that size, edges on pixels.
void DrawSmallProgramIcon(Canvas& c) {
  const Shape window = Union(Circle({8, 7}, 6), Box(2, 7, 14, 15));
  const P sun{8, 11.5};
  c.Fill([=](P p) { return window(p) + 0.5; },
         [&](P p) -> Color {
           if (p.y > 11) return p.y > 13 ? Hex(0x2C7A36) : Hex(0x4FA84F);
           if (Len(p - sun) < 3.6) return Hex(0xF8C630);
           double a = std::atan2(sun.y - p.y, p.x - sun.x);
           const int ray = std::clamp(static_cast<int>(a / (kPi / 5)), 0, 4);
           return ray % 2 ? Hex(0x2F6DB5) : Hex(0x6FA8E6);
         });
  c.Fill(Box(2, 11, 14, 12), kLead);
  c.Fill(Border(window, 1.2), kLead);
}

// ---- The light bulb, 40 x 53 ---------------------------------------------------------------

void DrawBulb(Canvas& c) {
  const P centre{20, 18};
  const double r = 15;
  // Globe and neck as one outline.
  const Shape globe = Union(Circle(centre, r), Polygon({{9.5, 27}, {30.5, 27}, {27, 37}, {13, 37}}));
  c.Fill(globe, Radial({15, 12}, 26, Hex(0xFFFBD0), Hex(0xF4B81C)));
  // The filament on its two wires.
  const Color wire = Hex(0x8A6A2A);
  c.Fill(Line({16.5, 36}, {16.5, 24}, 1.0), wire);
  c.Fill(Line({23.5, 36}, {23.5, 24}, 1.0), wire);
  const std::vector<P> coil = {{16.5, 24}, {18, 20}, {19.2, 24}, {20.5, 20}, {21.8, 24}, {23.5, 20}, {23.5, 24}};
  for (std::size_t i = 1; i < coil.size(); ++i) c.Fill(Line(coil[i - 1], coil[i], 1.2), Hex(0xD2561E));
  c.Fill(Border(globe, 1.6), Hex(0x5C4A12));
  // Shine.
  c.Fill(Arc(centre, r - 4.5, 2.6, -2.75, -1.75), Hex(0xFFFFFF, 0.95));
  c.Fill(Circle({10.3, 19.5}, 1.3), Hex(0xFFFFFF, 0.9));

  // The screw base: a collar, three threads, the contact.
  const Shape base = Box(12.5, 37, 27.5, 47, 1.5);
  c.Fill(base, [](P p) { return Mix(Hex(0xE3E7EA), Hex(0x7D8790), std::abs(p.x - 17.5) / 10); });
  for (int i = 0; i < 3; ++i) {
    const double y = 40 + 3 * i;
    c.Fill(Line({13, y + 1}, {27, y - 1}, 1.0), Hex(0x59626B));
  }
  c.Fill(Border(base, 1.2), Hex(0x3A4148));
  const Shape tip = Polygon({{15, 47}, {25, 47}, {23, 51.5}, {17, 51.5}});
  c.Fill(tip, Hex(0x4A525A));
  c.Fill(Border(tip, 1), Hex(0x2A2F34));
}

struct Picture {
  std::string path;
  int w, h;
  std::function<void(Canvas&)> draw;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::vector<Picture> pictures = {
      {"toolbar/Scan.png", 17, 16, DrawScan},
      {"toolbar/Open.png", 17, 16, DrawOpen},
      {"toolbar/Save.png", 17, 16, DrawSave},
      {"toolbar/Copy.png", 17, 16, DrawCopy},
      {"toolbar/Paste.png", 17, 16, DrawPaste},
      {"toolbar/Undo.png", 17, 16, [](Canvas& c) { DrawUndoArrow(c, false); }},
      {"toolbar/Redo.png", 17, 16, [](Canvas& c) { DrawUndoArrow(c, true); }},
      {"toolbar/ZoomIn.png", 17, 16, [](Canvas& c) { DrawZoom(c, true); }},
      {"toolbar/ZoomOut.png", 17, 16, [](Canvas& c) { DrawZoom(c, false); }},
      {"toolbar/ShowColors.png", 17, 16, DrawShowColors},
      {"toolbar/ShowPieceNumbers.png", 17, 16, DrawShowPieceNumbers},
      {"toolbar/PatternDetails.png", 17, 16, DrawPatternDetails},
      {"toolbar/PrintPreview.png", 17, 16, DrawPrintPreview},
      {"toolbar/Print.png", 17, 16, DrawPrint},
      {"toolbar/Instructions.png", 17, 16, DrawInstructions},
      {"korvalis.png", 128, 128, DrawProgramIcon},
      {"korvalis-48.png", 48, 48, DrawProgramIcon},
      {"korvalis-32.png", 32, 32, DrawProgramIcon},
      {"korvalis-16.png", 16, 16, DrawSmallProgramIcon},
      {"bulb.png", 40, 53, DrawBulb},
  };
  for (const Picture& pic : pictures) {
    Canvas canvas(pic.w, pic.h);
    pic.draw(canvas);
    const std::filesystem::path path = root / pic.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec || !WritePng(path, canvas)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
