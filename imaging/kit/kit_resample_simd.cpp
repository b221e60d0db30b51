// AVX2 resampling row kernels. Integer kernels use 16-bit lanes where the sums fit; the
// double kernels do the portable loops' multiplications and additions in the same order,
// so every lane rounds as the scalar code does (the functions are built without FMA, which
// would round differently).
#include "imaging/kit/kit_resample_simd.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KIT_AVX2 __attribute__((target("avx2")))

namespace kit::simd {
namespace {

KIT_AVX2 inline __m256i LoadTwo(const std::uint8_t* low, const std::uint8_t* high) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

KIT_AVX2 inline void StoreWord(std::uint8_t* out, __m128i bytes) {
  const std::uint32_t word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
  std::memcpy(out, &word, 4);
}

// 32-bit lanes 0..2 (values 0..255) to the first three bytes of a word stored at out.
KIT_AVX2 inline void StoreThree(std::uint8_t* out, __m128i lanes) {
  lanes = _mm_packus_epi32(lanes, lanes);
  StoreWord(out, _mm_packus_epi16(lanes, lanes));
}

// (sum of the 2 x 2 block + 2) >> 2 for the pixel pairs loaded at p + low | p + high
// (upper row) and q + low | q + high (lower row), as 16-bit lanes.
KIT_AVX2 inline __m256i QuadAverages(const std::uint8_t* p, const std::uint8_t* q, std::size_t low, std::size_t high,
                                     __m256i pairs) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i top = _mm256_maddubs_epi16(_mm256_shuffle_epi8(LoadTwo(p + low, p + high), pairs), ones);
  const __m256i bottom = _mm256_maddubs_epi16(_mm256_shuffle_epi8(LoadTwo(q + low, q + high), pairs), ones);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(top, bottom), _mm256_set1_epi16(2)), 2);
}

}  // namespace

KIT_AVX2 std::size_t HalveRgb(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint8_t* out) {
  // Each 16-byte load at 12j holds the four source pixels of output pixels 2j and 2j + 1;
  // the shuffle puts each channel's horizontal pair side by side for the pair sums.
  const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1,  //
                                         0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
  const __m256i compact = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,  //
                                           0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
  // Eight output pixels a round; loads reach 4 bytes and stores 4 bytes past the round, so
  // the last rounds are left to the caller.
  std::size_t i = 0;
  for (; i + 10 <= n; i += 8) {
    const std::uint8_t* p = a + 6 * i;
    const std::uint8_t* q = b + 6 * i;
    // Lanes: x holds output pixels i, i+1 | i+4, i+5; y holds i+2, i+3 | i+6, i+7.
    const __m256i x = QuadAverages(p, q, 0, 24, pairs);
    const __m256i y = QuadAverages(p, q, 12, 36, pairs);
    const __m256i packed = _mm256_shuffle_epi8(_mm256_packus_epi16(x, y), compact);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 12), _mm256_extracti128_si256(packed, 1));
  }
  return i;
}

KIT_AVX2 void AreaColumnSums(const std::uint8_t* const* rows, const std::uint32_t* weights, int count, std::size_t n,
                             double* sums) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i acc = _mm256_setzero_si256();
    for (int r = 0; r < count; ++r) {
      const __m256i p = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[r] + k)));
      acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(p, _mm256_set1_epi32(static_cast<int>(weights[r]))));
    }
    _mm256_storeu_pd(sums + k, _mm256_cvtepi32_pd(_mm256_castsi256_si128(acc)));
    _mm256_storeu_pd(sums + k + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(acc, 1)));
  }
  for (; k < n; ++k) {
    std::uint32_t s = 0;
    for (int r = 0; r < count; ++r) s += weights[r] * rows[r][k];
    sums[k] = static_cast<double>(s);
  }
  for (int pad = 0; pad < 4; ++pad) sums[n + pad] = 0.0;
}

namespace {

// The three channel sums of one output pixel (lane 3 is the next value, ignored), rounded
// to nearest with halves up, exactly: the quotient by multiplication, then one correction
// step decided in whole numbers (all below 2^53, so every double here is exact).
struct AreaRounding {
  __m256d inverse, half, total, twiceTotal, zero, one;
  KIT_AVX2 explicit AreaRounding(double t)
      : inverse(_mm256_set1_pd(1.0 / t)),
        half(_mm256_set1_pd(0.5)),
        total(_mm256_set1_pd(t)),
        twiceTotal(_mm256_set1_pd(2.0 * t)),
        zero(_mm256_setzero_pd()),
        one(_mm256_set1_pd(1.0)) {}

  KIT_AVX2 __m128i Round(__m256d acc) const {
    __m256d v = _mm256_floor_pd(_mm256_add_pd(_mm256_mul_pd(acc, inverse), half));
    // 2 acc + total - 2 total v lies in [0, 2 total) exactly when v is the rounded quotient.
    const __m256d e = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(acc, acc), total), _mm256_mul_pd(v, twiceTotal));
    v = _mm256_sub_pd(v, _mm256_and_pd(_mm256_cmp_pd(e, zero, _CMP_LT_OQ), one));
    v = _mm256_add_pd(v, _mm256_and_pd(_mm256_cmp_pd(e, twiceTotal, _CMP_GE_OQ), one));
    return _mm256_cvttpd_epi32(v);
  }
};

template <unsigned kTaps>
KIT_AVX2 void AreaPixelsOf(const double* sums, const std::uint32_t* first, const double* weights, unsigned taps,
                           unsigned n, const AreaRounding& rounding, std::uint8_t* out) {
  const unsigned t = kTaps ? kTaps : taps;
  for (unsigned x = 0; x < n; ++x) {
    const double* s = sums + 3 * static_cast<std::size_t>(first[x]);
    const double* w = weights + static_cast<std::size_t>(x) * t;
    __m256d acc = _mm256_mul_pd(_mm256_broadcast_sd(w), _mm256_loadu_pd(s));
    for (unsigned k = 1; k < t; ++k)
      acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + k), _mm256_loadu_pd(s + 3 * k)));
    StoreThree(out + 3 * static_cast<std::size_t>(x), rounding.Round(acc));
  }
}

}  // namespace

KIT_AVX2 void AreaPixels(const double* sums, const std::uint32_t* first, const double* weights, unsigned taps,
                         unsigned n, double total, std::uint8_t* out) {
  const AreaRounding rounding(total);
  switch (taps) {
    case 1: return AreaPixelsOf<1>(sums, first, weights, taps, n, rounding, out);
    case 2: return AreaPixelsOf<2>(sums, first, weights, taps, n, rounding, out);
    case 3: return AreaPixelsOf<3>(sums, first, weights, taps, n, rounding, out);
    case 4: return AreaPixelsOf<4>(sums, first, weights, taps, n, rounding, out);
    case 5: return AreaPixelsOf<5>(sums, first, weights, taps, n, rounding, out);
    default: return AreaPixelsOf<0>(sums, first, weights, taps, n, rounding, out);
  }
}

KIT_AVX2 void BlendRowsU8(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t n, std::uint32_t f,
                          std::uint16_t* out) {
  // top * (256 - f) + bottom * f = (top << 8) + (bottom - top) * f. The sum lies in
  // 0..65280, so computing it modulo 2^16 in 16-bit lanes gives it exactly.
  const __m256i weight = _mm256_set1_epi16(static_cast<short>(f));
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k)));
    const __m256i r = _mm256_add_epi16(_mm256_slli_epi16(t, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, t), weight));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), r);
  }
  for (; k < n; ++k) out[k] = static_cast<std::uint16_t>(top[k] * (256 - f) + bottom[k] * f);
}

namespace {

// (a * (256 - f) + b * f + 32768) >> 16 for 16-bit a, b from pairs (a - 32768, b - 32768)
// taken as signed: the offsets add 32768 * 256, which goes back in with the rounding.
constexpr int kBlendBias = 32768 * 256 + 32768;

KIT_AVX2 inline __m256i PairWeights256(std::uint32_t f) {
  return _mm256_set1_epi32(static_cast<int>((f << 16) | (256 - f)));
}

}  // namespace

KIT_AVX2 void BlendRowsU16(const std::uint16_t* top, const std::uint16_t* bottom, std::size_t n, std::uint32_t f,
                           std::uint8_t* out) {
  const __m256i weight = PairWeights256(f);
  const __m256i flip = _mm256_set1_epi16(static_cast<short>(0x8000));
  const __m256i bias = _mm256_set1_epi32(kBlendBias);
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m256i t = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k)), flip);
    const __m256i b = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k)), flip);
    const __m256i lo =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weight), bias), 16);
    const __m256i hi =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weight), bias), 16);
    // Unpacking and packing both work per 128-bit lane, so the order comes back; the
    // permute joins the two lanes' eight bytes.
    const __m256i words = _mm256_packs_epi32(lo, hi);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(bytes));
  }
  for (; k < n; ++k) out[k] = static_cast<std::uint8_t>((top[k] * (256 - f) + bottom[k] * f + 32768) >> 16);
}

KIT_AVX2 void BlendPixelsU8(const std::uint8_t* s, const std::uint32_t* at, const std::uint16_t* f, unsigned n,
                            std::uint16_t* out) {
  for (unsigned x = 0; x < n; ++x) {
    // a0 a1 a2 b0 b1 b2 (and two more) as 16-bit lanes; the same identity as BlendRowsU8.
    const __m128i p = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + at[x])));
    const __m128i d = _mm_sub_epi16(_mm_srli_si128(p, 6), p);
    const __m128i r = _mm_add_epi16(_mm_slli_epi16(p, 8), _mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(f[x]))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * static_cast<std::size_t>(x)), r);
  }
}

KIT_AVX2 void BlendPixelsU16(const std::uint16_t* v, const std::uint32_t* at, const std::uint16_t* f, unsigned n,
                             std::uint8_t* out) {
  // a_c beside b_c for the three channels; the fourth pair is zero.
  const __m128i pairs = _mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1);
  const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i bias = _mm_set1_epi32(kBlendBias);
  for (unsigned x = 0; x < n; ++x) {
    const __m128i p = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + at[x])), flip);
    const std::uint32_t w = f[x];
    const __m128i weight = _mm_set1_epi32(static_cast<int>((w << 16) | (256 - w)));
    const __m128i r = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(p, pairs), weight), bias), 16);
    StoreThree(out + 3 * static_cast<std::size_t>(x), r);
  }
}

KIT_AVX2 void CubicPixels(const double* line, const std::size_t* off, const double* w, unsigned n, double* out) {
  for (unsigned x = 0; x < n; ++x, off += 4, w += 4) {
    __m256d acc = _mm256_mul_pd(_mm256_broadcast_sd(w), _mm256_loadu_pd(line + off[0]));
    acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + 1), _mm256_loadu_pd(line + off[1])));
    acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + 2), _mm256_loadu_pd(line + off[2])));
    acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_broadcast_sd(w + 3), _mm256_loadu_pd(line + off[3])));
    _mm256_storeu_pd(out + 3 * static_cast<std::size_t>(x), acc);
  }
}

KIT_AVX2 void CubicRows(const double* const r[4], const double w[4], std::size_t n, std::uint8_t* out) {
  const __m256d w0 = _mm256_set1_pd(w[0]), w1 = _mm256_set1_pd(w[1]), w2 = _mm256_set1_pd(w[2]),
                w3 = _mm256_set1_pd(w[3]);
  const double *r0 = r[0], *r1 = r[1], *r2 = r[2], *r3 = r[3];
  auto quad = [&](std::size_t k) __attribute__((target("avx2"))) {
    __m256d v = _mm256_mul_pd(w0, _mm256_loadu_pd(r0 + k));
    v = _mm256_add_pd(v, _mm256_mul_pd(w1, _mm256_loadu_pd(r1 + k)));
    v = _mm256_add_pd(v, _mm256_mul_pd(w2, _mm256_loadu_pd(r2 + k)));
    v = _mm256_add_pd(v, _mm256_mul_pd(w3, _mm256_loadu_pd(r3 + k)));
    v = _mm256_min_pd(_mm256_max_pd(_mm256_add_pd(v, _mm256_set1_pd(0.5)), _mm256_setzero_pd()), _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(v);
  };
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i a = _mm_packus_epi32(quad(k), quad(k + 4));
    const __m128i b = _mm_packus_epi32(quad(k + 8), quad(k + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(a, b));
  }
  for (; k < n; ++k) {
    double v = w[0] * r0[k] + w[1] * r1[k] + w[2] * r2[k] + w[3] * r3[k] + 0.5;
    v = v > 0.0 ? v : 0.0;
    v = v < 255.0 ? v : 255.0;
    out[k] = static_cast<std::uint8_t>(static_cast<int>(v));
  }
}

}  // namespace kit::simd

#else

namespace kit::simd {
// Never called without AVX2 (VectorKernelsOn() is false there); present so the kit links.
std::size_t HalveRgb(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint8_t*) { return 0; }
void AreaColumnSums(const std::uint8_t* const*, const std::uint32_t*, int, std::size_t, double*) {}
void AreaPixels(const double*, const std::uint32_t*, const double*, unsigned, unsigned, double, std::uint8_t*) {}
void BlendRowsU8(const std::uint8_t*, const std::uint8_t*, std::size_t, std::uint32_t, std::uint16_t*) {}
void BlendRowsU16(const std::uint16_t*, const std::uint16_t*, std::size_t, std::uint32_t, std::uint8_t*) {}
void BlendPixelsU8(const std::uint8_t*, const std::uint32_t*, const std::uint16_t*, unsigned, std::uint16_t*) {}
void BlendPixelsU16(const std::uint16_t*, const std::uint32_t*, const std::uint16_t*, unsigned, std::uint8_t*) {}
void CubicPixels(const double*, const std::size_t*, const double*, unsigned, double*) {}
void CubicRows(const double* const*, const double*, std::size_t, std::uint8_t*) {}
}  // namespace kit::simd

#endif
