// Halved copies of the picture the view shows, for showing a large picture small: level 1
// is half the size each way, level 2 a quarter, and so on, each pixel the average of a
// 2 x 2 block of the level before (a last odd row or column averages with itself).
// Levels are made band by band as paints need their rows and kept while the picture
// stays the same, so a paint after a change reads only the part it shows, and scrolling
// afterwards reads the small copy.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "view/display_resample.h"

namespace view {

struct RgbLevel {
  int width = 0;
  int height = 0;
  // Not cleared when made: a band is read only once it is made.
  kit::PixelBlock bits;
  std::vector<std::uint8_t> bandReady;  // one flag per band of kBandRows rows
  RgbRows Rows() const { return {bits.data(), static_cast<std::ptrdiff_t>(width) * 3, width, height}; }
};

// Rows [rowLo, rowHi) of the half-size copy of `src` into `out`, which already has the
// half size ((w + 1) / 2 by (h + 1) / 2).
void HalveRows(const RgbRows& src, RgbLevel& out, int rowLo, int rowHi);
// The whole half-size copy.
void HalveRgb(const RgbRows& src, RgbLevel& out);

class DisplayPyramid {
public:
  static constexpr int kMaxLevel = 8;
  static constexpr int kBandRows = 32;

  // Level `level` (1..kMaxLevel) of `base` with at least its rows [rowLo, rowHi) made.
  // `key` and `version` name the picture: a new key, version, size or pixel buffer makes
  // every level stale (their memory is kept for the next picture of the same size).
  const RgbLevel& GetLevel(const RgbRows& base, const void* key, unsigned version, int level, int rowLo, int rowHi);
  const RgbLevel& GetLevel(const RgbRows& base, const void* key, unsigned version, int level) {
    return GetLevel(base, key, version, level, 0, 1 << 30);
  }

  void Clear();
  // The picture changed in its rows [rowLo, rowHi) only: the bands made from them go stale
  // in every level, the rest stay (a colouring click changes one piece, not the picture).
  void InvalidateRows(int rowLo, int rowHi);
  // Levels with at least one band made.
  int GetLevelCount() const;
  // Bands made in one level, for tests.
  int GetReadyBands(int level) const;

private:
  void EnsureRows(int level, int rowLo, int rowHi);

  const void* m_key = nullptr;
  unsigned m_version = 0;
  RgbRows m_base;
  std::vector<RgbLevel> m_levels;  // m_levels[0] is level 1
};

}  // namespace view
