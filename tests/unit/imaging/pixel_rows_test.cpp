// The row kernels in every form the processor offers (portable loops, AVX2, AVX-512) give
// the same results as plain per-pixel arithmetic, at every length around the block sizes
// and at the limits where a pixel's sum just reaches or misses the level.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/pixel_rows.h"

namespace {

using imaging::Kernels;

class ScopedKernels {
public:
  explicit ScopedKernels(Kernels set) { imaging::UseKernels(set); }
  ~ScopedKernels() { imaging::UseKernels(Kernels::Widest); }
};

constexpr Kernels kAllSets[] = {Kernels::Portable, Kernels::Avx2, Kernels::Widest};
constexpr std::size_t kLengths[] = {0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 127, 128, 129, 200, 257, 4099};
constexpr unsigned kLimits[] = {0, 1, 2, 3, 4, 383, 384, 385, 386, 387, 388, 763, 764, 765, 766};

// Pixels that sit on the edges that matter: sums around the limits (grey 128 is sums
// 384..386), pure white and black stretches long enough to take the whole-block shortcuts,
// and noise.
std::vector<std::uint8_t> Pixels(std::size_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> rgb(3 * count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t stretch = (k / 70) % 5;
    std::uint8_t* p = rgb.data() + 3 * k;
    for (int c = 0; c < 3; ++c) {
      switch (stretch) {
        case 0: p[c] = 255; break;
        case 1: p[c] = 0; break;
        case 2: p[c] = static_cast<std::uint8_t>(127 + rng() % 4); break;
        case 3: p[c] = static_cast<std::uint8_t>(220 + rng() % 25); break;
        default: p[c] = static_cast<std::uint8_t>(rng()); break;
      }
    }
  }
  return rgb;
}

unsigned Sum(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) + p[1] + p[2]; }

TEST(PixelRows, ThresholdMatchesThePixelRuleInEveryForm) {
  for (Kernels set : kAllSets) {
    ScopedKernels use(set);
    for (std::size_t n : kLengths)
      for (unsigned limit : kLimits) {
        std::vector<std::uint8_t> rgb = Pixels(n, static_cast<std::uint32_t>(n * 1000 + limit));
        const std::vector<std::uint8_t> in = rgb;
        imaging::ThresholdPixels(rgb.data(), n, limit);
        for (std::size_t k = 0; k < n; ++k) {
          const std::uint8_t want = Sum(&in[3 * k]) >= limit ? 255 : 0;
          ASSERT_TRUE(rgb[3 * k] == want && rgb[3 * k + 1] == want && rgb[3 * k + 2] == want)
              << "set " << static_cast<int>(set) << " n " << n << " limit " << limit << " pixel " << k;
        }
      }
  }
}

TEST(PixelRows, GreyLevelsAndTheirCountInEveryForm) {
  // Every sum 0..765 once, so the division by three is checked at each of its steps.
  std::vector<std::uint8_t> every;
  for (unsigned s = 0; s <= 765; ++s) {
    const unsigned r = s / 3, g = (s - r) / 2, b = s - r - g;
    every.insert(every.end(),
                 {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)});
  }
  for (Kernels set : kAllSets) {
    ScopedKernels use(set);
    std::vector<std::uint8_t> grey(766);
    imaging::GreyLevels(every.data(), 766, grey.data());
    for (unsigned s = 0; s <= 765; ++s) ASSERT_EQ(grey[s], s / 3) << "sum " << s;
    for (std::size_t n : kLengths) {
      const std::vector<std::uint8_t> rgb = Pixels(n, static_cast<std::uint32_t>(n + 7));
      std::uint64_t want[256] = {}, got[256] = {};
      for (std::size_t k = 0; k < n; ++k) ++want[Sum(&rgb[3 * k]) / 3];
      got[17] = 5;  // counts are added to what the table holds
      want[17] += 5;
      imaging::CountGreyLevels(rgb.data(), n, got);
      for (int g = 0; g < 256; ++g)
        ASSERT_EQ(got[g], want[g]) << "set " << static_cast<int>(set) << " n " << n << " level " << g;
    }
  }
}

TEST(PixelRows, ClassifyAndPaintMatchThePixelRulesInEveryForm) {
  const std::uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {128, 129, 127}, {12, 200, 3}};
  for (Kernels set : kAllSets) {
    ScopedKernels use(set);
    for (std::size_t n : kLengths)
      for (unsigned limit : {0u, 387u, 766u, 200u})
        for (const auto& colour : colours) {
          std::vector<std::uint8_t> rgb = Pixels(n, static_cast<std::uint32_t>(3 * n + limit));
          for (std::size_t k = 5; k < n; k += 11)
            std::copy(colour, colour + 3, rgb.begin() + 3 * k);  // some exact matches
          const std::size_t words = (n + 63) / 64;
          std::vector<std::uint64_t> below(words + 1, 0xdead), same(words + 1, 0xdead), white(words + 1, 0xdead);
          imaging::ClassifyRow(rgb.data(), n, limit, colour, below.data(), same.data(), white.data());
          for (std::size_t k = 0; k < 64 * words; ++k) {
            const bool in = k < n;
            const std::uint8_t* p = &rgb[3 * (in ? k : 0)];
            const bool b = in && Sum(p) < limit, s = in && p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2];
            const bool wh = in && p[0] == 255 && p[1] == 255 && p[2] == 255;
            ASSERT_EQ(((below[k / 64] >> (k % 64)) & 1) != 0, b)
                << "set " << static_cast<int>(set) << " n " << n << " limit " << limit << " pixel " << k;
            ASSERT_EQ(((same[k / 64] >> (k % 64)) & 1) != 0, s) << "n " << n << " pixel " << k;
            ASSERT_EQ(((white[k / 64] >> (k % 64)) & 1) != 0, wh) << "n " << n << " pixel " << k;
          }
          EXPECT_EQ(below[words], 0xdeadu) << "wrote past the row's words";

          // Paint every pixel found below the limit, plus a stripe; nothing else may move.
          std::vector<std::uint64_t> paint(words, 0);
          for (std::size_t k = 0; k < n; ++k)
            if (((below[k / 64] >> (k % 64)) & 1) || k % 7 == 3) paint[k / 64] |= std::uint64_t{1} << (k % 64);
          std::vector<std::uint8_t> painted = rgb;
          painted.push_back(0x5a);  // a guard byte after the row
          imaging::PaintRow(painted.data(), n, paint.data(), colour);
          for (std::size_t k = 0; k < n; ++k) {
            const bool on = (paint[k / 64] >> (k % 64)) & 1;
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(painted[3 * k + c], on ? colour[c] : rgb[3 * k + c]) << "n " << n << " pixel " << k;
          }
          EXPECT_EQ(painted.back(), 0x5a);
        }
  }
}

}  // namespace
