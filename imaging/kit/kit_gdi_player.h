// A player of GDI drawing records on a Cairo surface: the device-context state (mapping
// mode, window and viewport, world transform, pens, brushes, fonts, colours, paths, saved
// states) and the drawing operations both metafile formats record. The EMF record reader
// lives in kit_emf.cpp, the WMF record reader in kit_wmf.cpp; both feed this class.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/kit/kit_types.h"

namespace kit {

struct GdiPoint {
  double x = 0;
  double y = 0;
};

struct GdiFont {
  double height = 0;  // logical units; negative: em height, positive: cell height
  int weight = 400;
  bool italic = false;
  double escapement = 0;  // tenths of a degree, anticlockwise
  std::string face;
};

enum GdiMapMode : int {
  kMmText = 1,
  kMmLoMetric = 2,
  kMmHiMetric = 3,
  kMmLoEnglish = 4,
  kMmHiEnglish = 5,
  kMmTwips = 6,
  kMmIsotropic = 7,
  kMmAnisotropic = 8,
};

enum GdiPenStyle : int { kPsSolid = 0, kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5 };
enum GdiBrushStyle : int { kBsSolid = 0, kBsNull = 1, kBsHatched = 2, kBsPattern = 3 };

class GdiPlayer {
public:
  // Device pixels are the reference device's; `pixelsPerMm` gives its resolution (for the
  // metric and English mapping modes) and `origin` the device point that lands on output
  // pixel (0, 0). `objectSlots` bounds the object table.
  GdiPlayer(cairo_t* cr, double pixelsPerMmX, double pixelsPerMmY, GdiPoint origin, std::size_t objectSlots);
  ~GdiPlayer();
  GdiPlayer(const GdiPlayer&) = delete;
  GdiPlayer& operator=(const GdiPlayer&) = delete;

  // ---- mapping ----
  void SetMapMode(int mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void OffsetWindowOrg(double dx, double dy);
  void OffsetViewportOrg(double dx, double dy);
  void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
  void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
  // eM11, eM12, eM21, eM22, eDx, eDy; mode 1 identity, 2 left-multiply, 3 right-multiply, 4 set.
  void SetWorldTransform(const double m[6]);
  void ModifyWorldTransform(const double m[6], int mode);

  // ---- attributes ----
  void SetBkMode(int mode) { m_dc.bkMode = mode; }
  void SetBkColor(ColorRef c) { m_dc.bkColor = c; }
  void SetTextColor(ColorRef c) { m_dc.textColor = c; }
  void SetTextAlign(unsigned align) { m_dc.textAlign = align; }
  void SetPolyFillMode(int mode) { m_dc.polyFillMode = mode; }
  void SaveDC();
  void RestoreDC(int which);  // negative: relative to the current state

  // ---- objects (index into the table; stock objects through SelectObject only) ----
  void CreatePen(std::uint32_t index, int style, double width, ColorRef color);
  void CreateBrush(std::uint32_t index, int style, ColorRef color, int hatch);
  // A brush that tiles a small picture (R,G,B rows); larger than 256 x 256 it fills grey.
  void CreatePatternBrush(std::uint32_t index, const std::uint8_t* rgb, int width, int height);
  void CreateFont(std::uint32_t index, const GdiFont& font);
  void CreatePlaceholder(std::uint32_t index);  // palettes, regions and other objects we do not draw with
  void SelectObject(std::uint32_t index);
  void DeleteObject(std::uint32_t index);
  // The lowest free slot (WMF numbers its objects that way); false when the table is full.
  bool LowestFreeSlot(std::uint32_t* index) const;

  // ---- drawing ----
  void MoveTo(GdiPoint p);
  void LineTo(GdiPoint p);
  void Polyline(const std::vector<GdiPoint>& points, bool fromCurrent);
  void Polygon(const std::vector<GdiPoint>& points);
  void PolyPolygon(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts);
  void PolyPolyline(const std::vector<GdiPoint>& points, const std::vector<std::uint32_t>& counts);
  void PolyBezier(const std::vector<GdiPoint>& points, bool fromCurrent);
  void Rectangle(double left, double top, double right, double bottom);
  void RoundRect(double left, double top, double right, double bottom, double width, double height);
  void Ellipse(double left, double top, double right, double bottom);
  enum class ArcKind { Arc, ArcTo, Chord, Pie };
  void Arc(ArcKind kind, double left, double top, double right, double bottom, GdiPoint start, GdiPoint end);
  void SetPixel(GdiPoint p, ColorRef c);
  // Text in UTF-8 at a reference point; `opaqueRect` (logical) is filled with the
  // background colour first when given.
  void TextOut(GdiPoint at, const std::string& utf8, const double* opaqueRect);
  // A decoded 24-bit picture (R,G,B rows) stretched into a logical rectangle.
  void DrawPicture(const std::uint8_t* rgb, int width, int height, double x, double y, double w, double h);
  // Fills a logical rectangle with the current brush (pattern blits) or a fixed colour.
  void FillRect(double x, double y, double w, double h, const ColorRef* colour);

  // ---- paths and clipping ----
  void BeginPath();
  void EndPath();
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void IntersectClipRect(double left, double top, double right, double bottom);
  void ResetClip();

private:
  struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;  // x' = xx x + xy y + x0; y' = yx x + yy y + y0
  };
  enum class Kind { Empty, Pen, Brush, Font, Other };
  struct Object {
    Kind kind = Kind::Empty;
    int style = 0;
    double width = 0;
    ColorRef color = 0;
    int hatch = 0;
    GdiFont font;
    std::shared_ptr<const std::vector<std::uint8_t>> pattern;  // R,G,B tile of a pattern brush
    int patternWidth = 0, patternHeight = 0;
  };
  struct Dc {
    int mapMode = kMmText;
    GdiPoint windowOrg, windowExt{1, 1}, viewportOrg, viewportExt{1, 1};
    Affine world;
    Object pen, brush, font;
    int bkMode = 2;  // opaque
    ColorRef bkColor = 0xFFFFFF;
    ColorRef textColor = 0;
    unsigned textAlign = 0;
    int polyFillMode = 1;  // alternate
    GdiPoint current;
  };

  // A coordinate a shape may use: finite and within the range Cairo keeps exact.
  static bool Finite(double v);
  bool ApplyMatrix();  // logical -> output on the Cairo context; false when degenerate
  Affine PageTransform() const;
  double DeviceScale() const;
  void FillAndStroke(bool fill, bool stroke);
  void SetSource(ColorRef c);
  bool StartShape();  // new path (outside a path bracket) and the matrix; false: skip drawing
  void FinishShape(bool fill, bool stroke);

  cairo_t* m_cr;
  double m_ppmmX, m_ppmmY;
  GdiPoint m_origin;
  Dc m_dc;
  std::vector<Dc> m_saved;
  std::vector<Object> m_objects;
  bool m_inPath = false;
};

// ---- the record readers that drive the player ----

// Decodes a DIB (header at `bmi`, bits at `bits`) for a record of either format; false when
// it is corrupt, beyond the kit limits or wider or taller than a drawing surface may be.
[[nodiscard]] bool DecodeRecordDib(const std::uint8_t* bmi, std::size_t bmiBytes, const std::uint8_t* bits,
                                   std::size_t bitsBytes, std::vector<std::uint8_t>* rgb, int* width, int* height);

// Plays an enhanced metafile's records (after its header) on the player's surface
// (kit_emf.cpp). `bytes` holds the whole file. Records are bounds-checked; unknown ones are
// skipped.
[[nodiscard]] bool PlayEmfRecords(const std::uint8_t* bytes, std::size_t size, GdiPlayer* player);

// Plays a Windows metafile's records (kit_wmf.cpp); `start` is the offset of its standard
// header.
[[nodiscard]] bool PlayWmfRecords(const std::uint8_t* bytes, std::size_t size, std::size_t start, GdiPlayer* player);

}  // namespace kit
