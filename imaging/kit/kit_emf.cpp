// The enhanced metafile (EMF) record reader. Each record is a 32-bit type, a 32-bit size in
// bytes and its fields, little-endian; one table row per record we draw names the handler
// and the fixed part of the record it reads, so the handlers read those fields unchecked
// and check only what a record counts for itself (points, text, DIBs). They drive the same
// GDI player as WMF.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gdi_player.h"
#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

enum EmfRecord : std::uint32_t {
  kEmrHeader = 1,
  kEmrPolyBezier = 2,
  kEmrPolygon = 3,
  kEmrPolyline = 4,
  kEmrPolyBezierTo = 5,
  kEmrPolylineTo = 6,
  kEmrPolyPolyline = 7,
  kEmrPolyPolygon = 8,
  kEmrSetWindowExtEx = 9,
  kEmrSetWindowOrgEx = 10,
  kEmrSetViewportExtEx = 11,
  kEmrSetViewportOrgEx = 12,
  kEmrEof = 14,
  kEmrSetPixelV = 15,
  kEmrSetMapMode = 17,
  kEmrSetBkMode = 18,
  kEmrSetPolyFillMode = 19,
  kEmrSetTextAlign = 22,
  kEmrSetTextColor = 24,
  kEmrSetBkColor = 25,
  kEmrMoveToEx = 27,
  kEmrExcludeClipRect = 29,
  kEmrIntersectClipRect = 30,
  kEmrScaleViewportExtEx = 31,
  kEmrScaleWindowExtEx = 32,
  kEmrSaveDc = 33,
  kEmrRestoreDc = 34,
  kEmrSetWorldTransform = 35,
  kEmrModifyWorldTransform = 36,
  kEmrSelectObject = 37,
  kEmrCreatePen = 38,
  kEmrCreateBrushIndirect = 39,
  kEmrDeleteObject = 40,
  kEmrEllipse = 42,
  kEmrRectangle = 43,
  kEmrRoundRect = 44,
  kEmrArc = 45,
  kEmrChord = 46,
  kEmrPie = 47,
  kEmrCreatePalette = 49,
  kEmrLineTo = 54,
  kEmrArcTo = 55,
  kEmrBeginPath = 59,
  kEmrEndPath = 60,
  kEmrCloseFigure = 61,
  kEmrFillPath = 62,
  kEmrStrokeAndFillPath = 63,
  kEmrStrokePath = 64,
  kEmrAbortPath = 68,
  kEmrExtSelectClipRgn = 75,
  kEmrBitBlt = 76,
  kEmrStretchBlt = 77,
  kEmrSetDiBitsToDevice = 80,
  kEmrStretchDiBits = 81,
  kEmrExtCreateFontIndirectW = 82,
  kEmrExtTextOutA = 83,
  kEmrExtTextOutW = 84,
  kEmrPolyBezier16 = 85,
  kEmrPolygon16 = 86,
  kEmrPolyline16 = 87,
  kEmrPolyBezierTo16 = 88,
  kEmrPolylineTo16 = 89,
  kEmrPolyPolyline16 = 90,
  kEmrPolyPolygon16 = 91,
  kEmrCreateMonoBrush = 93,
  kEmrCreateDibPatternBrushPt = 94,
  kEmrExtCreatePen = 95,
};

inline std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(Le32(p)); }
inline std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(Le16(p)); }
inline double F32(const std::uint8_t* p) {
  const std::uint32_t bits = Le32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// One record: its bytes (type and size included). The accessors read inside the fixed part
// the record's table row guarantees; Has checks anything beyond it.
struct Record {
  const std::uint8_t* p;
  std::size_t size;
  bool Has(std::uint64_t offset, std::uint64_t bytes) const { return offset + bytes <= size; }
  std::uint32_t U(std::size_t offset) const { return Le32(p + offset); }
  double I(std::size_t offset) const { return I32(p + offset); }
  GdiPoint Point(std::size_t offset) const { return {I(offset), I(offset + 4)}; }
  void Box(std::size_t offset, double v[4]) const {
    for (int i = 0; i < 4; ++i) v[i] = I(offset + 4 * static_cast<std::size_t>(i));
  }
};

// `count` points of 8 (or 4 for 16-bit) bytes at `offset`.
bool Points(const Record& r, std::size_t countOffset, bool small, std::vector<GdiPoint>* out) {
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
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return false;
  return DecodeRecordDib(r.p + offBmi, cbBmi, r.p + offBits, cbBits, rgb, w, h);
}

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
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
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

std::string Latin1ToUtf8(const std::uint8_t* p, std::size_t chars) {
  std::string out;
  for (std::size_t i = 0; i < chars; ++i) {
    const std::uint8_t c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// ---- handlers: one per record kind; variants (16-bit points, arc kinds) as parameters ----

using Handler = void (*)(const Record& r, GdiPlayer* pl);

// Points from offset 24 (after the bounds): a count, then the points.
template <bool kSmall, bool kFromCurrent>
void PolyBezierRecord(const Record& r, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  if (Points(r, 24, kSmall, &pts)) pl->PolyBezier(pts, kFromCurrent);
}
template <bool kSmall>
void PolygonRecord(const Record& r, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  if (Points(r, 24, kSmall, &pts)) pl->Polygon(pts);
}
template <bool kSmall, bool kFromCurrent>
void PolylineRecord(const Record& r, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  if (Points(r, 24, kSmall, &pts)) pl->Polyline(pts, kFromCurrent);
}
template <bool kSmall>
void PolyPolylineRecord(const Record& r, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  std::vector<std::uint32_t> counts;
  if (PolyPoints(r, kSmall, &pts, &counts)) pl->PolyPolyline(pts, counts);
}
template <bool kSmall>
void PolyPolygonRecord(const Record& r, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  std::vector<std::uint32_t> counts;
  if (PolyPoints(r, kSmall, &pts, &counts)) pl->PolyPolygon(pts, counts);
}

// Records of one point (or pair) at offset 8, one 32-bit value at offset 8, or none.
template <void (GdiPlayer::*kSet)(double, double)>
void PairRecord(const Record& r, GdiPlayer* pl) {
  (pl->*kSet)(r.I(8), r.I(12));
}
template <void (GdiPlayer::*kDo)(GdiPoint)>
void PointRecord(const Record& r, GdiPlayer* pl) {
  (pl->*kDo)(r.Point(8));
}
template <void (GdiPlayer::*kSet)(int)>
void IntRecord(const Record& r, GdiPlayer* pl) {
  (pl->*kSet)(static_cast<int>(r.U(8)));
}
template <typename T, void (GdiPlayer::*kSet)(T)>
void ValueRecord(const Record& r, GdiPlayer* pl) {
  (pl->*kSet)(static_cast<T>(r.U(8)));
}
template <void (GdiPlayer::*kDo)()>
void BareRecord(const Record&, GdiPlayer* pl) {
  (pl->*kDo)();
}

// A rectangle (left, top, right, bottom) at offset 8.
template <void (GdiPlayer::*kDo)(double, double, double, double)>
void BoxRecord(const Record& r, GdiPlayer* pl) {
  double v[4];
  r.Box(8, v);
  (pl->*kDo)(v[0], v[1], v[2], v[3]);
}

void SetPixelRecord(const Record& r, GdiPlayer* pl) { pl->SetPixel(r.Point(8), r.U(16)); }

void SelectClipRegionRecord(const Record& r, GdiPlayer* pl) {
  // Only the reset (no region, RGN_COPY) is honoured; other region clips are ignored.
  if (r.U(8) == 0) pl->ResetClip();
}

void RestoreDcRecord(const Record& r, GdiPlayer* pl) { pl->RestoreDC(static_cast<std::int32_t>(r.U(8))); }

// eM11, eM12, eM21, eM22, eDx, eDy as floats at offset 8; the modify mode follows them.
void WorldTransform(const Record& r, double m[6]) {
  for (int i = 0; i < 6; ++i) m[i] = F32(r.p + 8 + 4 * i);
}
void SetWorldTransformRecord(const Record& r, GdiPlayer* pl) {
  double m[6];
  WorldTransform(r, m);
  pl->SetWorldTransform(m);
}
void ModifyWorldTransformRecord(const Record& r, GdiPlayer* pl) {
  double m[6];
  WorldTransform(r, m);
  pl->ModifyWorldTransform(m, static_cast<int>(r.U(32)));
}

void CreatePenRecord(const Record& r, GdiPlayer* pl) {
  pl->CreatePen(r.U(8), static_cast<int>(r.U(12)), r.I(16), r.U(24));
}
void ExtCreatePenRecord(const Record& r, GdiPlayer* pl) {
  // A pattern brush for the pen is drawn in the pen's colour.
  pl->CreatePen(r.U(8), static_cast<int>(r.U(28)), r.U(32), r.U(40));
}
void CreateBrushRecord(const Record& r, GdiPlayer* pl) {
  pl->CreateBrush(r.U(8), static_cast<int>(r.U(12)), r.U(16), static_cast<int>(r.U(20)));
}
void CreatePatternBrushRecord(const Record& r, GdiPlayer* pl) {
  // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits; a tile we cannot decode fills grey.
  std::vector<std::uint8_t> rgb;
  int w = 0, h = 0;
  if (RecordDib(r, r.U(16), r.U(20), r.U(24), r.U(28), &rgb, &w, &h))
    pl->CreatePatternBrush(r.U(8), rgb.data(), w, h);
  else
    pl->CreateBrush(r.U(8), kBsSolid, 0x808080, 0);
}
void CreatePaletteRecord(const Record& r, GdiPlayer* pl) { pl->CreatePlaceholder(r.U(8)); }
void CreateFontRecord(const Record& r, GdiPlayer* pl) {
  const std::uint8_t* lf = r.p + 12;  // LOGFONTW after the object index
  GdiFont f;
  f.height = I32(lf);
  f.escapement = I32(lf + 8);
  f.weight = I32(lf + 16);
  f.italic = lf[20] != 0;
  f.face = Utf16ToUtf8(lf + 28, 32);
  pl->CreateFont(r.U(8), f);
}

void RoundRectRecord(const Record& r, GdiPlayer* pl) {
  double v[4];
  r.Box(8, v);
  pl->RoundRect(v[0], v[1], v[2], v[3], r.I(24), r.I(28));
}
template <GdiPlayer::ArcKind kKind>
void ArcRecord(const Record& r, GdiPlayer* pl) {
  double v[4];
  r.Box(8, v);
  pl->Arc(kKind, v[0], v[1], v[2], v[3], r.Point(24), r.Point(32));
}

// Reference point, character count and offset, options and the opaque rectangle; the
// text is UTF-16 (W) or Latin-1 (A).
template <bool kWide>
void TextOutRecord(const Record& r, GdiPlayer* pl) {
  const GdiPoint at = r.Point(36);
  const std::uint32_t chars = r.U(44), off = r.U(48), options = r.U(52);
  double box[4];
  r.Box(56, box);
  if (!r.Has(off, std::uint64_t{chars} * (kWide ? 2 : 1))) return;
  const std::string text = kWide ? Utf16ToUtf8(r.p + off, chars) : Latin1ToUtf8(r.p + off, chars);
  pl->TextOut(at, text, (options & 2) ? box : nullptr);
}

void BitBltRecord(const Record& r, GdiPlayer* pl) {
  const double x = r.I(24), y = r.I(28), w = r.I(32), h = r.I(36);
  const std::uint32_t rop = r.U(40);
  const std::uint32_t offBmi = r.U(84), cbBmi = r.U(88);
  if (cbBmi == 0 || !r.Has(92, 12)) {
    // No source: a pattern or constant fill of the destination.
    const ColorRef white = 0xFFFFFF, black = 0;
    if (rop == 0x00FF0062)
      pl->FillRect(x, y, w, h, &white);
    else if (rop == 0x00000042)
      pl->FillRect(x, y, w, h, &black);
    else if (rop == 0x00F00021)
      pl->FillRect(x, y, w, h, nullptr);
    return;
  }
  std::vector<std::uint8_t> rgb;
  int dw = 0, dh = 0;
  if (RecordDib(r, offBmi, cbBmi, r.U(92), r.U(96), &rgb, &dw, &dh)) pl->DrawPicture(rgb.data(), dw, dh, x, y, w, h);
}

// SetDIBitsToDevice draws at the source size; StretchDIBits gives its own (at offset 72).
template <bool kStretch>
void DibRecord(const Record& r, GdiPlayer* pl) {
  const double x = r.I(24), y = r.I(28);
  const double w = kStretch ? r.I(72) : r.I(40), h = kStretch ? r.I(76) : r.I(44);
  std::vector<std::uint8_t> rgb;
  int dw = 0, dh = 0;
  if (RecordDib(r, r.U(48), r.U(52), r.U(56), r.U(60), &rgb, &dw, &dh)) pl->DrawPicture(rgb.data(), dw, dh, x, y, w, h);
}

// The records we draw. `minSize` is the record's fixed part (type and size included):
// a shorter record is skipped, as one of a kind we do not draw is.
struct RecordRule {
  std::uint32_t type;
  std::uint32_t minSize;
  Handler play;
};

using P = GdiPlayer;
constexpr RecordRule kRules[] = {
    {kEmrPolyBezier, 28, PolyBezierRecord<false, false>},
    {kEmrPolyBezier16, 28, PolyBezierRecord<true, false>},
    {kEmrPolyBezierTo, 28, PolyBezierRecord<false, true>},
    {kEmrPolyBezierTo16, 28, PolyBezierRecord<true, true>},
    {kEmrPolygon, 28, PolygonRecord<false>},
    {kEmrPolygon16, 28, PolygonRecord<true>},
    {kEmrPolyline, 28, PolylineRecord<false, false>},
    {kEmrPolyline16, 28, PolylineRecord<true, false>},
    {kEmrPolylineTo, 28, PolylineRecord<false, true>},
    {kEmrPolylineTo16, 28, PolylineRecord<true, true>},
    {kEmrPolyPolyline, 32, PolyPolylineRecord<false>},
    {kEmrPolyPolyline16, 32, PolyPolylineRecord<true>},
    {kEmrPolyPolygon, 32, PolyPolygonRecord<false>},
    {kEmrPolyPolygon16, 32, PolyPolygonRecord<true>},
    {kEmrSetWindowExtEx, 16, PairRecord<&P::SetWindowExt>},
    {kEmrSetWindowOrgEx, 16, PairRecord<&P::SetWindowOrg>},
    {kEmrSetViewportExtEx, 16, PairRecord<&P::SetViewportExt>},
    {kEmrSetViewportOrgEx, 16, PairRecord<&P::SetViewportOrg>},
    {kEmrScaleViewportExtEx, 24, BoxRecord<&P::ScaleViewportExt>},
    {kEmrScaleWindowExtEx, 24, BoxRecord<&P::ScaleWindowExt>},
    {kEmrSetPixelV, 20, SetPixelRecord},
    {kEmrSetMapMode, 12, IntRecord<&P::SetMapMode>},
    {kEmrSetBkMode, 12, IntRecord<&P::SetBkMode>},
    {kEmrSetPolyFillMode, 12, IntRecord<&P::SetPolyFillMode>},
    {kEmrSetTextAlign, 12, ValueRecord<unsigned, &P::SetTextAlign>},
    {kEmrSetTextColor, 12, ValueRecord<ColorRef, &P::SetTextColor>},
    {kEmrSetBkColor, 12, ValueRecord<ColorRef, &P::SetBkColor>},
    {kEmrMoveToEx, 16, PointRecord<&P::MoveTo>},
    {kEmrLineTo, 16, PointRecord<&P::LineTo>},
    {kEmrIntersectClipRect, 24, BoxRecord<&P::IntersectClipRect>},
    {kEmrExtSelectClipRgn, 12, SelectClipRegionRecord},
    {kEmrSaveDc, 8, BareRecord<&P::SaveDC>},
    {kEmrRestoreDc, 12, RestoreDcRecord},
    {kEmrSetWorldTransform, 32, SetWorldTransformRecord},
    {kEmrModifyWorldTransform, 36, ModifyWorldTransformRecord},
    {kEmrSelectObject, 12, ValueRecord<std::uint32_t, &P::SelectObject>},
    {kEmrDeleteObject, 12, ValueRecord<std::uint32_t, &P::DeleteObject>},
    {kEmrCreatePen, 28, CreatePenRecord},
    {kEmrExtCreatePen, 44, ExtCreatePenRecord},
    {kEmrCreateBrushIndirect, 24, CreateBrushRecord},
    {kEmrCreateMonoBrush, 32, CreatePatternBrushRecord},
    {kEmrCreateDibPatternBrushPt, 32, CreatePatternBrushRecord},
    {kEmrCreatePalette, 12, CreatePaletteRecord},
    {kEmrExtCreateFontIndirectW, 8 + 4 + 92, CreateFontRecord},
    {kEmrEllipse, 24, BoxRecord<&P::Ellipse>},
    {kEmrRectangle, 24, BoxRecord<&P::Rectangle>},
    {kEmrRoundRect, 32, RoundRectRecord},
    {kEmrArc, 40, ArcRecord<P::ArcKind::Arc>},
    {kEmrChord, 40, ArcRecord<P::ArcKind::Chord>},
    {kEmrPie, 40, ArcRecord<P::ArcKind::Pie>},
    {kEmrArcTo, 40, ArcRecord<P::ArcKind::ArcTo>},
    {kEmrBeginPath, 8, BareRecord<&P::BeginPath>},
    {kEmrEndPath, 8, BareRecord<&P::EndPath>},
    {kEmrCloseFigure, 8, BareRecord<&P::CloseFigure>},
    {kEmrFillPath, 8, BareRecord<&P::FillPath>},
    {kEmrStrokeAndFillPath, 8, BareRecord<&P::StrokeAndFillPath>},
    {kEmrStrokePath, 8, BareRecord<&P::StrokePath>},
    {kEmrAbortPath, 8, BareRecord<&P::AbortPath>},
    {kEmrExtTextOutW, 76, TextOutRecord<true>},
    {kEmrExtTextOutA, 76, TextOutRecord<false>},
    {kEmrBitBlt, 100, BitBltRecord},
    {kEmrStretchBlt, 100, BitBltRecord},
    {kEmrStretchDiBits, 80, DibRecord<true>},
    {kEmrSetDiBitsToDevice, 80, DibRecord<false>},
};

const RecordRule* FindRule(std::uint32_t type) {
  for (const RecordRule& rule : kRules)
    if (rule.type == type) return &rule;
  return nullptr;  // records that do not change the picture we draw
}

}  // namespace

bool PlayEmfRecords(const std::uint8_t* bytes, std::size_t size, GdiPlayer* player) {
  if (size < 8) return Fail(kErrRead, "EMF cut off");
  std::size_t pos = Le32(bytes + 4);  // after the header record
  while (pos < size) {
    if (size - pos < 8) return Fail(kErrRead, "EMF record cut off");
    const std::uint32_t type = Le32(bytes + pos), length = Le32(bytes + pos + 4);
    if (length < 8 || (length & 3) != 0) return Fail(kErrCorrupt, "EMF record size");
    if (length > size - pos) return Fail(kErrRead, "EMF record cut off");
    if (type == kEmrEof) return true;
    const RecordRule* rule = FindRule(type);
    if (rule && length >= rule->minSize) rule->play(Record{bytes + pos, length}, player);
    pos += length;
  }
  return Fail(kErrRead, "EMF ends without its end record");
}

}  // namespace kit
