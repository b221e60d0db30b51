#include "document/SeedFill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "document/map_pixels.h"

namespace {

struct Segment {
  std::int32_t y;
  std::int32_t xl;
  std::int32_t xr;
  std::int32_t dy;
};

// All state of one fill. `Assigned` selects the inside test: by id alone for a region that
// already is a piece, by grey within the tolerance (and id 0) for one that is not.
template <bool Assigned>
class ScanLineFill {
public:
  ScanLineFill(const FillImages& images, std::uint32_t seedValue, int id, int tolerance, std::vector<FillRun>* runs)
      : m_img(images),
        m_seedValue(static_cast<std::int64_t>(seedValue)),
        m_label(static_cast<int>(seedValue >> 8)),
        m_tolerance(tolerance),
        m_idLow(static_cast<std::uint8_t>(id)),
        m_idHigh(static_cast<std::uint8_t>(id >> 8)),
        m_runs(runs) {
    m_stack.reserve(1024);
  }

  FillResult Run(int x, int y) {
    Push(y, x, x, 1);
    Push(y + 1, x, x, -1);
    m_minX = m_maxX = x;
    m_minY = m_maxY = y;
    while (!m_stack.empty()) {
      const Segment seg = m_stack.back();
      m_stack.pop_back();
      Scan(seg.y + seg.dy, seg.xl, seg.xr, seg.dy);
    }
    if (m_runs && m_runs->size() > kMaxFillRuns) m_runs->clear();
    FillResult result;
    result.pixelCount = m_count;
    if (m_count > 0) {
      result.box.left = static_cast<float>(m_minX);
      result.box.top = static_cast<float>(m_minY);
      result.box.right = static_cast<float>(m_maxX);
      result.box.bottom = static_cast<float>(m_maxY);
      result.box.empty = 0.0f;
    }
    return result;
  }

private:
  bool Inside(const std::uint8_t* px) const {
    if constexpr (Assigned) {
      return PieceIdAt(px) == m_label;
    } else {
      if (px[1] != 0 || px[2] != 0) return false;
      return std::abs(static_cast<std::int64_t>(px[0]) - m_seedValue) <= m_tolerance;
    }
  }

  // Window test once here, so popped segments always lie on a row of the picture.
  void Push(int y, int xl, int xr, int dy) {
    if (y + dy >= 0 && y + dy <= m_img.height - 1) m_stack.push_back({y, xl, xr, dy});
  }

  // Sets the map ids of [xa, xb] on row y (already known to be inside) and paints the
  // texture there, tiled from the origin.
  void Paint(std::uint8_t* mapRow, std::uint8_t* colorRow, const std::uint8_t* texRow, int y, int xa, int xb) {
    if (m_runs && m_runs->size() <= kMaxFillRuns) Record({y, xa, xb});
    for (int x = xa; x <= xb; ++x) {
      mapRow[3 * x + 1] = m_idLow;
      mapRow[3 * x + 2] = m_idHigh;
    }
    const int tw = m_img.textureWidth;
    int x = xa;
    int tx = xa % tw;
    while (x <= xb) {
      const int run = std::min(xb - x + 1, tw - tx);
      std::memcpy(colorRow + 3 * static_cast<std::size_t>(x), texRow + 3 * static_cast<std::size_t>(tx),
                  3 * static_cast<std::size_t>(run));
      x += run;
      tx = 0;
    }
    m_count += xb - xa + 1;
    m_minX = std::min(m_minX, xa);
    m_maxX = std::max(m_maxX, xb);
  }

  // The runs only spare the label point a pass over the map: without memory for them the
  // fill goes on and reports none.
  void Record(FillRun run) {
    try {
      m_runs->push_back(run);
    } catch (const std::bad_alloc&) {
      m_runs->clear();
      m_runs->shrink_to_fit();
      m_runs = nullptr;
    }
  }

  // One popped segment: the walks of the published fill, with each run painted at once.
  void Scan(int y, int x1, int x2, int dy) {
    std::uint8_t* mapRow = m_img.map + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(m_img.mapRowBytes);
    std::uint8_t* colorRow =
        m_img.colored + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(m_img.coloredRowBytes);
    const std::uint8_t* texRow = m_img.texture + static_cast<std::ptrdiff_t>(y % m_img.textureHeight) *
                                                     static_cast<std::ptrdiff_t>(m_img.textureRowBytes);
    const int lastX = m_img.width - 1;
    bool anySet = false;

    int x = x1;
    while (x >= 0 && Inside(mapRow + 3 * x)) --x;
    int l;
    if (x < x1) {
      anySet = true;
      Paint(mapRow, colorRow, texRow, y, x + 1, x1);
      l = x + 1;
      if (l < x1) Push(y, l, x1 - 1, -dy);
      x = x1 + 1;
    } else {
      goto skip;
    }
    do {
      {
        const int start = x;
        while (x <= lastX && Inside(mapRow + 3 * x)) ++x;
        if (x > start) {
          anySet = true;
          Paint(mapRow, colorRow, texRow, y, start, x - 1);
        }
      }
      Push(y, l, x - 1, dy);
      if (x > x2 + 1) Push(y, x2 + 1, x - 1, -dy);
    skip:
      for (++x; x <= x2 && !Inside(mapRow + 3 * x); ++x) {
      }
      l = x;
    } while (x <= x2);
    if (anySet) {
      m_minY = std::min(m_minY, y);
      m_maxY = std::max(m_maxY, y);
    }
  }

  const FillImages& m_img;
  const std::int64_t m_seedValue;
  const int m_label;
  const std::int64_t m_tolerance;
  const std::uint8_t m_idLow;
  const std::uint8_t m_idHigh;
  std::vector<FillRun>* m_runs;
  std::vector<Segment> m_stack;
  int m_count = 0;
  int m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
};

std::uint8_t* MapRow(const FillImages& img, int y) {
  return img.map + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(img.mapRowBytes);
}

}  // namespace

bool MakeFillImages(CRasterImage& map, CRasterImage& colored, const CRasterImage& texture, FillImages& out) {
  if (!map.IsValid() || !colored.IsValid() || !texture.IsValid()) return false;
  if (map.m_bits != 24 || colored.m_bits != 24 || texture.m_bits != 24) return false;
  if (map.m_width != colored.m_width || map.m_height != colored.m_height) return false;
  constexpr std::uint32_t kMaxSide = 0x7FFFFFF0u;
  if (map.m_width > kMaxSide || map.m_height > kMaxSide || texture.m_width > kMaxSide || texture.m_height > kMaxSide) {
    return false;
  }
  out.map = map.GetBits();
  out.mapRowBytes = map.GetRowBytes();
  out.colored = colored.GetBits();
  out.coloredRowBytes = colored.GetRowBytes();
  out.width = static_cast<int>(map.m_width);
  out.height = static_cast<int>(map.m_height);
  out.texture = texture.GetBits();
  out.textureRowBytes = texture.GetRowBytes();
  out.textureWidth = static_cast<int>(texture.m_width);
  out.textureHeight = static_cast<int>(texture.m_height);
  return out.width > 0 && out.height > 0 && out.textureWidth > 0 && out.textureHeight > 0;
}

FillResult SeedFillRegion(const FillImages& images, int seedX, int seedY, int id, int tolerance,
                          std::vector<FillRun>* runs) {
  if (runs) runs->clear();
  const std::uint32_t s = PieceMapValue(MapRow(images, seedY) + 3 * static_cast<std::ptrdiff_t>(seedX));
  // Refilling a region with its own id would never end: set pixels would stay inside.
  if (static_cast<int>(s >> 8) == id) return {};
  if ((s >> 8) != 0) {
    ScanLineFill<true> fill(images, s, id, tolerance, runs);
    return fill.Run(seedX, seedY);
  }
  ScanLineFill<false> fill(images, s, id, tolerance, runs);
  return fill.Run(seedX, seedY);
}

void EraseRegion(const FillImages& images, int id, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, images.width - 1);
  bottom = std::min(bottom, images.height - 1);
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* m = MapRow(images, y);
    std::uint8_t* c =
        images.colored + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(images.coloredRowBytes);
    for (int x = left; x <= right; ++x) {
      if (PieceIdAt(m + 3 * x) == id) {
        std::memset(m + 3 * x, 0, 3);
        std::memset(c + 3 * x, 0, 3);
      }
    }
  }
}

namespace {

// The label's place: the box's side holding the fewest of the piece's pixels is peeled off,
// again and again, until the box is two pixels wide or high; the label goes at the centre of
// what is left. `columnCount[x - l0]` counts column x over the rows still in the box;
// `countRow` counts a row between two columns; `dropRow` takes a row out of the column counts.
template <typename CountRow, typename DropRow>
kit::KitPoint PeelToCentre(int l, int t, int r, int b, int l0, const std::vector<int>& columnCount, CountRow&& countRow,
                           DropRow&& dropRow) {
  while (r - l > 1 && b - t > 1) {
    const int nl = columnCount[static_cast<std::size_t>(l - l0)];
    const int nr = columnCount[static_cast<std::size_t>(r - l0)];
    const int nt = countRow(t, l, r);
    const int nb = countRow(b, l, r);
    const int least = std::min({nl, nr, nt, nb});
    if (nl == least) ++l;
    if (nr == least) --r;
    if (nt == least) dropRow(t++, l, r);
    if (nb == least) dropRow(b--, l, r);
  }
  return {(l + r) / 2, (t + b) / 2};
}

}  // namespace

kit::KitPoint PieceLabelPoint(const std::uint8_t* map, std::size_t mapRowBytes, int width, int height, int id, int l,
                              int t, int r, int b) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, width - 1);
  b = std::min(b, height - 1);
  if (r - l <= 1 || b - t <= 1) return {(l + r) / 2, (t + b) / 2};
  auto row = [&](int y) { return map + static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(mapRowBytes); };
  auto countRow = [&](int y, int x0, int x1) {
    const std::uint8_t* p = row(y);
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += PieceIdAt(p + 3 * x) == id;
    return n;
  };
  // Walking a column of the map touches one cache line per row, which on a large piece costs
  // more than the fill itself. Instead each column's count over rows t..b is kept, made in
  // one pass along the rows and lowered as the top and bottom rows peel away; the edge rows
  // are counted directly. The counts are exactly those of walking the four edges.
  const int l0 = l;
  std::vector<int> columnCount(static_cast<std::size_t>(r - l + 1), 0);
  for (int y = t; y <= b; ++y) {
    const std::uint8_t* p = row(y);
    for (int x = l; x <= r; ++x) columnCount[static_cast<std::size_t>(x - l0)] += PieceIdAt(p + 3 * x) == id;
  }
  auto dropRow = [&](int y, int x0, int x1) {
    const std::uint8_t* p = row(y);
    for (int x = x0; x <= x1; ++x) columnCount[static_cast<std::size_t>(x - l0)] -= PieceIdAt(p + 3 * x) == id;
  };
  return PeelToCentre(l, t, r, b, l0, columnCount, countRow, dropRow);
}

kit::KitPoint PieceLabelPointOfRuns(const std::vector<FillRun>& runs, int l, int t, int r, int b) {
  if (r - l <= 1 || b - t <= 1) return {(l + r) / 2, (t + b) / 2};
  // The runs of each row, in one array ordered by row (a counting sort over t..b).
  const int t0 = t;
  const std::size_t rows = static_cast<std::size_t>(b - t + 1);
  std::vector<std::uint32_t> rowStart(rows + 1, 0);
  for (const FillRun& run : runs) ++rowStart[static_cast<std::size_t>(run.y - t0) + 1];
  for (std::size_t i = 0; i < rows; ++i) rowStart[i + 1] += rowStart[i];
  std::vector<FillRun> byRow(runs.size());
  {
    std::vector<std::uint32_t> next(rowStart.begin(), rowStart.end() - 1);
    for (const FillRun& run : runs) byRow[next[static_cast<std::size_t>(run.y - t0)]++] = run;
  }
  // Each column's count over rows t..b, from a difference array; lowered as rows peel away,
  // as the map-reading form does.
  const int l0 = l;
  std::vector<int> columnCount(static_cast<std::size_t>(r - l + 2), 0);
  for (const FillRun& run : runs) {
    ++columnCount[static_cast<std::size_t>(run.left - l0)];
    --columnCount[static_cast<std::size_t>(run.right - l0) + 1];
  }
  for (std::size_t i = 1; i < columnCount.size(); ++i) columnCount[i] += columnCount[i - 1];
  auto eachRun = [&](int y, int x0, int x1, auto&& take) {
    const std::size_t i = static_cast<std::size_t>(y - t0);
    for (std::uint32_t k = rowStart[i]; k < rowStart[i + 1]; ++k) {
      const int from = std::max(byRow[k].left, x0), to = std::min(byRow[k].right, x1);
      if (from <= to) take(from, to);
    }
  };
  auto countRow = [&](int y, int x0, int x1) {
    int n = 0;
    eachRun(y, x0, x1, [&](int from, int to) { n += to - from + 1; });
    return n;
  };
  auto dropRow = [&](int y, int x0, int x1) {
    eachRun(y, x0, x1, [&](int from, int to) {
      for (int x = from; x <= to; ++x) --columnCount[static_cast<std::size_t>(x - l0)];
    });
  };
  return PeelToCentre(l, t, r, b, l0, columnCount, countRow, dropRow);
}

void BuildMapRows(const std::uint8_t* colored, std::size_t coloredRowBytes, std::uint8_t* map, std::size_t mapRowBytes,
                  int width, int height) {
  if (width <= 0 || height <= 0) return;
  // Unpadded rows are one stretch of pixels. A map beyond the caches (60 MB for a scan) is
  // written around them, which saves reading it in first: 5.4 ms against 6.2 for the scan
  // (pieces_bench BM_BuildMapRows).
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const bool stream = 3 * w * h > (32u << 20);
  if (coloredRowBytes == 3 * w && mapRowBytes == 3 * w) {
    MapPixelsFromColour(colored, w * h, map, stream);
    return;
  }
  for (std::size_t y = 0; y < h; ++y)
    MapPixelsFromColour(colored + y * coloredRowBytes, w, map + y * mapRowBytes, stream);
}
