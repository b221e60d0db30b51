#include "document/map_pixels.h"

#include "imaging/kit/kit_kernels.h"

namespace {

void MapPixelsLoop(const std::uint8_t* rgb, std::size_t n, std::uint8_t* map) {
  for (std::size_t k = 0; k < n; ++k) {
    map[3 * k] = static_cast<std::uint8_t>((rgb[3 * k] + rgb[3 * k + 1] + rgb[3 * k + 2]) / 3);
    map[3 * k + 1] = 0;
    map[3 * k + 2] = 0;
  }
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KORVALIS_MAP_VECTOR 1

namespace {

// p[0] + p[1] + p[2], p[1] + p[2] + p[3], ... for 16 bytes, in 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i ThreeByteSums(const std::uint8_t* p) {
  __m256i s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  s = _mm256_add_epi16(s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1))));
  return _mm256_add_epi16(s, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2))));
}

// The bytes stay where they are: s[j] = rgb[j] + rgb[j + 1] + rgb[j + 2] for every byte j
// (three shifted loads), s / 3 by a 16-bit multiply (floor(s * 21846 / 65536) is s / 3 for
// s <= 765), and a mask keeps byte 3k (the pixel's grey) and clears the other two. No
// shuffling between pixel and channel order at all. 32 pixels (96 bytes) a round; the
// loads reach 2 bytes past the round, so the last pixels are left to the caller.
template <bool kStream>
__attribute__((target("avx2"))) std::size_t MapPixelsVector(const std::uint8_t* rgb, std::size_t n, std::uint8_t* map) {
  alignas(32) static constexpr std::uint8_t kKeep[96] = {
      0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0,
      0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0,
      0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0,
      0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0, 0xff, 0, 0};
  const __m256i third = _mm256_set1_epi16(21846);
  const std::size_t bytes = 3 * n;
  std::size_t j = 0;
  for (; j + 98 <= bytes; j += 96) {
    for (int r = 0; r < 3; ++r) {
      const std::uint8_t* p = rgb + j + 32 * r;
      const __m256i lo = _mm256_mulhi_epu16(ThreeByteSums(p), third);
      const __m256i hi = _mm256_mulhi_epu16(ThreeByteSums(p + 16), third);
      const __m256i grey = _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
      const __m256i out = _mm256_and_si256(grey, _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeep + 32 * r)));
      __m256i* dst = reinterpret_cast<__m256i*>(map + j + 32 * r);
      if constexpr (kStream)
        _mm256_stream_si256(dst, out);
      else
        _mm256_storeu_si256(dst, out);
    }
  }
  if constexpr (kStream) _mm_sfence();
  return j / 3;
}

}  // namespace
#endif

void MapPixelsFromColour(const std::uint8_t* rgb, std::size_t n, std::uint8_t* map, bool stream) {
  std::size_t k = 0;
#if KORVALIS_MAP_VECTOR
  if (kit::VectorKernelsOn()) {
    if (stream) {
      // Streaming stores take whole aligned vectors: the first pixels up to that point (at
      // most 31, as 3 and 32 share no factor) go through the loop.
      while (k < n && (reinterpret_cast<std::uintptr_t>(map + 3 * k) & 31) != 0) ++k;
      MapPixelsLoop(rgb, k, map);
      k += MapPixelsVector<true>(rgb + 3 * k, n - k, map + 3 * k);
    } else {
      k = MapPixelsVector<false>(rgb, n, map);
    }
  }
#endif
  MapPixelsLoop(rgb + 3 * k, n - k, map + 3 * k);
}
