// Display resampling: copy, bicubic enlargement, area-average reduction of a picture part.
#include "view/display_resample.h"

#include "view/display_pyramid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace view {

namespace {

using kit::KitRect;

KitRect Intersect(const KitRect& a, const KitRect& b) {
  KitRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return KitRect{};
  return r;
}

bool IsEmpty(const KitRect& r) { return r.right <= r.left || r.bottom <= r.top; }

const std::uint8_t* SourceRow(const RgbRows& src, int y) {
  return src.bits + static_cast<std::ptrdiff_t>(y) * src.stride;
}

std::uint8_t* TargetRow(const RgbTarget& dst, int y) { return dst.bits + static_cast<std::ptrdiff_t>(y) * dst.stride; }

// Keys cubic convolution with a = -1 for the fractional offset d of the sample position.
void CubicWeights(double d, float* w) {
  w[0] = static_cast<float>(-d * (1.0 - d) * (1.0 - d));
  w[1] = static_cast<float>(1.0 - 2.0 * d * d + d * d * d);
  w[2] = static_cast<float>(d * (1.0 + d - d * d));
  w[3] = static_cast<float>(-d * d * (1.0 - d));
}

// A ThreadSanitizer build keeps the baseline only: the clones' chooser runs while the program
// is being loaded, before the sanitizer's runtime is up, and ends every program at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define KORVALIS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVALIS_CLONES
#endif

// The vertical bicubic pass over one output row: four weighted rows of horizontally
// interpolated samples, rounded and clamped to bytes. Built twice, for AVX2 and for the
// baseline, and chosen at load time: the wider lanes take about a third off a 4x
// enlargement of a full window (view_bench).
KORVALIS_CLONES void CombineRows(const float* r0, const float* r1, const float* r2, const float* r3, float w0, float w1,
                                 float w2, float w3, std::uint8_t* out, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const float v = w0 * r0[k] + w1 * r1[k] + w2 * r2[k] + w3 * r3[k] + 0.5f;
    out[k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
  }
}

}  // namespace

void BuildAreaTaps(double start, double step, int limitLo, int limitHi, int lo, int hi, std::vector<AxisTaps>& taps,
                   std::vector<std::uint16_t>& weights) {
  taps.clear();
  weights.clear();
  std::vector<int> w;
  for (int i = lo; i < hi; ++i) {
    const double a = std::max(start + i * step, static_cast<double>(limitLo));
    const double b = std::min(start + (i + 1) * step, static_cast<double>(limitHi));
    const int j0 = std::clamp(static_cast<int>(std::floor(a)), limitLo, limitHi - 1);
    const int j1 = std::clamp(static_cast<int>(std::ceil(b)), j0 + 1, limitHi);
    const double length = b - a;
    // Each source sample weighs the share of the span it covers, in 1/256.
    w.clear();
    int sum = 0;
    int largest = 0;
    for (int j = j0; j < j1; ++j) {
      const double cover = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
      const int v = length > 0.0 ? static_cast<int>(std::lround(std::max(cover, 0.0) / length * 256.0)) : 0;
      w.push_back(v);
      sum += v;
      if (v > w[static_cast<std::size_t>(largest)]) largest = static_cast<int>(w.size()) - 1;
    }
    // Rounding may miss 256 by a little: the largest share takes the difference, so a
    // flat area keeps its exact level.
    w[static_cast<std::size_t>(largest)] += 256 - sum;
    std::size_t first = 0;
    std::size_t last = w.size();
    while (first + 1 < last && w[first] == 0) ++first;
    while (last > first + 1 && w[last - 1] == 0) --last;
    AxisTaps t;
    t.first = j0 + static_cast<int>(first);
    t.count = static_cast<int>(last - first);
    t.weightAt = static_cast<int>(weights.size());
    for (std::size_t k = first; k < last; ++k) weights.push_back(static_cast<std::uint16_t>(w[k]));
    taps.push_back(t);
  }
}

void BuildCubicTaps(int srcCount, int dstCount, int lo, int hi, std::vector<int>& index, std::vector<float>& weights) {
  index.resize(static_cast<std::size_t>(hi - lo) * 4);
  weights.resize(static_cast<std::size_t>(hi - lo) * 4);
  const double ratio = static_cast<double>(srcCount) / dstCount;
  for (int i = lo; i < hi; ++i) {
    const double x = i * ratio;
    const double base = std::floor(x);
    const std::size_t at = static_cast<std::size_t>(i - lo) * 4;
    CubicWeights(x - base, &weights[at]);
    for (int t = 0; t < 4; ++t)
      index[at + static_cast<std::size_t>(t)] = std::clamp(static_cast<int>(base) - 1 + t, 0, srcCount - 1);
  }
}

void DisplayResampler::Resample(const RgbRows& src, KitRect from, const RgbTarget& dst, KitRect to) {
  if (!src.bits || !dst.bits) return;
  from = Intersect(from, KitRect{0, 0, src.width, src.height});
  const KitRect clip = Intersect(to, KitRect{0, 0, dst.width, dst.height});
  if (IsEmpty(from) || IsEmpty(to) || IsEmpty(clip)) return;
  const int sw = from.right - from.left;
  const int sh = from.bottom - from.top;
  const int dw = to.right - to.left;
  const int dh = to.bottom - to.top;
  if (dw == sw && dh == sh)
    Copy(src, from, dst, to, clip);
  else if (dw > sw || dh > sh)
    Enlarge(src, from, dst, to, clip);
  else
    Shrink(src, from.left, from.top, static_cast<double>(sw) / dw, static_cast<double>(sh) / dh, from, dst, to, clip);
}

void DisplayResampler::Resample(const RgbRows& src, KitRect from, const RgbTarget& dst, KitRect to,
                                DisplayPyramid& pyramid, const void* key, unsigned version) {
  if (!src.bits || !dst.bits) return;
  from = Intersect(from, KitRect{0, 0, src.width, src.height});
  const KitRect clip = Intersect(to, KitRect{0, 0, dst.width, dst.height});
  if (IsEmpty(from) || IsEmpty(to) || IsEmpty(clip)) return;
  const double fx = static_cast<double>(from.right - from.left) / (to.right - to.left);
  const double fy = static_cast<double>(from.bottom - from.top) / (to.bottom - to.top);
  // Level L halves L times; it is used while the rest of the reduction stays at least 1.
  int level = 0;
  while (level < DisplayPyramid::kMaxLevel && fx >= 2.0 * (1 << level) && fy >= 2.0 * (1 << level)) ++level;
  if (level == 0) {
    Resample(src, from, dst, to);
    return;
  }
  const double scale = 1 << level;
  // The part's bounds in level pixels, rounded outward, so the edge pixels of the part
  // still weigh in where they share a block with their neighbours outside it.
  const KitRect bounds{static_cast<int>(std::floor(from.left / scale)), static_cast<int>(std::floor(from.top / scale)),
                       static_cast<int>(std::ceil(from.right / scale)),
                       static_cast<int>(std::ceil(from.bottom / scale))};
  const RgbLevel& rows = pyramid.GetLevel(src, key, version, level, bounds.top, bounds.bottom);
  ShrinkFrom(rows.Rows(), from.left / scale, from.top / scale, fx / scale, fy / scale, bounds, dst, to);
}

void DisplayResampler::ShrinkFrom(const RgbRows& src, double x0, double y0, double fx, double fy, KitRect bounds,
                                  const RgbTarget& dst, KitRect to) {
  if (!src.bits || !dst.bits) return;
  bounds = Intersect(bounds, KitRect{0, 0, src.width, src.height});
  const KitRect clip = Intersect(to, KitRect{0, 0, dst.width, dst.height});
  if (IsEmpty(bounds) || IsEmpty(to) || IsEmpty(clip) || !(fx > 0.0) || !(fy > 0.0)) return;
  Shrink(src, x0, y0, fx, fy, bounds, dst, to, clip);
}

void DisplayResampler::Copy(const RgbRows& src, KitRect from, const RgbTarget& dst, KitRect to, KitRect clip) {
  const std::size_t bytes = static_cast<std::size_t>(clip.right - clip.left) * 3;
  const int sx = from.left + (clip.left - to.left);
  for (int y = clip.top; y < clip.bottom; ++y) {
    const std::uint8_t* s = SourceRow(src, from.top + (y - to.top)) + static_cast<std::ptrdiff_t>(sx) * 3;
    std::memcpy(TargetRow(dst, y) + static_cast<std::ptrdiff_t>(clip.left) * 3, s, bytes);
  }
}

void DisplayResampler::Shrink(const RgbRows& src, double x0, double y0, double fx, double fy, KitRect bounds,
                              const RgbTarget& dst, KitRect to, KitRect clip) {
  const int xLo = clip.left - to.left, xHi = clip.right - to.left;
  const int yLo = clip.top - to.top, yHi = clip.bottom - to.top;
  // Taps hold absolute source columns and rows.
  BuildAreaTaps(x0, fx, bounds.left, bounds.right, xLo, xHi, m_xTaps, m_xWeights);
  BuildAreaTaps(y0, fy, bounds.top, bounds.bottom, yLo, yHi, m_yTaps, m_yWeights);

  // Only the source columns the shown outputs cover are averaged down the rows.
  const int colLo = m_xTaps.front().first;
  const int colHi = m_xTaps.back().first + m_xTaps.back().count;
  const std::size_t n = static_cast<std::size_t>(colHi - colLo) * 3;
  m_rowSum.resize(n);
  // Two spare pixels, kept zero, for the padded taps below.
  m_rowAvg.assign(n + 6, 0);

  // A reduction by less than two across (the usual fit of a page to the window) covers at
  // most three columns per output pixel: padded with zero weights to exactly three, the
  // pass across runs without an inner loop and gives the same sums.
  bool threeTaps = true;
  for (const AxisTaps& t : m_xTaps) threeTaps = threeTaps && t.count <= 3;
  m_xThree.clear();
  if (threeTaps) {
    for (const AxisTaps& t : m_xTaps) {
      ThreeTaps three{(t.first - colLo) * 3, {0, 0, 0}};
      for (int k = 0; k < t.count; ++k) three.w[k] = m_xWeights[static_cast<std::size_t>(t.weightAt + k)];
      m_xThree.push_back(three);
    }
  }
  std::uint16_t* sum = m_rowSum.data();
  std::uint8_t* avg = m_rowAvg.data();

  for (int oy = yLo; oy < yHi; ++oy) {
    // Down the rows first: the weighted sum of up to a few whole source rows, in 16 bits
    // (the weights sum to 256, so 255 * 256 is the largest sum and nothing overflows).
    const AxisTaps& ty = m_yTaps[static_cast<std::size_t>(oy - yLo)];
    if (ty.count <= 3) {
      // The usual fit of a page to the window takes two or three rows: one pass, the same
      // sums (a missing third row weighs zero), and 255 * 256 + 128 still fits 16 bits.
      const std::uint16_t* w = &m_yWeights[static_cast<std::size_t>(ty.weightAt)];
      const std::uint16_t w0 = w[0];
      const std::uint16_t w1 = ty.count > 1 ? w[1] : 0;
      const std::uint16_t w2 = ty.count > 2 ? w[2] : 0;
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(colLo) * 3;
      const std::uint8_t* s0 = SourceRow(src, ty.first) + at;
      const std::uint8_t* s1 = ty.count > 1 ? SourceRow(src, ty.first + 1) + at : s0;
      const std::uint8_t* s2 = ty.count > 2 ? SourceRow(src, ty.first + 2) + at : s0;
      for (std::size_t k = 0; k < n; ++k)
        avg[k] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(w0 * s0[k] + w1 * s1[k] + w2 * s2[k] + 128) >> 8);
    } else {
      for (int t = 0; t < ty.count; ++t) {
        const std::uint16_t wt = m_yWeights[static_cast<std::size_t>(ty.weightAt + t)];
        const std::uint8_t* s = SourceRow(src, ty.first + t) + static_cast<std::ptrdiff_t>(colLo) * 3;
        if (t == 0) {
          for (std::size_t k = 0; k < n; ++k) sum[k] = static_cast<std::uint16_t>(wt * s[k]);
        } else {
          for (std::size_t k = 0; k < n; ++k) sum[k] = static_cast<std::uint16_t>(sum[k] + wt * s[k]);
        }
      }
      for (std::size_t k = 0; k < n; ++k) avg[k] = static_cast<std::uint8_t>((sum[k] + 128) >> 8);
    }

    // Then across: each output pixel from its few averaged columns.
    std::uint8_t* out = TargetRow(dst, to.top + oy) + static_cast<std::ptrdiff_t>(clip.left) * 3;
    if (threeTaps) {
      for (const ThreeTaps& t : m_xThree) {
        const std::uint8_t* p = avg + t.at;
        const unsigned w0 = t.w[0], w1 = t.w[1], w2 = t.w[2];
        out[0] = static_cast<std::uint8_t>((w0 * p[0] + w1 * p[3] + w2 * p[6] + 128) >> 8);
        out[1] = static_cast<std::uint8_t>((w0 * p[1] + w1 * p[4] + w2 * p[7] + 128) >> 8);
        out[2] = static_cast<std::uint8_t>((w0 * p[2] + w1 * p[5] + w2 * p[8] + 128) >> 8);
        out += 3;
      }
      continue;
    }
    for (int ox = xLo; ox < xHi; ++ox) {
      const AxisTaps& tx = m_xTaps[static_cast<std::size_t>(ox - xLo)];
      const std::uint16_t* w = &m_xWeights[static_cast<std::size_t>(tx.weightAt)];
      const std::uint8_t* p = avg + static_cast<std::ptrdiff_t>(tx.first - colLo) * 3;
      unsigned r = 0, g = 0, b = 0;
      for (int t = 0; t < tx.count; ++t, p += 3) {
        r += w[t] * p[0];
        g += w[t] * p[1];
        b += w[t] * p[2];
      }
      out[0] = static_cast<std::uint8_t>((r + 128) >> 8);
      out[1] = static_cast<std::uint8_t>((g + 128) >> 8);
      out[2] = static_cast<std::uint8_t>((b + 128) >> 8);
      out += 3;
    }
  }
}

void DisplayResampler::Enlarge(const RgbRows& src, KitRect from, const RgbTarget& dst, KitRect to, KitRect clip) {
  const int sw = from.right - from.left;
  const int sh = from.bottom - from.top;
  const int xLo = clip.left - to.left, xHi = clip.right - to.left;
  const int yLo = clip.top - to.top, yHi = clip.bottom - to.top;
  BuildCubicTaps(sw, to.right - to.left, xLo, xHi, m_xIndex, m_xCubic);
  BuildCubicTaps(sh, to.bottom - to.top, yLo, yHi, m_yIndex, m_yCubic);

  // Four rows of horizontally interpolated samples, slot = source row mod 4: the four
  // rows one output row needs are consecutive, so they never share a slot.
  const std::size_t n = static_cast<std::size_t>(xHi - xLo) * 3;
  m_rowCache.resize(n * 4);
  for (int& r : m_cachedRow) r = -1;

  auto horizontal = [&](int row, float* outRow) {
    const std::uint8_t* s = SourceRow(src, from.top + row) + static_cast<std::ptrdiff_t>(from.left) * 3;
    const int* idx = m_xIndex.data();
    const float* w = m_xCubic.data();
    for (std::size_t i = 0; i < n; i += 3, idx += 4, w += 4) {
      const std::uint8_t* p0 = s + idx[0] * 3;
      const std::uint8_t* p1 = s + idx[1] * 3;
      const std::uint8_t* p2 = s + idx[2] * 3;
      const std::uint8_t* p3 = s + idx[3] * 3;
      for (int c = 0; c < 3; ++c)
        outRow[i + static_cast<std::size_t>(c)] = w[0] * p0[c] + w[1] * p1[c] + w[2] * p2[c] + w[3] * p3[c];
    }
  };

  for (int oy = yLo; oy < yHi; ++oy) {
    const std::size_t at = static_cast<std::size_t>(oy - yLo) * 4;
    const float* rows[4];
    for (int t = 0; t < 4; ++t) {
      const int r = m_yIndex[at + static_cast<std::size_t>(t)];
      float* slot = &m_rowCache[static_cast<std::size_t>(r & 3) * n];
      if (m_cachedRow[r & 3] != r) {
        horizontal(r, slot);
        m_cachedRow[r & 3] = r;
      }
      rows[t] = slot;
    }
    const float w0 = m_yCubic[at], w1 = m_yCubic[at + 1], w2 = m_yCubic[at + 2], w3 = m_yCubic[at + 3];
    std::uint8_t* out = TargetRow(dst, to.top + oy) + static_cast<std::ptrdiff_t>(clip.left) * 3;
    const float* r0 = rows[0];
    const float* r1 = rows[1];
    const float* r2 = rows[2];
    const float* r3 = rows[3];
    CombineRows(r0, r1, r2, r3, w0, w1, w2, w3, out, n);
  }
}

}  // namespace view
