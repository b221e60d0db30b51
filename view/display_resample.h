// Resampling of one part of a 24-bit picture straight into a part of another buffer, the
// way the view shows a picture at a zoom: a plain copy at equal sizes, bicubic
// interpolation when the part grows in either direction, an average over the covered
// area when it shrinks. Only the part asked for is read, so the cost of a paint follows
// the window's size, not the picture's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/kit/kit_types.h"

namespace view {

// Rows of 24-bit pixels (red, green, blue), `stride` bytes apart.
struct RgbRows {
  const std::uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

struct RgbTarget {
  std::uint8_t* bits = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
};

// One output pixel's source taps along an axis: `count` weights from `first` on.
struct AxisTaps {
  int first = 0;
  int count = 0;
  int weightAt = 0;  // index of the first weight in the axis' weight list
};

class DisplayPyramid;

class DisplayResampler {
public:
  // Resamples the picture part `from` (clipped to the picture) into the target part `to`;
  // output pixels outside the target buffer are skipped, so `to` may reach past it.
  // Nothing is drawn when either part is empty. Working memory is kept between calls.
  void Resample(const RgbRows& src, kit::KitRect from, const RgbTarget& dst, kit::KitRect to);

  // The same, but a reduction by 2 or more reads a cached half, quarter, ... size copy of
  // the picture (`pyramid`, kept for the picture named by key and version) instead of the
  // picture itself: scrolling a large picture shown small then reads a few megabytes per
  // paint instead of the whole picture.
  void Resample(const RgbRows& src, kit::KitRect from, const RgbTarget& dst, kit::KitRect to, DisplayPyramid& pyramid,
                const void* key, unsigned version);

  // Area average where output pixel i of `to` covers the source span [x0 + i fx, x0 + (i+1) fx)
  // across and likewise down, reading only inside `bounds`. For fx, fy >= 1.
  void ShrinkFrom(const RgbRows& src, double x0, double y0, double fx, double fy, kit::KitRect bounds,
                  const RgbTarget& dst, kit::KitRect to);

private:
  void Copy(const RgbRows& src, kit::KitRect from, const RgbTarget& dst, kit::KitRect to, kit::KitRect clip);
  void Shrink(const RgbRows& src, double x0, double y0, double fx, double fy, kit::KitRect bounds, const RgbTarget& dst,
              kit::KitRect to, kit::KitRect clip);
  void Enlarge(const RgbRows& src, kit::KitRect from, const RgbTarget& dst, kit::KitRect to, kit::KitRect clip);

  // Area-average taps, weights in 1/256 summing to 256.
  std::vector<AxisTaps> m_xTaps, m_yTaps;
  std::vector<std::uint16_t> m_xWeights, m_yWeights;
  struct ThreeTaps {
    int at;  // byte offset of the first column in the averaged row
    std::uint16_t w[3];
  };
  std::vector<ThreeTaps> m_xThree;
  std::vector<std::uint16_t> m_rowSum;
  std::vector<std::uint8_t> m_rowAvg;
  // Bicubic taps (always four, edge-repeated indices) and the cached horizontal passes.
  std::vector<int> m_xIndex, m_yIndex;
  std::vector<float> m_xCubic, m_yCubic;
  std::vector<float> m_rowCache;
  int m_cachedRow[4] = {-1, -1, -1, -1};
};

// Area-average taps: output sample i covers the source span [start + i step, start + (i+1)
// step), cut to the samples [limitLo, limitHi); outputs [lo, hi) only. Weights in 1/256
// of the covered length, summing to 256. Exposed for tests.
void BuildAreaTaps(double start, double step, int limitLo, int limitHi, int lo, int hi, std::vector<AxisTaps>& taps,
                   std::vector<std::uint16_t>& weights);

// Bicubic (a = -1) taps: output i samples the source at i * srcCount / dstCount, four
// taps from the pixel before, edge pixels repeated. Exposed for tests.
void BuildCubicTaps(int srcCount, int dstCount, int lo, int hi, std::vector<int>& index, std::vector<float>& weights);

}  // namespace view
