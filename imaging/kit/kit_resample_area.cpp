// Area averaging: the smooth shrink used for every view repaint and preview.
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_resample_internal.h"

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

bool ShrinkAreaAverage(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                       std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes,
                       int bytesPerPixel, int weighting) {
  ClearKitError();
  if (!detail::ValidateResample(src, srcWidth, srcHeight, srcRowBytes, dst, dstWidth, dstHeight, dstRowBytes,
                                bytesPerPixel * 8))
    return false;
  if (weighting != 1) return Fail(kErrUnsupported, "only fractional weighting is offered");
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
