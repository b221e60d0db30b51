// Hand-written vector forms of the hottest row kernels.
//
// AVX2, 32 pixels at a time: each 128-bit lane holds 16 pixels, the 48 bytes of its three
// vectors a, b, c. Byte i of the 48 is channel i % 3 of pixel i / 3 and sits at position
// i % 16 of one of the vectors, and for each channel those positions are all different,
// so three masks and ORs gather a channel and one byte shuffle puts it in pixel order.
// Sums then come in 16-bit lanes (even pixels masked, odd pixels shifted), so nothing
// is widened through the shuffle port.
#include "imaging/pixel_rows_simd.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVALIS_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace imaging::simd {

#if KORVALIS_HAVE_AVX2_KERNELS

bool Avx2Available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
}

bool Avx512Available() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
  }();
  return available;
}

namespace {

#define AVX2_FN __attribute__((target("avx2")))

struct Tables {
  alignas(32) std::uint8_t part[3][32];    // part[r][j] = 0xff where j % 3 == r
  alignas(32) std::uint8_t gather[3][32];  // channel c of pixel p is at (3p + c) % 16
  alignas(32) std::uint8_t expand[3][32];  // vector v, byte j belongs to pixel (16v + j) / 3
  alignas(32) std::uint8_t bitByte[32];    // byte of a 32-bit mask holding pixel j's bit
  alignas(32) std::uint8_t bitSelect[32];  // that bit
};

constexpr Tables MakeTables() {
  Tables t{};
  for (int lane = 0; lane < 2; ++lane)
    for (int j = 0; j < 16; ++j) {
      const int k = 16 * lane + j;
      for (int r = 0; r < 3; ++r) {
        t.part[r][k] = j % 3 == r ? 0xff : 0;
        t.gather[r][k] = static_cast<std::uint8_t>((3 * j + r) % 16);
        t.expand[r][k] = static_cast<std::uint8_t>((16 * r + j) / 3);
      }
      t.bitByte[k] = static_cast<std::uint8_t>(k / 8);
      t.bitSelect[k] = static_cast<std::uint8_t>(1u << (k % 8));
    }
  return t;
}

constexpr Tables kTables = MakeTables();

AVX2_FN inline __m256i Load(const std::uint8_t* table) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

// Vector v of a 96-byte block: bytes 16v.. of the first 48 in the low lane, of the second 48 in the high.
AVX2_FN inline __m256i LoadPart(const std::uint8_t* p, int v) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * v));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * v));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

AVX2_FN inline void StorePart(std::uint8_t* p, int v, __m256i x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * v), _mm256_castsi256_si128(x));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48 + 16 * v), _mm256_extracti128_si256(x, 1));
}

// Lines this far ahead are asked for while the current ones are worked on, so the
// memory keeps streaming while the arithmetic runs (a plain loop leaves them apart).
constexpr std::size_t kPrefetchAhead = 4096;

inline void Prefetch96(const std::uint8_t* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetchAhead), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetchAhead + 64), _MM_HINT_T0);
}

struct Channels {
  __m256i c[3];  // R, G, B of 32 pixels in pixel order (per lane)
};

AVX2_FN inline Channels Gather(const std::uint8_t* p) {
  const __m256i v[3] = {LoadPart(p, 0), LoadPart(p, 1), LoadPart(p, 2)};
  const __m256i part[3] = {Load(kTables.part[0]), Load(kTables.part[1]), Load(kTables.part[2])};
  Channels ch;
  for (int c = 0; c < 3; ++c) {
    // Vector v holds byte i = 16v + j where j % 3 == (c - 16v) mod 3, i.e. (c + 2v) % 3.
    __m256i mixed = _mm256_and_si256(v[0], part[c % 3]);
    mixed = _mm256_or_si256(mixed, _mm256_and_si256(v[1], part[(c + 2) % 3]));
    mixed = _mm256_or_si256(mixed, _mm256_and_si256(v[2], part[(c + 4) % 3]));
    ch.c[c] = _mm256_shuffle_epi8(mixed, Load(kTables.gather[c]));
  }
  return ch;
}

// R + G + B of the even pixels and of the odd pixels, in 16-bit lanes.
AVX2_FN inline void Sums(const Channels& ch, __m256i* even, __m256i* odd) {
  const __m256i low = _mm256_set1_epi16(0x00ff);
  *even = _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(ch.c[0], low), _mm256_and_si256(ch.c[1], low)),
                           _mm256_and_si256(ch.c[2], low));
  *odd = _mm256_add_epi16(_mm256_add_epi16(_mm256_srli_epi16(ch.c[0], 8), _mm256_srli_epi16(ch.c[1], 8)),
                          _mm256_srli_epi16(ch.c[2], 8));
}

// 0xff per pixel where R + G + B >= limit (limit <= 766).
AVX2_FN inline __m256i AtLeast(const Channels& ch, unsigned limit) {
  __m256i even, odd;
  Sums(ch, &even, &odd);
  const __m256i below = _mm256_set1_epi16(static_cast<short>(static_cast<int>(limit) - 1));
  const __m256i e = _mm256_cmpgt_epi16(even, below), o = _mm256_cmpgt_epi16(odd, below);
  return _mm256_or_si256(_mm256_and_si256(e, _mm256_set1_epi16(0x00ff)),
                         _mm256_and_si256(o, _mm256_set1_epi16(static_cast<short>(0xff00))));
}

// 0xff per pixel whose bit of `bits` is set.
AVX2_FN inline __m256i BitsToBytes(std::uint32_t bits) {
  const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), Load(kTables.bitByte));
  const __m256i select = Load(kTables.bitSelect);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, select), select);
}

// Grey levels of 32 pixels in pixel order: x / 3 == (x * 0xaaab) >> 17 for every 16-bit x.
AVX2_FN inline __m256i Levels(const Channels& ch) {
  const __m256i third = _mm256_set1_epi16(static_cast<short>(0xaaab));
  __m256i even, odd;
  Sums(ch, &even, &odd);
  even = _mm256_srli_epi16(_mm256_mulhi_epu16(even, third), 1);
  odd = _mm256_srli_epi16(_mm256_mulhi_epu16(odd, third), 1);
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

AVX2_FN std::size_t ThresholdPixelsImpl(std::uint8_t* rgb, std::size_t pixels, unsigned limit) {
  // Most blocks of a scan are all paper or all ink: when every byte is at least
  // ceil(limit / 3) each sum reaches the limit; when every byte is at most (limit - 1) / 3
  // none does. Only blocks across an edge need the sums.
  const unsigned whiteFrom = (limit + 2) / 3, blackUpTo = limit >= 1 ? (limit - 1) / 3 : 0;
  const bool whiteTest = whiteFrom <= 255, blackTest = limit >= 1;
  const __m256i whiteFloor = _mm256_set1_epi8(static_cast<char>(whiteTest ? whiteFrom : 255));
  const __m256i blackCeil = _mm256_set1_epi8(static_cast<char>(blackUpTo));
  const __m256i ones = _mm256_set1_epi8(-1), zero = _mm256_setzero_si256();
  std::size_t k = 0;
  for (; k + 32 <= pixels; k += 32) {
    std::uint8_t* p = rgb + 3 * k;
    Prefetch96(p);
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
    const __m256i lo = _mm256_min_epu8(_mm256_min_epu8(x0, x1), x2);
    const __m256i hi = _mm256_max_epu8(_mm256_max_epu8(x0, x1), x2);
    __m256i fill;
    if (whiteTest && _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(lo, whiteFloor), lo)) == -1) {
      fill = ones;
    } else if (blackTest && _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(hi, blackCeil), hi)) == -1) {
      fill = zero;
    } else {
      const __m256i white = AtLeast(Gather(p), limit);
      for (int v = 0; v < 3; ++v) StorePart(p, v, _mm256_shuffle_epi8(white, Load(kTables.expand[v])));
      continue;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), fill);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), fill);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64), fill);
  }
  return k;
}

AVX2_FN std::size_t GreyLevelsImpl(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out) {
  std::size_t k = 0;
  for (; k + 32 <= pixels; k += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), Levels(Gather(rgb + 3 * k)));
  return k;
}

// The counting runs in two phases over chunks: levels into a small buffer, then the
// increments from it. Mixed in one loop, the table's stores and the picture's loads meet
// on the same 4 KiB offsets often enough to stall the loads (about 40 % slower).
constexpr std::size_t kLevelChunk = 512;
constexpr std::size_t kCountPrefetchAhead = 2048;

inline void CountPairs(const std::uint8_t* grey, std::size_t count, std::uint32_t* pairs) {
  for (std::size_t i = 0; i < count; i += 2) {
    std::uint16_t pair;  // first pixel's level in the low byte
    std::memcpy(&pair, grey + i, 2);
    ++pairs[pair];
  }
}

AVX2_FN std::size_t CountGreyPairsImpl(const std::uint8_t* rgb, std::size_t pixels, std::uint32_t* pairs,
                                       std::uint64_t* levels) {
  alignas(64) std::uint8_t grey[kLevelChunk];
  std::size_t filled = 0, k = 0;
  for (; k + 32 <= pixels; k += 32) {
    const std::uint8_t* p = rgb + 3 * k;
    Prefetch96(p);
    const __m256i g = Levels(Gather(p));
    const auto first = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(g)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(g, _mm256_set1_epi8(static_cast<char>(first)))) == -1) {
      levels[first] += 32;  // a stretch of one level, the usual clean paper
      continue;
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(grey + filled), g);
    filled += 32;
    if (filled == kLevelChunk) {
      CountPairs(grey, filled, pairs);
      filled = 0;
    }
  }
  CountPairs(grey, filled, pairs);
  return k;
}

#define AVX512_FN __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The same count with 64 pixels per step where the processor can pick bytes from two
// 64-byte registers at once (two picks gather a channel); the arithmetic is the same.
struct Permutes {
  alignas(64) std::uint8_t first[3][64];   // from the first 128 bytes: byte 3p + c
  alignas(64) std::uint8_t second[3][64];  // keep those, take the rest from the last 64
};

constexpr Permutes MakePermutes() {
  Permutes t{};
  for (int c = 0; c < 3; ++c)
    for (int p = 0; p < 64; ++p) {
      const int i = 3 * p + c;
      t.first[c][p] = static_cast<std::uint8_t>(i < 128 ? i : 0);
      t.second[c][p] = static_cast<std::uint8_t>(i < 128 ? p : 64 + (i - 128));
    }
  return t;
}

constexpr Permutes kPermutes = MakePermutes();

// GCC 12's own extract intrinsics start from an undefined register and warn about it.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
AVX512_FN std::size_t CountGreyPairs512(const std::uint8_t* rgb, std::size_t pixels, std::uint32_t* pairs,
                                        std::uint64_t* levels) {
  const __m512i third = _mm512_set1_epi16(static_cast<short>(0xaaab));
  const __m512i low = _mm512_set1_epi16(0x00ff);
  __m512i first[3], second[3];
  for (int c = 0; c < 3; ++c) {
    first[c] = _mm512_load_si512(kPermutes.first[c]);
    second[c] = _mm512_load_si512(kPermutes.second[c]);
  }
  alignas(64) std::uint8_t grey[kLevelChunk];
  std::size_t filled = 0, k = 0;
  for (; k + 64 <= pixels; k += 64) {
    const std::uint8_t* p = rgb + 3 * k;
    for (int line = 0; line < 3; ++line)
      _mm_prefetch(reinterpret_cast<const char*>(p + kCountPrefetchAhead + 64 * line), _MM_HINT_T0);
    const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 64), c = _mm512_loadu_si512(p + 128);
    __m512i even = _mm512_setzero_si512(), odd = _mm512_setzero_si512();
    for (int ch = 0; ch < 3; ++ch) {
      const __m512i v = _mm512_permutex2var_epi8(_mm512_permutex2var_epi8(a, first[ch], b), second[ch], c);
      even = _mm512_add_epi16(even, _mm512_and_si512(v, low));
      odd = _mm512_add_epi16(odd, _mm512_srli_epi16(v, 8));
    }
    even = _mm512_srli_epi16(_mm512_mulhi_epu16(even, third), 1);
    odd = _mm512_srli_epi16(_mm512_mulhi_epu16(odd, third), 1);
    const __m512i g = _mm512_or_si512(even, _mm512_slli_epi16(odd, 8));
    const auto first = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(g)));
    if (_mm512_cmpeq_epi8_mask(g, _mm512_set1_epi8(static_cast<char>(first))) == ~std::uint64_t{0}) {
      levels[first] += 64;
      continue;
    }
    _mm512_store_si512(grey + filled, g);
    filled += 64;
    if (filled == kLevelChunk) {
      CountPairs(grey, filled, pairs);
      filled = 0;
    }
  }
  CountPairs(grey, filled, pairs);
  return k;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

AVX2_FN std::size_t ClassifyPixelsImpl(const std::uint8_t* rgb, std::size_t pixels, unsigned limit,
                                       const std::uint8_t colour[3], std::uint64_t* below, std::uint64_t* same,
                                       std::uint64_t* white) {
  const __m256i c0 = _mm256_set1_epi8(static_cast<char>(colour[0]));
  const __m256i c1 = _mm256_set1_epi8(static_cast<char>(colour[1]));
  const __m256i c2 = _mm256_set1_epi8(static_cast<char>(colour[2]));
  const __m256i ones = _mm256_set1_epi8(-1);
  // A block of pure white, the paper of a line picture, is known from its bytes alone.
  const std::uint32_t whiteBelow = limit > 765 ? ~0u : 0u;
  const std::uint32_t whiteSame = colour[0] == 255 && colour[1] == 255 && colour[2] == 255 ? ~0u : 0u;
  std::size_t k = 0;
  for (std::size_t word = 0; k + 64 <= pixels; k += 64, ++word) {
    std::uint64_t b = 0, s = 0, wh = 0;
    for (int half = 0; half < 2; ++half) {
      const std::uint8_t* p = rgb + 3 * (k + 32 * half);
      Prefetch96(p);
      const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
      const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64));
      std::uint32_t hb, hs, hw;
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_and_si256(x0, x1), x2), ones)) == -1) {
        hb = whiteBelow;
        hs = whiteSame;
        hw = ~0u;
      } else {
        const Channels ch = Gather(p);
        hb = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(AtLeast(ch, limit)));
        __m256i eq = _mm256_cmpeq_epi8(ch.c[0], c0);
        eq = _mm256_and_si256(eq, _mm256_cmpeq_epi8(ch.c[1], c1));
        eq = _mm256_and_si256(eq, _mm256_cmpeq_epi8(ch.c[2], c2));
        hs = static_cast<std::uint32_t>(_mm256_movemask_epi8(eq));
        hw = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_and_si256(ch.c[0], ch.c[1]), ch.c[2]), ones)));
      }
      b |= static_cast<std::uint64_t>(hb) << (32 * half);
      s |= static_cast<std::uint64_t>(hs) << (32 * half);
      wh |= static_cast<std::uint64_t>(hw) << (32 * half);
    }
    below[word] = b;
    same[word] = s;
    white[word] = wh;
  }
  return k;
}

AVX2_FN std::size_t PaintPixelsImpl(std::uint8_t* rgb, std::size_t pixels, const std::uint64_t* bits,
                                    const std::uint8_t colour[3]) {
  // Byte j of vector v is channel (16v + j) % 3.
  alignas(32) std::uint8_t pattern[3][32];
  for (int v = 0; v < 3; ++v)
    for (int j = 0; j < 32; ++j) pattern[v][j] = colour[(16 * v + (j & 15)) % 3];
  const __m256i fill[3] = {Load(pattern[0]), Load(pattern[1]), Load(pattern[2])};
  std::size_t k = 0;
  for (std::size_t word = 0; k + 64 <= pixels; k += 64, ++word) {
    if (bits[word] == 0) continue;  // most of a line picture is left alone
    for (int half = 0; half < 2; ++half) {
      const auto b = static_cast<std::uint32_t>(bits[word] >> (32 * half));
      if (b == 0) continue;
      std::uint8_t* p = rgb + 3 * (k + 32 * half);
      const __m256i mask = BitsToBytes(b);
      for (int v = 0; v < 3; ++v) {
        const __m256i m = _mm256_shuffle_epi8(mask, Load(kTables.expand[v]));
        StorePart(p, v, _mm256_blendv_epi8(LoadPart(p, v), fill[v], m));
      }
    }
  }
  return k;
}

}  // namespace

std::size_t ThresholdPixels(std::uint8_t* rgb, std::size_t pixels, unsigned limit) {
  return ThresholdPixelsImpl(rgb, pixels, limit > 766 ? 766 : limit);
}
std::size_t GreyLevels(const std::uint8_t* rgb, std::size_t pixels, std::uint8_t* out) {
  return GreyLevelsImpl(rgb, pixels, out);
}
std::size_t CountGreyPairs(const std::uint8_t* rgb, std::size_t pixels, std::uint32_t* pairs, std::uint64_t* levels,
                           bool wide) {
  if (wide && Avx512Available()) {
    const std::size_t done = CountGreyPairs512(rgb, pixels, pairs, levels);
    return done + CountGreyPairsImpl(rgb + 3 * done, pixels - done, pairs, levels);
  }
  return CountGreyPairsImpl(rgb, pixels, pairs, levels);
}
std::size_t ClassifyPixels(const std::uint8_t* rgb, std::size_t pixels, unsigned limit, const std::uint8_t colour[3],
                           std::uint64_t* below, std::uint64_t* same, std::uint64_t* white) {
  return ClassifyPixelsImpl(rgb, pixels, limit > 766 ? 766 : limit, colour, below, same, white);
}
std::size_t PaintPixels(std::uint8_t* rgb, std::size_t pixels, const std::uint64_t* bits,
                        const std::uint8_t colour[3]) {
  return PaintPixelsImpl(rgb, pixels, bits, colour);
}

#else

bool Avx2Available() { return false; }
bool Avx512Available() { return false; }
std::size_t ThresholdPixels(std::uint8_t*, std::size_t, unsigned) { return 0; }
std::size_t GreyLevels(const std::uint8_t*, std::size_t, std::uint8_t*) { return 0; }
std::size_t CountGreyPairs(const std::uint8_t*, std::size_t, std::uint32_t*, std::uint64_t*, bool) { return 0; }
std::size_t ClassifyPixels(const std::uint8_t*, std::size_t, unsigned, const std::uint8_t*, std::uint64_t*,
                           std::uint64_t*, std::uint64_t*) {
  return 0;
}
std::size_t PaintPixels(std::uint8_t*, std::size_t, const std::uint64_t*, const std::uint8_t*) { return 0; }

#endif

}  // namespace imaging::simd
