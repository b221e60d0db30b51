#include "document/PatternFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_error.h"

namespace {

bool WriteInt32(kit::DestinationHandle dest, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return kit::WriteDestination(dest, bytes, 4);
}

bool WriteFloat32(kit::DestinationHandle dest, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return WriteInt32(dest, static_cast<std::int32_t>(bits));
}

bool ReadInt32(kit::SourceHandle source, std::int32_t& value) {
  std::uint8_t b[4];
  if (kit::ReadSource(source, b, 4) != 4) return false;
  value =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

bool ReadFloat32(kit::SourceHandle source, float& value) {
  std::int32_t raw = 0;
  if (!ReadInt32(source, raw)) return false;
  std::memcpy(&value, &raw, 4);
  return true;
}

// The grey line drawing the map keeps in its red bytes, as a 24-bit picture.
int GreyFromMap(const CRasterImage& map, CRasterImage& out) {
  CRasterImage grey;
  const int rc = grey.Create(map.m_width, map.m_height, 24);
  if (rc != kStatusOk) return rc;
  for (std::uint32_t y = 0; y < map.m_height; ++y) {
    const std::uint8_t* s = map.GetBits() + static_cast<std::size_t>(y) * map.GetRowBytes();
    std::uint8_t* d = grey.GetBits() + static_cast<std::size_t>(y) * grey.GetRowBytes();
    for (std::uint32_t x = 0; x < map.m_width; ++x, s += 3, d += 3) d[0] = d[1] = d[2] = s[0];
  }
  return out.TakeOver(grey);
}

// One "%d" of the C scanner: optional white space, a sign, digits. A value beyond int is
// not a match (the C scanner's behaviour there is undefined).
bool ScanInt(const std::string& s, std::size_t& pos, int& value) {
  std::size_t p = pos;
  while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
  std::size_t digitsFrom = p;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++digitsFrom;
  std::size_t q = digitsFrom;
  while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
  if (q == digitsFrom) return false;
  errno = 0;
  const long long v = std::strtoll(s.c_str() + p, nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  pos = q;
  return true;
}

// A blank in the format matches any run of white space, including none.
void ScanBlank(const std::string& s, std::size_t& pos) {
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
}

bool ScanChar(const std::string& s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

// Every size the program can store opens again: 0 (an empty measured length gives it) and
// any finite positive size. Only what no pattern can hold is damage.
bool PlausiblePrintedSize(float inches) { return std::isfinite(inches) && inches >= 0.0f; }

std::string PieceRecord::Format() const {
  char head[160];
  std::snprintf(head, sizeof head, "%d %d,%d,%d,%d %d,%d %d ", pixelCount, left, top, right, bottom, labelX, labelY,
                number);
  return head + glass.Format();
}

void ParsePieceRecord(const std::string& text, PieceRecord& r) {
  // "%d %d,%d,%d,%d %d,%d %d %n": the position after the numbers (and the blank that
  // follows them) is where the glass text begins; it stays 0 when the numbers do not all
  // match, and the glass is then read from the whole text.
  std::size_t pos = 0;
  std::size_t glassFrom = 0;
  do {
    if (!ScanInt(text, pos, r.pixelCount)) break;
    ScanBlank(text, pos);
    if (!ScanInt(text, pos, r.left) || !ScanChar(text, pos, ',')) break;
    if (!ScanInt(text, pos, r.top) || !ScanChar(text, pos, ',')) break;
    if (!ScanInt(text, pos, r.right) || !ScanChar(text, pos, ',')) break;
    if (!ScanInt(text, pos, r.bottom)) break;
    ScanBlank(text, pos);
    if (!ScanInt(text, pos, r.labelX) || !ScanChar(text, pos, ',')) break;
    if (!ScanInt(text, pos, r.labelY)) break;
    ScanBlank(text, pos);
    if (!ScanInt(text, pos, r.number)) break;
    ScanBlank(text, pos);
    glassFrom = pos;
  } while (false);
  r.glass.Parse(text.substr(glassFrom));
}

bool WritePatternStream(kit::DestinationHandle dest, int units, float width, float height, CRasterImage& pieceMap,
                        const PieceMap& pieces, CRasterImage& work) {
  if (!kit::WriteDestination(dest, kPatternMagic, 4) || !WriteInt32(dest, units) || !WriteFloat32(dest, width) ||
      !WriteFloat32(dest, height))
    return false;
  // Each picture must really be there: a missing one would shift every later field.
  if (!pieceMap.IsValid() || pieceMap.WriteByType(dest, kFileTypePng) != kStatusOk)
    return kit::Fail(kit::GetLastKitError() ? kit::GetLastKitError() : kit::kErrNoPixels, "piece map not written");
  if (!WriteInt32(dest, static_cast<std::int32_t>(pieces.size()))) return false;
  for (const auto& [id, record] : pieces) {
    const std::string text = record.Format();
    if (!WriteInt32(dest, id) || !WriteInt32(dest, static_cast<std::int32_t>(text.size())) ||
        !kit::WriteDestination(dest, text.data(), text.size()))
      return false;
  }
  if (!work.IsValid() || work.WriteByType(dest, kFileTypePng) != kStatusOk)
    return kit::Fail(kit::GetLastKitError() ? kit::GetLastKitError() : kit::kErrNoPixels, "working image not written");
  return true;
}

PatternReadStatus ReadPatternStream(kit::SourceHandle source, PatternFileContents& out) {
  char magic[4];
  if (kit::ReadSource(source, magic, 4) != 4 || std::memcmp(magic, kPatternMagic, 4) != 0)
    return PatternReadStatus::kNotPattern;

  std::int32_t units = 1;
  if (!ReadInt32(source, units) || !ReadFloat32(source, out.width) || !ReadFloat32(source, out.height))
    return PatternReadStatus::kNotPattern;
  // Only inches and centimetres exist; anything else would index past the unit table.
  out.units = (units == 1 || units == 2) ? units : 1;
  if (!PlausiblePrintedSize(out.width) || !PlausiblePrintedSize(out.height)) return PatternReadStatus::kNotPattern;

  // An unreadable map is repaired from the working image afterwards, as long as that one reads.
  out.pieceMap.Free();
  if (out.pieceMap.ReadByType(source, kFileTypePng, 0) != kStatusOk) out.pieceMap.Free();

  // A file cut short from here on still holds the map's grey line drawing, so it opens with
  // what can be read: an unreadable count is 0, an entry that cannot be read whole is
  // dropped, and the map stands in for the working image below.
  std::int32_t count = 0;
  if (!ReadInt32(source, count) || count < 0) count = 0;

  out.pieces.clear();
  out.nextPieceId = 0;
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    std::int32_t length = 0;
    // Past the end of the file every entry would read as id 0 and be dropped, so the file's
    // end ends the entries: a count larger than the file holds (a cut file, or two billion)
    // costs nothing more.
    if (!ReadInt32(source, id) || !ReadInt32(source, length)) break;
    if (length > kMaxPieceRecordText) return PatternReadStatus::kNotPattern;
    if (length > 0) {
      text.resize(static_cast<std::size_t>(length));
      // Cut inside the text: the part there is read (so nothing after it is taken for an
      // entry) and the entry dropped, as a half record would show a wrong glass.
      if (kit::ReadSource(source, text.data(), text.size()) != text.size()) continue;
    }
    // Ids the map's two bytes cannot hold could never match a pixel.
    if (id <= 0 || length <= 0 || id > kMaxPieceId) continue;
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    PieceRecord& record = out.pieces[id];
    ParsePieceRecord(text, record);
    if (id >= out.nextPieceId) out.nextPieceId = id + 1;
  }

  out.work.Free();
  if (out.work.ReadByType(source, kFileTypePng, 0) != kStatusOk) {
    out.work.Free();
    // The grey drawing kept in the map stands in for an unreadable working image; with
    // neither picture there is no pattern to show.
    if (!out.pieceMap.IsValid() || GreyFromMap(out.pieceMap, out.work) != kStatusOk)
      return PatternReadStatus::kNotPattern;
  }
  if (out.pieceMap.IsValid() &&
      (out.pieceMap.m_width != out.work.m_width || out.pieceMap.m_height != out.work.m_height))
    out.pieceMap.Free();

  // Boxes and label points of a foreign file are held to the picture, so nothing that walks
  // them (colouring, numbers, printing) can leave it.
  const int w = static_cast<int>(out.work.m_width);
  const int h = static_cast<int>(out.work.m_height);
  for (auto& [id, r] : out.pieces) {
    r.left = std::clamp(r.left, 0, w - 1);
    r.right = std::clamp(r.right, 0, w - 1);
    r.top = std::clamp(r.top, 0, h - 1);
    r.bottom = std::clamp(r.bottom, 0, h - 1);
    r.labelX = std::clamp(r.labelX, 0, w - 1);
    r.labelY = std::clamp(r.labelY, 0, h - 1);
  }
  return PatternReadStatus::kOk;
}

int RebuildColoredImage(const CRasterImage& work, const CRasterImage& pieceMap, const PieceMap& pieces,
                        CRasterImage& colored) {
  CRasterImage result;
  const int rc = result.CopyFrom(work);
  if (rc != kStatusOk) return rc;
  const bool mapFits = pieceMap.IsValid() && pieceMap.m_bits == 24 && result.m_bits == 24 &&
                       pieceMap.m_width == result.m_width && pieceMap.m_height == result.m_height;
  if (mapFits) {
    std::vector<CGlass> distinct;
    distinct.reserve(16);
    const int w = static_cast<int>(result.m_width);
    const int h = static_cast<int>(result.m_height);
    for (const auto& [id, record] : pieces) {
      auto it = std::find(distinct.begin(), distinct.end(), record.glass);
      if (it == distinct.end()) {
        distinct.push_back(record.glass);
        distinct.back().LoadTexture();
        it = distinct.end() - 1;
      }
      const CRasterImage& tex = it->m_texture;
      // A glass always has a texture (its file, or else a swatch of its colour); only a
      // shortage of memory leaves it without one, and the picture would silently lose a colour.
      if (!tex.IsValid()) return kStatusNoMemory;
      if (tex.m_bits != 24) continue;
      const int top = std::max(record.top, 0), bottom = std::min(record.bottom, h - 1);
      const int left = std::max(record.left, 0), right = std::min(record.right, w - 1);
      for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* m = pieceMap.GetBits() + static_cast<std::size_t>(y) * pieceMap.GetRowBytes();
        std::uint8_t* d = result.GetBits() + static_cast<std::size_t>(y) * result.GetRowBytes();
        const std::uint8_t* t =
            tex.GetBits() + static_cast<std::size_t>(static_cast<unsigned>(y) % tex.m_height) * tex.GetRowBytes();
        for (int x = left; x <= right; ++x) {
          if (PieceIdAt(m + 3 * x) != id) continue;
          const std::uint8_t* tp = t + 3 * (static_cast<unsigned>(x) % tex.m_width);
          d[3 * x] = tp[0];
          d[3 * x + 1] = tp[1];
          d[3 * x + 2] = tp[2];
        }
      }
    }
  }
  return colored.TakeOver(result);
}
