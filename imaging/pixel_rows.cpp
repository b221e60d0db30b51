#include "imaging/pixel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/pixel_rows_simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A ThreadSanitizer build keeps the baseline only: the clones' chooser runs while the program
// is being loaded, before the sanitizer's runtime is up, and ends every program at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
#define KORVALIS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVALIS_CLONES
#endif

namespace imaging {

KORVALIS_CLONES void SumAtLeast(const std::uint8_t* rgb, std::size_t w, unsigned limit, std::uint8_t* out) {
  // Sums fit 16 bits; saying so lets the vectoriser use 16-bit lanes (about 15 % faster).
  const std::uint16_t lim = static_cast<std::uint16_t>(limit > 0xffff ? 0xffff : limit);
  for (std::size_t x = 0; x < w; ++x) {
    const auto s =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(rgb[3 * x]) + static_cast<std::uint16_t>(rgb[3 * x + 1]) +
                                   static_cast<std::uint16_t>(rgb[3 * x + 2]));
    out[x] = s >= lim ? 1 : 0;
  }
}

namespace {

std::atomic<Kernels> g_kernels{Kernels::Widest};

bool Vector() { return g_kernels.load(std::memory_order_relaxed) != Kernels::Portable && simd::Avx2Available(); }
bool Wide() { return g_kernels.load(std::memory_order_relaxed) == Kernels::Widest; }

KORVALIS_CLONES void ThresholdPixelsLoop(std::uint8_t* rgb, std::size_t pixels, unsigned limit) {
  for (std::size_t k = 0; k < pixels; ++k) {
    std::uint8_t* p = rgb + 3 * k;
    const std::uint8_t v = static_cast<unsigned>(p[0]) + p[1] + p[2] >= limit ? 255 : 0;
    p[0] = v;
    p[1] = v;
    p[2] = v;
  }
}

}  // namespace

void UseKernels(Kernels set) { g_kernels.store(set, std::memory_order_relaxed); }

void ThresholdPixels(std::uint8_t* rgb, std::size_t pixels, unsigned limit) {
  const std::size_t done = Vector() ? simd::ThresholdPixels(rgb, pixels, limit) : 0;
  ThresholdPixelsLoop(rgb + 3 * done, pixels - done, limit);
}

KORVALIS_CLONES void ExpandGrey(const std::uint8_t* v, std::size_t w, std::uint8_t* rgb) {
  for (std::size_t x = 0; x < w; ++x) {
    rgb[3 * x] = v[x];
    rgb[3 * x + 1] = v[x];
    rgb[3 * x + 2] = v[x];
  }
}

KORVALIS_CLONES void BlackFlags(const std::uint8_t* rgb, std::size_t w, std::uint8_t* out) {
  for (std::size_t x = 0; x < w; ++x) out[x] = (rgb[3 * x] | rgb[3 * x + 1] | rgb[3 * x + 2]) == 0 ? 1 : 0;
}

std::uint64_t PackZeroBytes(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t v = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= count; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)));
    v |= static_cast<std::uint64_t>(mask) << k;
  }
#endif
  for (; k < count; ++k)
    if (bytes[k] == 0) v |= std::uint64_t{1} << k;
  return v;
}

void UnpackBits(std::uint64_t v, std::size_t count, std::uint8_t ifSet, std::uint8_t ifClear, std::uint8_t* bytes) {
  // Eight cells at a time through a spread of each bit into its own byte.
  std::size_t k = 0;
  const std::uint64_t set = 0x0101010101010101ull * ifSet, clear = 0x0101010101010101ull * ifClear;
  for (; k + 8 <= count; k += 8) {
    const std::uint64_t byte = (v >> k) & 0xffu;
    // 0x8040201008040201 selects bit j into byte j; the add carries a set bit into the
    // byte's top bit, which then becomes 0xff per set cell.
    std::uint64_t spread = ((byte * 0x0101010101010101ull) & 0x8040201008040201ull) + 0x7f7f7f7f7f7f7f7full;
    spread &= 0x8080808080808080ull;
    const std::uint64_t ones = (spread >> 7) * 0xffu;
    const std::uint64_t out = (set & ones) | (clear & ~ones);
    std::memcpy(bytes + k, &out, 8);
  }
  for (; k < count; ++k) bytes[k] = ((v >> k) & 1u) ? ifSet : ifClear;
}

}  // namespace imaging

namespace imaging {

KORVALIS_CLONES void OrMask(const std::uint8_t* in, const std::uint8_t* mask, std::size_t w, std::uint8_t* out) {
  for (std::size_t x = 0; x < w; ++x) {
    out[3 * x] = static_cast<std::uint8_t>(in[3 * x] | mask[x]);
    out[3 * x + 1] = static_cast<std::uint8_t>(in[3 * x + 1] | mask[x]);
    out[3 * x + 2] = static_cast<std::uint8_t>(in[3 * x + 2] | mask[x]);
  }
}

}  // namespace imaging

namespace imaging {

std::uint64_t SumBelowBits(const std::uint8_t* rgb, std::size_t count, unsigned limit, std::uint8_t* scratch) {
  if (limit <= 765 && count == 64) {
    std::uint64_t all = ~std::uint64_t{0};
    for (int k = 0; k < 24; ++k) {
      std::uint64_t v;
      std::memcpy(&v, rgb + 8 * k, 8);
      all &= v;
    }
    if (all == ~std::uint64_t{0}) return 0;
  }
  SumAtLeast(rgb, count, limit, scratch);
  return PackZeroBytes(scratch, count);
}

}  // namespace imaging

namespace imaging {

namespace {
KORVALIS_CLONES void GreyLevelsLoop(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out) {
  for (std::size_t k = 0; k < pixels; ++k)
    out[k] = static_cast<std::uint8_t>((static_cast<unsigned>(rgb[3 * k]) + rgb[3 * k + 1] + rgb[3 * k + 2]) / 3);
}
}  // namespace

void GreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out) {
  const std::size_t done = Vector() ? simd::GreyLevels(rgb, pixels, out) : 0;
  GreyLevelsLoop(rgb + 3 * done, pixels - done, out + done);
}

void CountGreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint64_t levels[256]) {
  // Levels are counted two pixels at a time in a 256 x 256 table of pairs: half the
  // increments of a plain histogram, and neighbouring pixels of one level (the usual
  // paper) no longer queue on one counter.
  constexpr std::size_t kChunk = 4096;
  std::uint8_t grey[kChunk];
  std::unique_ptr<std::uint32_t[]> pairs(new (std::nothrow) std::uint32_t[65536]());
  if (!pairs) {
    // Without the table (256 KiB), one level at a time: slower, same counts.
    for (std::size_t k0 = 0; k0 < pixels; k0 += kChunk) {
      const std::size_t m = pixels - k0 < kChunk ? pixels - k0 : kChunk;
      GreyLevels(rgb + 3 * k0, m, grey);
      for (std::size_t i = 0; i < m; ++i) ++levels[grey[i]];
    }
    return;
  }
  auto fold = [&] {
    for (std::size_t second = 0; second < 256; ++second) {
      const std::uint32_t* row = pairs.get() + 256 * second;
      std::uint64_t total = 0;
      for (std::size_t first = 0; first < 256; ++first) {
        levels[first] += row[first];
        total += row[first];
      }
      levels[second] += total;
    }
    std::fill(pairs.get(), pairs.get() + 65536, 0u);
  };
  // Pieces small enough that no pair count can wrap (each grows by at most half the piece).
  constexpr std::size_t kPiece = std::size_t{1} << 31;
  for (std::size_t p0 = 0; p0 < pixels; p0 += kPiece) {
    const std::size_t n = pixels - p0 < kPiece ? pixels - p0 : kPiece;
    const std::uint8_t* piece = rgb + 3 * p0;
    const std::size_t done = Vector() ? simd::CountGreyPairs(piece, n, pairs.get(), levels, Wide()) : 0;
    for (std::size_t k0 = done; k0 < n; k0 += kChunk) {
      const std::size_t m = n - k0 < kChunk ? n - k0 : kChunk;
      GreyLevels(piece + 3 * k0, m, grey);
      std::size_t i = 0;
      for (; i + 2 <= m; i += 2) ++pairs[grey[i] | (static_cast<unsigned>(grey[i + 1]) << 8)];
      if (i < m) ++levels[grey[i]];
    }
    fold();
  }
}

void ClassifyRow(const std::uint8_t* rgb, std::size_t pixels, unsigned limit, const std::uint8_t colour[3],
                 std::uint64_t* below, std::uint64_t* same, std::uint64_t* white) {
  const std::size_t done = Vector() ? simd::ClassifyPixels(rgb, pixels, limit, colour, below, same, white) : 0;
  for (std::size_t k0 = done; k0 < pixels; k0 += 64) {
    const std::size_t n = pixels - k0 < 64 ? pixels - k0 : 64;
    std::uint64_t b = 0, s = 0, wh = 0;
    const std::uint8_t* p = rgb + 3 * k0;
    for (std::size_t i = 0; i < n; ++i, p += 3) {
      if (static_cast<unsigned>(p[0]) + p[1] + p[2] < limit) b |= std::uint64_t{1} << i;
      if (p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) s |= std::uint64_t{1} << i;
      if ((p[0] & p[1] & p[2]) == 255) wh |= std::uint64_t{1} << i;
    }
    below[k0 / 64] = b;
    same[k0 / 64] = s;
    white[k0 / 64] = wh;
  }
}

void PaintRow(std::uint8_t* rgb, std::size_t pixels, const std::uint64_t* bits, const std::uint8_t colour[3]) {
  const std::size_t done = Vector() ? simd::PaintPixels(rgb, pixels, bits, colour) : 0;
  for (std::size_t k0 = done; k0 < pixels; k0 += 64) {
    std::uint64_t v = bits[k0 / 64];
    if (pixels - k0 < 64) v &= (std::uint64_t{1} << (pixels - k0)) - 1;
    while (v) {
      std::uint8_t* p = rgb + 3 * (k0 + static_cast<std::size_t>(__builtin_ctzll(v)));
      v &= v - 1;
      p[0] = colour[0];
      p[1] = colour[1];
      p[2] = colour[2];
    }
  }
}

}  // namespace imaging
