// The document's pieces: the piece map, colouring a piece with a glass, label points and
// numbering.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "document/GlassKey.h"
#include "document/KorvalisDoc.h"
#include "document/SeedFill.h"
#include "platform/Notifier.h"

namespace {

// Regions of this many pixels or fewer are specks, not pieces.
constexpr int kSpeckPixels = 10;

}  // namespace

void CKorvalisDoc::BuildPieceMap() {
  // Without a coloured picture, or the memory for the map, the map stays without pixels and
  // later fills refuse.
  CRasterImage map;
  if (!m_colored.IsValid() || m_colored.m_bits != 24 ||
      map.Create(m_colored.m_width, m_colored.m_height, 24) != kStatusOk) {
    m_pieceMap.Free();
    return;
  }
  BuildMapRows(m_colored.GetBits(), m_colored.GetRowBytes(), map.GetBits(), map.GetRowBytes(),
               static_cast<int>(map.m_width), static_cast<int>(map.m_height));
  (void)m_pieceMap.TakeOver(map);  // just made: the move cannot fail
}

bool CKorvalisDoc::FillPiece(kit::KitPoint seed, CGlass& glass, int tolerance) {
  platform::BusyCursor busy(Notifier());
  if (!m_colored.IsValid() || !m_pieceMap.IsValid()) return false;
  if (!glass.m_texture.IsValid()) glass.LoadTexture();
  FillImages images;
  if (!MakeFillImages(m_pieceMap, m_colored, glass.m_texture, images)) return false;
  if (seed.x < 0 || seed.y < 0 || seed.x >= images.width || seed.y >= images.height) return false;

  const std::uint8_t* seedPixel =
      images.map + static_cast<std::ptrdiff_t>(seed.y) * static_cast<std::ptrdiff_t>(images.mapRowBytes) +
      3 * static_cast<std::ptrdiff_t>(seed.x);
  const std::uint32_t s = PieceMapValue(seedPixel);
  if (s < kPieceMapLineLimit) return false;
  // The map holds ids in two bytes: once they are used up, further fills are refused before
  // anything changes (an id that wrapped would land on another piece or on "no piece").
  if (g_nextPieceId < 0 || g_nextPieceId >= kMaxPieceId) return false;

  const int label = PieceIdOfValue(s);
  // A map read from a file can carry ids the counter has not reached. The new id must differ
  // from the region's (a pixel set would stay inside, and the fill would never end), so the
  // counter skips past it.
  if (label > g_nextPieceId) {
    if (label >= kMaxPieceId) return false;
    g_nextPieceId = label;
  }
  const int id = ++g_nextPieceId;
  if (label != 0) m_pieces.erase(label);

  PieceRecord record;
  record.glass = glass;
  std::vector<FillRun> runs;
  const FillResult filled = SeedFillRegion(images, seed.x, seed.y, id, tolerance, &runs);
  FloatRect box = filled.box;
  if (box.IsEmpty()) box.Extend(static_cast<float>(seed.x), static_cast<float>(seed.y), 0.0f);
  record.left = static_cast<int>(box.left);
  record.top = static_cast<int>(box.top);
  record.right = static_cast<int>(box.right);
  record.bottom = static_cast<int>(box.bottom);
  record.pixelCount = filled.pixelCount;

  if (filled.pixelCount > kSpeckPixels) {
    // The id was just handed out, so the fill's runs are the pixels that carry it: the label
    // point comes from them without reading the piece's whole box, which for the paper round
    // a pattern is the whole picture (0.5 ms against 38, and 2.9 ms for the fill itself:
    // pieces_bench BM_LabelPointMargin). A piece of more runs than the fill keeps is read
    // from the map.
    const kit::KitPoint point = runs.empty()
                                    ? ComputeLabelPoint(id, record.left, record.top, record.right, record.bottom)
                                    : PieceLabelPointOfRuns(runs, record.left, record.top, record.right, record.bottom);
    record.labelX = point.x;
    record.labelY = point.y;
    record.number = -1;
    m_pieces.insert_or_assign(id, record);
    NumberPieces();
    return true;
  }
  // Too small to be a piece: the speck joins the lines and its id is given back.
  EraseRegion(images, id, record.left, record.top, record.right, record.bottom);
  --g_nextPieceId;
  return false;
}

kit::KitPoint CKorvalisDoc::ComputeLabelPoint(int id, int left, int top, int right, int bottom) {
  if (!m_pieceMap.IsValid() || m_pieceMap.m_bits != 24) return {(left + right) / 2, (top + bottom) / 2};
  return PieceLabelPoint(m_pieceMap.GetBits(), m_pieceMap.GetRowBytes(), static_cast<int>(m_pieceMap.m_width),
                         static_cast<int>(m_pieceMap.m_height), id, left, top, right, bottom);
}

PieceRecord* CKorvalisDoc::FindNextPieceToNumber(const CGlass* previousGlass) {
  PieceRecord* best = nullptr;
  for (auto& [id, record] : m_pieces) {
    if (record.numbered) continue;
    if (previousGlass && !(record.glass == *previousGlass)) continue;
    if (!best || record.labelY < best->labelY || (record.labelY == best->labelY && record.labelX < best->labelX)) {
      best = &record;
    }
  }
  return best;
}

// Gives the same numbers as calling FindNextPieceToNumber group after group, in
// O(n log n): the records in reading order of their label points (lower id first on a tie),
// and for each glass its records in that order. Each group starts at the first record not yet
// numbered and takes every record of its glass.
void CKorvalisDoc::NumberPieces() {
  std::vector<PieceRecord*> order;
  order.reserve(m_pieces.size());
  for (auto& [id, record] : m_pieces) {
    record.numbered = false;
    order.push_back(&record);
  }
  std::stable_sort(order.begin(), order.end(), [](const PieceRecord* a, const PieceRecord* b) {
    return std::tie(a->labelY, a->labelX) < std::tie(b->labelY, b->labelX);
  });
  std::map<GlassKey, std::vector<PieceRecord*>> groups;
  for (PieceRecord* r : order) groups[KeyOf(r->glass)].push_back(r);

  int n = 1;
  for (PieceRecord* first : order) {
    if (first->numbered) continue;
    for (PieceRecord* r : groups[KeyOf(first->glass)]) {
      r->number = n++;
      r->numbered = true;
    }
  }
}
