#include "imaging/kit/kit_geometry_simd.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KIT_AVX2 __attribute__((target("avx2")))

namespace kit::simd {
namespace {

// One pixel's sum under way: the top-left tap and the 16 weight products, taken in the
// portable order (rows j, then columns i, each (wx[i] * wy[j]) * p).
struct TapSet {
  const std::uint8_t* p;
  __m256d w[4];  // w[j] lane i = wx[i] * wy[j]
};

KIT_AVX2 inline void CubicWeights(double d, double w[4]) {
  w[0] = -d * (1 - d) * (1 - d);
  w[1] = 1 - 2 * d * d + d * d * d;
  w[2] = d * (1 + d - d * d);
  w[3] = -d * d * (1 - d);
}

KIT_AVX2 inline TapSet Prepare(const std::uint8_t* src, std::size_t rowBytes, double sx, double sy) {
  const double fx = sx - 0.5, fy = sy - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  alignas(32) double wx[4];
  double wy[4];
  CubicWeights(fx - x0, wx);
  CubicWeights(fy - y0, wy);
  TapSet t;
  t.p = src + static_cast<std::size_t>(static_cast<std::int64_t>(y0) - 1) * rowBytes +
        static_cast<std::size_t>(static_cast<std::int64_t>(x0) - 1) * 3;
  const __m256d across = _mm256_load_pd(wx);
  for (int j = 0; j < 4; ++j) t.w[j] = _mm256_mul_pd(across, _mm256_set1_pd(wy[j]));
  return t;
}

// The three channels of the pixel at p (and the next byte) as doubles.
KIT_AVX2 inline __m256d Pixel(const std::uint8_t* p) {
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_loadu_si32(p)));
}

KIT_AVX2 inline __m256d Broadcast(__m256d v, int lane) {
  switch (lane) {
    case 0: return _mm256_permute4x64_pd(v, 0x00);
    case 1: return _mm256_permute4x64_pd(v, 0x55);
    case 2: return _mm256_permute4x64_pd(v, 0xAA);
    default: return _mm256_permute4x64_pd(v, 0xFF);
  }
}

// sum + 0.5 clamped to 0..255 and truncated, the 3 bytes written exactly.
KIT_AVX2 inline void Finish(__m256d sum, std::uint8_t* out) {
  __m256d v = _mm256_add_pd(sum, _mm256_set1_pd(0.5));
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0));
  __m128i b = _mm256_cvttpd_epi32(v);
  b = _mm_packus_epi32(b, b);
  b = _mm_packus_epi16(b, b);
  const std::uint32_t word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(b));
  out[0] = static_cast<std::uint8_t>(word);
  out[1] = static_cast<std::uint8_t>(word >> 8);
  out[2] = static_cast<std::uint8_t>(word >> 16);
}

}  // namespace

// Cubic weights of four fractions at once (lane k for pixel k), the scalar formulas lane by lane.
KIT_AVX2 inline void CubicWeights4(__m256d d, __m256d w[4]) {
  const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
  const __m256d e = _mm256_sub_pd(one, d);                       // 1 - d
  const __m256d dd = _mm256_mul_pd(d, d);                        // d * d
  const __m256d minus = _mm256_xor_pd(d, _mm256_set1_pd(-0.0));  // -d
  w[0] = _mm256_mul_pd(_mm256_mul_pd(minus, e), e);              // -d * (1 - d) * (1 - d)
  w[1] = _mm256_add_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_mul_pd(two, d), d)),
                       _mm256_mul_pd(dd, d));                         // 1 - 2 * d * d + d * d * d
  w[2] = _mm256_mul_pd(d, _mm256_sub_pd(_mm256_add_pd(one, d), dd));  // d * (1 + d - d * d)
  w[3] = _mm256_mul_pd(_mm256_mul_pd(minus, d), e);                   // -d * d * (1 - d)
}

KIT_AVX2 void TurnBicubicSpan(const std::uint8_t* src, std::size_t srcRowBytes, const double* xc, const double* xsn,
                              double ys, double yc, unsigned from, unsigned to, std::uint8_t* canvasRow) {
  unsigned x = from;
  // Four pixels at a time. First their positions and weights, lane k for pixel k; then their
  // four sums side by side, tap by tap: each sum is a chain of 16 dependent additions, and
  // four chains keep the adders busy while the order within each stays the portable one.
  const __m256d half = _mm256_set1_pd(0.5);
  alignas(32) double weights[16][4];  // tap 4j + i, pixel k: wx[i] * wy[j]
  alignas(32) std::int32_t col[4], row[4];
  for (; x + 4 <= to; x += 4) {
    const __m256d fx = _mm256_sub_pd(_mm256_add_pd(_mm256_loadu_pd(xc + x), _mm256_set1_pd(ys)), half);
    const __m256d fy = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(yc), _mm256_loadu_pd(xsn + x)), half);
    const __m256d x0 = _mm256_floor_pd(fx), y0 = _mm256_floor_pd(fy);
    __m256d wx[4], wy[4];
    CubicWeights4(_mm256_sub_pd(fx, x0), wx);
    CubicWeights4(_mm256_sub_pd(fy, y0), wy);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) _mm256_store_pd(weights[4 * j + i], _mm256_mul_pd(wx[i], wy[j]));
    _mm_store_si128(reinterpret_cast<__m128i*>(col), _mm256_cvttpd_epi32(x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(row), _mm256_cvttpd_epi32(y0));
    const std::uint8_t* p[4];
    for (int k = 0; k < 4; ++k)
      p[k] = src + static_cast<std::size_t>(row[k] - 1) * srcRowBytes + static_cast<std::size_t>(col[k] - 1) * 3;
    __m256d sum[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const std::size_t at = j * srcRowBytes + 3 * i;
        for (int k = 0; k < 4; ++k)
          sum[k] = _mm256_add_pd(sum[k], _mm256_mul_pd(_mm256_broadcast_sd(&weights[4 * j + i][k]), Pixel(p[k] + at)));
      }
    for (int k = 0; k < 4; ++k) Finish(sum[k], canvasRow + 3 * static_cast<std::size_t>(x + k));
  }
  for (; x < to; ++x) {
    const TapSet a = Prepare(src, srcRowBytes, xc[x] + ys, yc - xsn[x]);
    __m256d sum = _mm256_setzero_pd();
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i)
        sum = _mm256_add_pd(sum, _mm256_mul_pd(Broadcast(a.w[j], i), Pixel(a.p + j * srcRowBytes + 3 * i)));
    Finish(sum, canvasRow + 3 * static_cast<std::size_t>(x));
  }
}

}  // namespace kit::simd

#else

namespace kit::simd {
void TurnBicubicSpan(const std::uint8_t*, std::size_t, const double*, const double*, double, double, unsigned, unsigned,
                     std::uint8_t*) {}
}  // namespace kit::simd

#endif
