// The Windows metafile (WMF) record reader. Records are 16-bit word streams: a 32-bit
// size in words, a 16-bit function number and the parameters, stored in the reverse
// order of the drawing call's arguments. They drive the same GDI player as EMF.
#include <algorithm>
#include <string>
#include <vector>

#include "imaging/kit/kit_dib_private.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gdi_player.h"
#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// Function numbers of the records this reader acts on. The low byte picks the call, and the high
// byte of most of them is the parameter word count, so a new entry must use the record's own
// number. Any other number falls to the default case and is skipped.
enum WmfFunction : std::uint16_t {
  kMetaEof = 0x0000,
  kMetaSaveDc = 0x001E,
  kMetaRealizePalette = 0x0035,
  kMetaSetBkMode = 0x0102,
  kMetaSetMapMode = 0x0103,
  kMetaSetRop2 = 0x0104,
  kMetaSetPolyFillMode = 0x0106,
  kMetaSetStretchBltMode = 0x0107,
  kMetaRestoreDc = 0x0127,
  kMetaSelectObject = 0x012D,
  kMetaSetTextAlign = 0x012E,
  kMetaDeleteObject = 0x01F0,
  kMetaSetBkColor = 0x0201,
  kMetaSetTextColor = 0x0209,
  kMetaSetWindowOrg = 0x020B,
  kMetaSetWindowExt = 0x020C,
  kMetaSetViewportOrg = 0x020D,
  kMetaSetViewportExt = 0x020E,
  kMetaOffsetWindowOrg = 0x020F,
  kMetaOffsetViewportOrg = 0x0211,
  kMetaLineTo = 0x0213,
  kMetaMoveTo = 0x0214,
  kMetaSelectPalette = 0x0234,
  kMetaPolygon = 0x0324,
  kMetaPolyline = 0x0325,
  kMetaScaleWindowExt = 0x0410,
  kMetaScaleViewportExt = 0x0412,
  kMetaExcludeClipRect = 0x0415,
  kMetaIntersectClipRect = 0x0416,
  kMetaEllipse = 0x0418,
  kMetaRectangle = 0x041B,
  kMetaSetPixel = 0x041F,
  kMetaTextOut = 0x0521,
  kMetaPolyPolygon = 0x0538,
  kMetaRoundRect = 0x061C,
  kMetaPatBlt = 0x061D,
  kMetaArc = 0x0817,
  kMetaPie = 0x081A,
  kMetaChord = 0x0830,
  kMetaDibBitBlt = 0x0940,
  kMetaExtTextOut = 0x0A32,
  kMetaDibStretchBlt = 0x0B41,
  kMetaSetDibToDev = 0x0D33,
  kMetaStretchDib = 0x0F43,
  kMetaCreatePalette = 0x00F7,
  kMetaCreatePatternBrush = 0x01F9,
  kMetaCreatePenIndirect = 0x02FA,
  kMetaCreateFontIndirect = 0x02FB,
  kMetaCreateBrushIndirect = 0x02FC,
  kMetaCreateRegion = 0x06FF,
  kMetaDibCreatePatternBrush = 0x0142,
};

// Reads a little-endian word as signed and widens it, so 0xFFFF becomes -1.0 and coordinates keep
// their sign when handed to the player.
inline double S16(const std::uint8_t* p) { return static_cast<std::int16_t>(Le16(p)); }

// Windows-1252 text (the usual code page of WMF text records) as UTF-8.
std::string AnsiToUtf8(const std::uint8_t* p, std::size_t n) {
  // Bytes 0x80 to 0x9F are looked up here. Every other non-zero byte keeps its own value as the
  // code point, so 0xE9 stays U+00E9.
  static const std::uint16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  // Each code point is below 0x10000, so one to three UTF-8 bytes are always enough.
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t c = p[i];
    // The text ends at the first zero byte even when `n` is larger, so padded names and strings
    // lose their trailing NULs.
    if (c == 0) break;
    if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two-byte form for U+0080 to U+07FF, for example 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three-byte form, reached only by the table entries at U+0800 or above.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Draws a DIB stored in a record from `offset` on.
void DrawRecordDib(const std::uint8_t* p, std::size_t size, std::size_t offset, double x, double y, double w, double h,
                   GdiPlayer* pl) {
  // An offset at or past the record's end means no DIB is present, and nothing is drawn.
  if (offset >= size) return;
  DibHeader header;
  // The header and its colour table must fit in what is left of the record before the pixel bits
  // can be located after them.
  if (!ParseDibHeader(p + offset, size - offset, 0, &header) || header.tableEnd > size - offset) return;
  // The pixel bits start right after the colour table, measured from the record's parameters.
  const std::size_t bits = offset + header.tableEnd;
  std::vector<std::uint8_t> rgb;
  int dw = 0, dh = 0;
  // A DIB that cannot be decoded is skipped silently, and the record has no effect.
  if (!DecodeRecordDib(p + offset, size - offset, p + bits, size - bits, &rgb, &dw, &dh)) return;
  pl->DrawPicture(rgb.data(), dw, dh, x, y, w, h);
}

// Turns one record's parameters into player calls. Every read is gated on `has`, so a record too
// short for its fields is ignored rather than read past `n`.
void PlayWmfRecord(std::uint16_t fn, const std::uint8_t* p, std::size_t n, GdiPlayer* pl) {
  // p: the parameters (n bytes). Word k is at p + 2k.
  auto has = [&](std::size_t words) { return words * 2 <= n; };
  auto w = [&](std::size_t k) { return S16(p + 2 * k); };
  // Reads two words as one 32-bit value and keeps the low 24 bits, so the red-low layout of
  // ColorRef comes straight from the file.
  auto colour = [&](std::size_t k) { return ColorRef{Le32(p + 2 * k)} & 0xFFFFFF; };
  std::uint32_t slot = 0;
  switch (fn) {
    case kMetaSetBkMode:
      if (has(1)) pl->SetBkMode(static_cast<int>(w(0)));
      break;
    case kMetaSetPolyFillMode:
      if (has(1)) pl->SetPolyFillMode(static_cast<int>(w(0)));
      break;
    case kMetaSetTextAlign:
      if (has(1)) pl->SetTextAlign(Le16(p));
      break;
    case kMetaSetBkColor:
      if (has(2)) pl->SetBkColor(colour(0));
      break;
    case kMetaSetTextColor:
      if (has(2)) pl->SetTextColor(colour(0));
      break;
    // The viewport belongs to the player (the picture's pixels) and the mapping is always
    // window to viewport, so SetMapMode and the viewport records are not followed.
    case kMetaSetWindowOrg:
      // Parameters are stored in reverse, so word 1 is x and word 0 is y.
      if (has(2)) pl->SetWindowOrg(w(1), w(0));
      break;
    case kMetaSetWindowExt:
      if (has(2)) pl->SetWindowExt(w(1), w(0));
      break;
    case kMetaOffsetWindowOrg:
      if (has(2)) pl->OffsetWindowOrg(w(1), w(0));
      break;
    case kMetaScaleWindowExt:
      // The four words reach the player in call order, first argument from word 3.
      if (has(4)) pl->ScaleWindowExt(w(3), w(2), w(1), w(0));
      break;
    // Needs no parameters, so it is not gated on the record's length.
    case kMetaSaveDc: pl->SaveDC(); break;
    case kMetaRestoreDc:
      if (has(1)) pl->RestoreDC(static_cast<int>(w(0)));
      break;
    case kMetaSelectObject:
      if (has(1)) pl->SelectObject(Le16(p));
      break;
    case kMetaDeleteObject:
      if (has(1)) pl->DeleteObject(Le16(p));
      break;
    case kMetaMoveTo:
      if (has(2)) pl->MoveTo({w(1), w(0)});
      break;
    case kMetaLineTo:
      if (has(2)) pl->LineTo({w(1), w(0)});
      break;
    case kMetaPolygon:
    case kMetaPolyline:
      if (has(1)) {
        // Points follow the count in x, y order and are not reversed. A count of 3 needs 7 words,
        // or 14 bytes.
        const std::size_t count = Le16(p);
        if (!has(1 + 2 * count)) break;
        std::vector<GdiPoint> pts(count);
        for (std::size_t i = 0; i < count; ++i) pts[i] = {w(1 + 2 * i), w(2 + 2 * i)};
        if (fn == kMetaPolygon)
          pl->Polygon(pts);
        else
          pl->Polyline(pts, false);
      }
      break;
    case kMetaPolyPolygon:
      if (has(1)) {
        const std::size_t polys = Le16(p);
        // All the per-polygon counts must fit before any of them is read.
        if (!has(1 + polys)) break;
        std::vector<std::uint32_t> counts(polys);
        std::size_t total = 0;
        // Each count is stored and also added into `total`, which sizes the point list that
        // follows the counts.
        for (std::size_t i = 0; i < polys; ++i) total += counts[i] = Le16(p + 2 + 2 * i);
        if (!has(1 + polys + 2 * total)) break;
        std::vector<GdiPoint> pts(total);
        for (std::size_t i = 0; i < total; ++i) pts[i] = {w(1 + polys + 2 * i), w(2 + polys + 2 * i)};
        pl->PolyPolygon(pts, counts);
      }
      break;
    case kMetaRectangle:
      if (has(4)) pl->Rectangle(w(3), w(2), w(1), w(0));
      break;
    case kMetaEllipse:
      if (has(4)) pl->Ellipse(w(3), w(2), w(1), w(0));
      break;
    case kMetaRoundRect:
      if (has(6)) pl->RoundRect(w(5), w(4), w(3), w(2), w(1), w(0));
      break;
    case kMetaArc:
    case kMetaPie:
    case kMetaChord:
      if (has(8)) {
        // Arc, Pie and Chord share one layout: the bounding box, then the start point and the end
        // point, all reversed.
        const auto kind = fn == kMetaArc   ? GdiPlayer::ArcKind::Arc
                          : fn == kMetaPie ? GdiPlayer::ArcKind::Pie
                                           : GdiPlayer::ArcKind::Chord;
        pl->Arc(kind, w(7), w(6), w(5), w(4), {w(3), w(2)}, {w(1), w(0)});
      }
      break;
    case kMetaSetPixel:
      if (has(4)) pl->SetPixel({w(3), w(2)}, colour(0));
      break;
    case kMetaIntersectClipRect:
      if (has(4)) pl->IntersectClipRect(w(3), w(2), w(1), w(0));
      break;
    case kMetaTextOut:
      if (has(1)) {
        const std::size_t len = Le16(p);
        // The string is padded to whole words. A length of 5 takes 3 words, so y sits at word 4, x
        // at word 5, and the record needs 6 words.
        const std::size_t words = (len + 1) / 2;
        if (!has(1 + words + 2)) break;
        pl->TextOut({w(1 + words + 1), w(1 + words)}, AnsiToUtf8(p + 2, len), nullptr);
      }
      break;
    case kMetaExtTextOut:
      if (has(4)) {
        const GdiPoint at{w(1), w(0)};
        // Word 2 holds the length and word 3 the options; the text starts at byte 8, or at byte 16
        // when a rectangle is present.
        const std::size_t len = Le16(p + 4);
        const std::uint16_t options = Le16(p + 6);
        std::size_t at8 = 8;
        double box[4];
        // Either option bit means four rectangle words sit before the text. The rectangle reaches
        // the player only when bit 2 is set.
        const bool withRect = (options & 6) != 0;
        if (withRect) {
          if (n < 16) break;
          box[0] = S16(p + 8);
          box[1] = S16(p + 10);
          box[2] = S16(p + 12);
          box[3] = S16(p + 14);
          at8 = 16;
        }
        // Unlike TextOut, no padding word is needed after the text here.
        if (at8 + len > n) break;
        pl->TextOut(at, AnsiToUtf8(p + at8, len), (withRect && (options & 2)) ? box : nullptr);
      }
      break;
    case kMetaPatBlt:
      if (has(6)) {
        // Only three raster operations draw: the first fills white, the second black, and the
        // third passes no colour to the player. Any other value leaves the picture unchanged.
        const std::uint32_t rop = Le32(p);
        const ColorRef white = 0xFFFFFF, black = 0;
        const double x = w(5), y = w(4), wd = w(3), ht = w(2);
        if (rop == 0x00FF0062)
          pl->FillRect(x, y, wd, ht, &white);
        else if (rop == 0x00000042)
          pl->FillRect(x, y, wd, ht, &black);
        else if (rop == 0x00F00021)
          pl->FillRect(x, y, wd, ht, nullptr);
      }
      break;
    case kMetaDibStretchBlt:  // rop(2 words), srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
      // The DIB starts after the 10 parameter words, that is at byte 20. The destination x, y,
      // width and height are words 9 down to 6.
      if (has(10)) DrawRecordDib(p, n, 20, w(9), w(8), w(7), w(6), pl);
      break;
    case kMetaStretchDib:  // rop(2), usage, srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
      if (has(11)) DrawRecordDib(p, n, 22, w(10), w(9), w(8), w(7), pl);
      break;
    case kMetaDibBitBlt:  // rop(2), ySrc, xSrc, height, width, yDst, xDst, DIB
      if (has(8)) DrawRecordDib(p, n, 16, w(7), w(6), w(5), w(4), pl);
      break;
    case kMetaSetDibToDev:  // usage, scanCount, startScan, ySrc, xSrc, height, width, yDst, xDst, DIB
      if (has(9)) DrawRecordDib(p, n, 18, w(8), w(7), w(6), w(5), pl);
      break;
    // Every object record takes the lowest free slot, whether or not we draw with it.
    case kMetaCreatePenIndirect:
      // When the player has no free slot, the record creates nothing.
      if (pl->LowestFreeSlot(&slot)) {
        if (has(5))
          pl->CreatePen(slot, Le16(p), w(1), colour(3));
        else
          pl->CreatePlaceholder(slot);
      }
      break;
    case kMetaCreateBrushIndirect:
      if (pl->LowestFreeSlot(&slot)) {
        if (has(4))
          pl->CreateBrush(slot, Le16(p), colour(1), static_cast<int>(w(3)));
        else
          pl->CreatePlaceholder(slot);
      }
      break;
    case kMetaDibCreatePatternBrush:  // style, colour usage, then a packed DIB
      if (pl->LowestFreeSlot(&slot)) {
        std::vector<std::uint8_t> rgb;
        // These locals hide the word reader `w` for the rest of this case.
        int w = 0, h = 0;
        DibHeader header;
        // The packed DIB starts after the style and usage words at byte 4. Its bits follow its
        // colour table, as in DrawRecordDib.
        if (n > 4 && ParseDibHeader(p + 4, n - 4, 0, &header) && header.tableEnd <= n - 4 &&
            DecodeRecordDib(p + 4, n - 4, p + 4 + header.tableEnd, n - 4 - header.tableEnd, &rgb, &w, &h))
          pl->CreatePatternBrush(slot, rgb.data(), w, h);
        else
          pl->CreateBrush(slot, 0, 0x808080, 0);  // a tile we cannot decode fills grey
      }
      break;
    case kMetaCreatePatternBrush:  // device-dependent bitmap: drawn as a mid grey
      if (pl->LowestFreeSlot(&slot)) pl->CreateBrush(slot, 0, 0x808080, 0);
      break;
    case kMetaCreateFontIndirect:
      if (pl->LowestFreeSlot(&slot)) {
        if (has(9)) {
          GdiFont f;
          // Height at word 0, escapement at word 2, weight at word 4, and the italic flag at byte
          // 10.
          f.height = w(0);
          f.escapement = w(2);
          f.weight = static_cast<int>(w(4));
          f.italic = p[10] != 0;
          // The face name is read from byte 18, at most 32 bytes, and it is cut at its first NUL.
          if (n > 18) f.face = AnsiToUtf8(p + 18, std::min<std::size_t>(32, n - 18));
          pl->CreateFont(slot, f);
        } else {
          pl->CreatePlaceholder(slot);
        }
      }
      break;
    case kMetaCreatePalette:
    case kMetaCreateRegion:
      // These objects are never drawn with, but they still take a slot so later object numbers
      // match.
      if (pl->LowestFreeSlot(&slot)) pl->CreatePlaceholder(slot);
      break;
    default: break;  // records that do not change the picture we draw
  }
}

}  // namespace

// `start` is where the metafile header begins. Its second word gives the header length in words,
// and the records start right after it.
bool PlayWmfRecords(const std::uint8_t* bytes, std::size_t size, std::size_t start, GdiPlayer* player) {
  // The 18 bytes are the nine words of the shortest header this reader accepts.
  if (size < start + 18) return Fail(kErrRead, "WMF header cut off");
  const std::size_t headerWords = Le16(bytes + start + 2);
  if (headerWords < 9) return Fail(kErrCorrupt, "WMF header size");
  std::size_t pos = start + headerWords * 2;
  while (pos < size) {
    if (size - pos < 6) return Fail(kErrRead, "WMF record cut off");
    // The size is read as 64-bit, so `words * 2` cannot overflow before it is compared with what
    // is left.
    const std::uint64_t words = Le32(bytes + pos);
    const std::uint16_t fn = Le16(bytes + pos + 4);
    // The end record is accepted before its size is checked.
    if (fn == kMetaEof) return true;
    // A record smaller than its own 3-word size and function prefix is refused. A record of 5
    // words has 10 bytes, which leaves 4 bytes of parameters.
    if (words < 3) return Fail(kErrCorrupt, "WMF record size");
    if (words * 2 > size - pos) return Fail(kErrRead, "WMF record cut off");
    PlayWmfRecord(fn, bytes + pos + 6, static_cast<std::size_t>(words * 2 - 6), player);
    pos += static_cast<std::size_t>(words * 2);
  }
  // Records played before this point have already reached the player, even though the call reports
  // failure.
  return Fail(kErrRead, "WMF ends without its end record");
}

}  // namespace kit
