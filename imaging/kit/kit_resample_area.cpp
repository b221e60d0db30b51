// Area averaging: the smooth shrink used for every view repaint and preview.
#include <cstring>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_halve.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_resample_internal.h"
#include "imaging/kit/kit_resample_simd.h"

namespace kit {
namespace detail {

bool ValidateResample(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                      const std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes,
                      int bits) {
  if (!src || !dst || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
    return Fail(kErrNoPixels, "no pixels or an empty size");
  if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(kErrUnsupported, "unsupported pixel size");
  const KitLimits limits = GetKitLimits();
  if (srcWidth > limits.maxSide || srcHeight > limits.maxSide || dstWidth > limits.maxSide ||
      dstHeight > limits.maxSide)
    return Fail(kErrTooLarge, "picture side beyond the limit");
  auto rowNeeds = [bits](std::uint64_t w) { return bits == 1 ? (w + 7) / 8 : w * static_cast<unsigned>(bits / 8); };
  if (srcRowBytes < rowNeeds(srcWidth) || dstRowBytes < rowNeeds(dstWidth))
    return Fail(kErrBadArgument, "row length shorter than the width");
  return true;
}

bool AreaAverager::Init(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight,
                        int channels) {
  m_sw = srcWidth;
  m_sh = srcHeight;
  m_dw = dstWidth;
  m_dh = dstHeight;
  m_channels = channels;
  // Horizontal sums are at most sw * 255 and must fit 32 bits.
  if (srcWidth > (1u << 24)) return Fail(kErrTooLarge, "picture too wide to average");
  if (!m_start.Allocate(m_dw) || !m_count.Allocate(m_dw) || !m_offset.Allocate(m_dw)) return false;
  std::uint64_t totalTaps = 0;
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * m_sw, hi = lo + m_sw;
    const unsigned s0 = static_cast<unsigned>(lo / m_dw), s1 = static_cast<unsigned>((hi - 1) / m_dw);
    m_start[x] = s0;
    m_count[x] = s1 - s0 + 1;
    m_offset[x] = static_cast<std::uint32_t>(totalTaps);
    totalTaps += m_count[x];
  }
  if (totalTaps > 0xFFFFFFFFull) return Fail(kErrTooLarge, "too many averaging taps");
  if (!m_weights.Allocate(totalTaps)) return false;
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * m_sw, hi = lo + m_sw;
    for (std::uint32_t i = 0; i < m_count[x]; ++i) {
      const std::uint64_t a = static_cast<std::uint64_t>(m_start[x] + i) * m_dw, b = a + m_dw;
      m_weights[m_offset[x] + i] = static_cast<std::uint32_t>((b < hi ? b : hi) - (a > lo ? a : lo));
    }
  }
  const std::uint64_t n = static_cast<std::uint64_t>(m_dw) * m_channels;
  return m_rowSums.Allocate(n) && m_acc.Allocate(n) && m_out.Allocate(n);
}

void AreaAverager::FilterRow(const std::uint8_t* row) {
  const int ch = m_channels;
  std::uint32_t* sums = m_rowSums.Get();
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(m_start[x]) * ch;
    const std::uint32_t* w = m_weights.Get() + m_offset[x];
    const std::uint32_t count = m_count[x];
    std::uint32_t* out = sums + static_cast<std::size_t>(x) * ch;
    if (ch == 3) {
      std::uint32_t r = 0, g = 0, b = 0;
      for (std::uint32_t i = 0; i < count; ++i, p += 3) {
        r += w[i] * p[0];
        g += w[i] * p[1];
        b += w[i] * p[2];
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
    } else {
      for (int c = 0; c < ch; ++c) {
        std::uint32_t s = 0;
        for (std::uint32_t i = 0; i < count; ++i) s += w[i] * p[static_cast<std::size_t>(i) * ch + c];
        out[c] = s;
      }
    }
  }
}

}  // namespace detail

void HalveRgbRow(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint8_t* out) {
  const std::size_t done = VectorKernelsOn() ? simd::HalveRgb(a, b, n, out) : 0;
  for (std::size_t i = done; i < n; ++i) {
    const std::uint8_t* p = a + 6 * i;
    const std::uint8_t* q = b + 6 * i;
    for (int c = 0; c < 3; ++c) out[3 * i + c] = static_cast<std::uint8_t>((p[c] + p[c + 3] + q[c] + q[c + 3] + 2) >> 2);
  }
}

namespace {

// The vector form of the exact average for RGB: each output row first sums its source rows
// with their vertical weights (one contiguous pass), then each output pixel weighs the
// columns it covers. The integer the portable form accumulates is the same, only summed in
// another order, and it is rounded the same way. The sums are doubles holding whole numbers
// below 2^53 (checked by the caller), so none of that arithmetic rounds.
class VectorAreaShrink {
public:
  [[nodiscard]] bool Init(unsigned sw, unsigned sh, unsigned dw, unsigned dh);
  void Run(const std::uint8_t* src, std::size_t srcRowBytes, std::uint8_t* dst, std::size_t dstRowBytes);

private:
  unsigned m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  unsigned m_taps = 0;               // columns every output pixel weighs (the widest cover)
  Scratch<std::uint32_t> m_first;    // first of them; weights past the cover are 0
  Scratch<double> m_weights;         // m_taps per output pixel, in 1/dw pixels
  Scratch<double> m_sums;            // one output row's columns, weighted over its rows
  Scratch<const std::uint8_t*> m_rows;
  Scratch<std::uint32_t> m_rowWeights;
  Scratch<std::uint8_t> m_out;
};

bool VectorAreaShrink::Init(unsigned sw, unsigned sh, unsigned dw, unsigned dh) {
  m_sw = sw;
  m_sh = sh;
  m_dw = dw;
  m_dh = dh;
  auto cover = [](std::uint64_t i, std::uint64_t from, std::uint64_t to, unsigned* s0, unsigned* s1) {
    const std::uint64_t lo = i * from, hi = lo + from;
    *s0 = static_cast<unsigned>(lo / to);
    *s1 = static_cast<unsigned>((hi - 1) / to);
  };
  unsigned s0 = 0, s1 = 0;
  for (unsigned x = 0; x < dw; ++x) {
    cover(x, sw, dw, &s0, &s1);
    if (s1 - s0 + 1 > m_taps) m_taps = s1 - s0 + 1;
  }
  unsigned rowsMax = 0;
  for (unsigned y = 0; y < dh; ++y) {
    cover(y, sh, dh, &s0, &s1);
    if (s1 - s0 + 1 > rowsMax) rowsMax = s1 - s0 + 1;
  }
  const std::uint64_t n = 3ull * sw;
  if (!m_first.Allocate(dw) || !m_weights.Allocate(static_cast<std::uint64_t>(dw) * m_taps) ||
      !m_sums.Allocate(n + 4) || !m_rows.Allocate(rowsMax) || !m_rowWeights.Allocate(rowsMax) ||
      !m_out.Allocate(3ull * dw + 1))
    return false;
  for (unsigned x = 0; x < dw; ++x) {
    cover(x, sw, dw, &s0, &s1);
    // Every pixel reads m_taps columns; near the right edge they start further left, the
    // columns before the cover getting weight 0.
    const unsigned first = s0 + m_taps <= sw ? s0 : sw - m_taps;
    m_first[x] = first;
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * sw, hi = lo + sw;
    for (unsigned t = 0; t < m_taps; ++t) {
      const std::uint64_t a = static_cast<std::uint64_t>(first + t) * dw, b = a + dw;
      const std::uint64_t from = a > lo ? a : lo, to = b < hi ? b : hi;
      m_weights[static_cast<std::size_t>(x) * m_taps + t] = to > from ? static_cast<double>(to - from) : 0.0;
    }
  }
  return true;
}

void VectorAreaShrink::Run(const std::uint8_t* src, std::size_t srcRowBytes, std::uint8_t* dst,
                           std::size_t dstRowBytes) {
  const double total = static_cast<double>(m_sw) * static_cast<double>(m_sh);
  const std::size_t outBytes = 3ull * m_dw;
  for (unsigned oy = 0; oy < m_dh; ++oy) {
    const std::uint64_t lo = static_cast<std::uint64_t>(oy) * m_sh, hi = lo + m_sh;
    const unsigned s0 = static_cast<unsigned>(lo / m_dh), s1 = static_cast<unsigned>((hi - 1) / m_dh);
    int count = 0;
    for (unsigned s = s0; s <= s1; ++s, ++count) {
      const std::uint64_t a = static_cast<std::uint64_t>(s) * m_dh, b = a + m_dh;
      m_rows[count] = src + s * srcRowBytes;
      m_rowWeights[count] = static_cast<std::uint32_t>((b < hi ? b : hi) - (a > lo ? a : lo));
    }
    simd::AreaColumnSums(m_rows.Get(), m_rowWeights.Get(), count, 3ull * m_sw, m_sums.Get());
    simd::AreaPixels(m_sums.Get(), m_first.Get(), m_weights.Get(), m_taps, m_dw, total, m_out.Get());
    std::memcpy(dst + oy * dstRowBytes, m_out.Get(), outBytes);
  }
}

// The vector form's sums must stay exact: a weighted column below 2^31, and every quantity
// of the rounding (up to 511 * sw * sh) below 2^53.
bool VectorAreaFits(unsigned sw, unsigned sh) {
  return static_cast<std::uint64_t>(sh) * 255 < (1ull << 31) &&
         static_cast<double>(sw) * static_cast<double>(sh) * 511.0 < 9007199254740992.0;
}

}  // namespace

bool ShrinkAreaAverage(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                       std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes,
                       int bytesPerPixel, int weighting) {
  ClearKitError();
  if (!detail::ValidateResample(src, srcWidth, srcHeight, srcRowBytes, dst, dstWidth, dstHeight, dstRowBytes,
                                bytesPerPixel * 8))
    return false;
  if (weighting != 1) return Fail(kErrUnsupported, "only fractional weighting is offered");
  if (bytesPerPixel == 3 && srcWidth == 2ull * dstWidth && srcHeight == 2ull * dstHeight) {
    // An exact half: every output pixel is a whole 2 x 2 block, average (sum + 2) / 4.
    for (unsigned y = 0; y < dstHeight; ++y) {
      const std::uint8_t* a = src + 2ull * y * srcRowBytes;
      HalveRgbRow(a, a + srcRowBytes, dstWidth, dst + y * dstRowBytes);
    }
    return true;
  }
  if (bytesPerPixel == 3 && VectorKernelsOn() && VectorAreaFits(srcWidth, srcHeight)) {
    VectorAreaShrink shrink;
    if (!shrink.Init(srcWidth, srcHeight, dstWidth, dstHeight)) return false;
    shrink.Run(src, srcRowBytes, dst, dstRowBytes);
    return true;
  }
  detail::AreaAverager averager;
  if (!averager.Init(srcWidth, srcHeight, dstWidth, dstHeight, bytesPerPixel)) return false;
  const std::size_t outBytes = static_cast<std::size_t>(dstWidth) * bytesPerPixel;
  return averager.Run([&](unsigned s) { return src + s * srcRowBytes; },
                      [&](unsigned y, const std::uint8_t* row) {
                        std::uint8_t* d = dst + y * dstRowBytes;
                        for (std::size_t k = 0; k < outBytes; ++k) d[k] = row[k];
                      });
}

}  // namespace kit
