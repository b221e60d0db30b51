// The enhanced metafile (EMF) record reader. Each record is a 32-bit type, a 32-bit size in
// bytes and its fields, little-endian. They drive the same GDI player as WMF.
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

inline std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(Le32(p)); }
inline std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(Le16(p)); }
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
  bool Has(std::uint64_t offset, std::uint64_t bytes) const { return offset + bytes <= size; }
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

void PlayEmfRecord(const Record& r, std::uint32_t type, GdiPlayer* pl) {
  std::vector<GdiPoint> pts;
  std::vector<std::uint32_t> counts;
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
    case kEmrRestoreDc: if (u32(8, &u)) pl->RestoreDC(static_cast<std::int32_t>(u)); break;
    case kEmrSetWorldTransform:
    case kEmrModifyWorldTransform:
      if (r.Has(8, 24)) {
        double m[6];
        for (int i = 0; i < 6; ++i) m[i] = F32(r.p + 8 + 4 * i);
        if (type == kEmrSetWorldTransform) pl->SetWorldTransform(m);
        else if (u32(32, &u)) pl->ModifyWorldTransform(m, static_cast<int>(u));
      }
      break;
    case kEmrSelectObject: if (u32(8, &u)) pl->SelectObject(u); break;
    case kEmrDeleteObject: if (u32(8, &u)) pl->DeleteObject(u); break;
    case kEmrCreatePen:
      if (r.Has(8, 20)) pl->CreatePen(Le32(r.p + 8), static_cast<int>(Le32(r.p + 12)), I32(r.p + 16), Le32(r.p + 24));
      break;
    case kEmrExtCreatePen:
      if (r.Has(8, 36)) {
        const std::uint32_t style = Le32(r.p + 28);
        // A pattern brush for the pen is drawn in the pen's colour.
        pl->CreatePen(Le32(r.p + 8), static_cast<int>(style), Le32(r.p + 32), Le32(r.p + 40));
      }
      break;
    case kEmrCreateBrushIndirect:
      if (r.Has(8, 16)) pl->CreateBrush(Le32(r.p + 8), static_cast<int>(Le32(r.p + 12)), Le32(r.p + 16), static_cast<int>(Le32(r.p + 20)));
      break;
    case kEmrCreateMonoBrush:
    case kEmrCreateDibPatternBrushPt:
      // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits; a tile we cannot decode fills grey.
      if (r.Has(8, 24)) {
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        if (RecordDib(r, Le32(r.p + 16), Le32(r.p + 20), Le32(r.p + 24), Le32(r.p + 28), &rgb, &w, &h))
          pl->CreatePatternBrush(Le32(r.p + 8), rgb.data(), w, h);
        else
          pl->CreateBrush(Le32(r.p + 8), kBsSolid, 0x808080, 0);
      }
      break;
    case kEmrCreatePalette: if (u32(8, &u)) pl->CreatePlaceholder(u); break;
    case kEmrExtCreateFontIndirectW:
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
      if (r.Has(8, 68)) {
        const GdiPoint at{double(I32(r.p + 36)), double(I32(r.p + 40))};
        const std::uint32_t chars = Le32(r.p + 44), off = Le32(r.p + 48), options = Le32(r.p + 52);
        double box[4];
        for (int i = 0; i < 4; ++i) box[i] = I32(r.p + 56 + 4 * i);
        const std::uint64_t bytes = std::uint64_t{chars} * (type == kEmrExtTextOutW ? 2 : 1);
        if (!r.Has(off, bytes)) break;
        std::string text;
        if (type == kEmrExtTextOutW) {
          text = Utf16ToUtf8(r.p + off, chars);
        } else {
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
        const double x = I32(r.p + 24), y = I32(r.p + 28), w = I32(r.p + 32), h = I32(r.p + 36);
        const std::uint32_t rop = Le32(r.p + 40);
        const std::uint32_t offBmi = Le32(r.p + 84), cbBmi = Le32(r.p + 88);
        if (cbBmi == 0 || !r.Has(92, 12)) {
          // No source: a pattern or constant fill of the destination.
          const ColorRef white = 0xFFFFFF, black = 0;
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

bool PlayEmfRecords(const std::uint8_t* bytes, std::size_t size, GdiPlayer* player) {
  if (size < 8) return Fail(kErrRead, "EMF cut off");
  std::size_t pos = Le32(bytes + 4);  // after the header record
  while (pos < size) {
    if (size - pos < 8) return Fail(kErrRead, "EMF record cut off");
    const std::uint32_t type = Le32(bytes + pos), length = Le32(bytes + pos + 4);
    if (length < 8 || (length & 3) != 0) return Fail(kErrCorrupt, "EMF record size");
    if (length > size - pos) return Fail(kErrRead, "EMF record cut off");
    if (type == kEmrEof) return true;
    PlayEmfRecord(Record{bytes + pos, length}, type, player);
    pos += length;
  }
  return Fail(kErrRead, "EMF ends without its end record");
}

}  // namespace kit
