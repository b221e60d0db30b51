// Halved copies of the shown picture, made band by band.
#include "view/display_pyramid.h"

#include <algorithm>

#include "imaging/kit/kit_halve.h"

namespace view {

void HalveRows(const RgbRows& src, RgbLevel& out, int rowLo, int rowHi) {
  const int pairs = src.width / 2;  // columns with a right neighbour
  for (int y = std::max(rowLo, 0); y < std::min(rowHi, out.height); ++y) {
    const std::uint8_t* r0 = src.bits + static_cast<std::ptrdiff_t>(2 * y) * src.stride;
    const std::uint8_t* r1 = src.bits + static_cast<std::ptrdiff_t>(std::min(2 * y + 1, src.height - 1)) * src.stride;
    std::uint8_t* o = out.bits.data() + static_cast<std::ptrdiff_t>(y) * out.width * 3;
    // Whole 2 x 2 blocks: the kit's halving row (a last odd row pairs with itself); its
    // vector form halves the 4000 x 5000 scan in 4.0 ms against 12.1 (view_bench).
    kit::HalveRgbRow(r0, r1, static_cast<std::size_t>(pairs), o);
    if (src.width % 2) {
      o += 3 * static_cast<std::ptrdiff_t>(pairs);
      const std::ptrdiff_t k = 6 * static_cast<std::ptrdiff_t>(pairs);
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((r0[k + c] + r1[k + c] + 1) >> 1);
    }
  }
}

void HalveRgb(const RgbRows& src, RgbLevel& out) {
  out.width = (src.width + 1) / 2;
  out.height = (src.height + 1) / 2;
  out.bits.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  HalveRows(src, out, 0, out.height);
}

void DisplayPyramid::Clear() {
  for (RgbLevel& l : m_levels) std::fill(l.bandReady.begin(), l.bandReady.end(), 0);
}

int DisplayPyramid::GetLevelCount() const {
  int n = 0;
  for (const RgbLevel& l : m_levels) n += std::find(l.bandReady.begin(), l.bandReady.end(), 1) != l.bandReady.end();
  return n;
}

int DisplayPyramid::GetReadyBands(int level) const {
  if (level < 1 || level > static_cast<int>(m_levels.size())) return 0;
  const RgbLevel& l = m_levels[static_cast<std::size_t>(level - 1)];
  return static_cast<int>(std::count(l.bandReady.begin(), l.bandReady.end(), 1));
}

const RgbLevel& DisplayPyramid::GetLevel(const RgbRows& base, const void* key, unsigned version, int level, int rowLo,
                                         int rowHi) {
  if (key != m_key || version != m_version || base.bits != m_base.bits || base.width != m_base.width ||
      base.height != m_base.height || base.stride != m_base.stride) {
    Clear();
    m_key = key;
    m_version = version;
    m_base = base;
  }
  level = std::clamp(level, 1, kMaxLevel);
  // Sizes of every level up to this one; buffers of the same size are reused as they are.
  if (static_cast<int>(m_levels.size()) < level) m_levels.resize(static_cast<std::size_t>(level));
  int w = base.width, h = base.height;
  for (int i = 0; i < level; ++i) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
    RgbLevel& l = m_levels[static_cast<std::size_t>(i)];
    if (l.width != w || l.height != h || l.bits.empty()) {
      l.width = w;
      l.height = h;
      l.bits.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
      l.bandReady.assign(static_cast<std::size_t>((h + kBandRows - 1) / kBandRows), 0);
    }
  }
  EnsureRows(level, rowLo, rowHi);
  return m_levels[static_cast<std::size_t>(level - 1)];
}

void DisplayPyramid::InvalidateRows(int rowLo, int rowHi) {
  if (rowLo >= rowHi) return;
  for (std::size_t i = 0; i < m_levels.size(); ++i) {
    RgbLevel& l = m_levels[i];
    const int shift = static_cast<int>(i) + 1;
    // Level rows built from base rows [rowLo, rowHi): each averages two rows of the level
    // before, so the range halves (rounding outwards) at every level.
    const int lo = std::max(rowLo, 0) >> shift;
    const int hi = std::min((rowHi - 1) >> shift, l.height - 1);
    if (rowHi <= 0 || lo > hi) continue;
    for (int band = lo / kBandRows; band <= hi / kBandRows; ++band)
      if (band >= 0 && band < static_cast<int>(l.bandReady.size())) l.bandReady[static_cast<std::size_t>(band)] = 0;
  }
}

void DisplayPyramid::EnsureRows(int level, int rowLo, int rowHi) {
  RgbLevel& l = m_levels[static_cast<std::size_t>(level - 1)];
  rowLo = std::max(rowLo, 0);
  rowHi = std::min(rowHi, l.height);
  if (rowLo >= rowHi) return;
  for (int band = rowLo / kBandRows; band <= (rowHi - 1) / kBandRows; ++band) {
    if (l.bandReady[static_cast<std::size_t>(band)]) continue;
    const int y0 = band * kBandRows;
    const int y1 = std::min(y0 + kBandRows, l.height);
    // The rows below come from the level before, which may need them made first.
    if (level > 1) EnsureRows(level - 1, 2 * y0, 2 * y1);
    const RgbRows src = level == 1 ? m_base : m_levels[static_cast<std::size_t>(level - 2)].Rows();
    HalveRows(src, l, y0, y1);
    l.bandReady[static_cast<std::size_t>(band)] = 1;
  }
}

}  // namespace view
