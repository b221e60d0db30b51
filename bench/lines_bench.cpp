// Line operations on a scan-like page: white paper with mild noise, a network of dark
// strokes 3 to 9 px wide and a few large filled dark areas (these set the number of
// thinning iterations, well over a hundred). The picture is generated deterministically,
// so figures from different runs and machines describe the same work.
//
// Each case restores its input into an image allocated once, outside the timed region.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_status.h"
#include "imaging/raster_image.h"

namespace {

// Generates a deterministic scan-like page per size and times thinning, fixed and adaptive
// thresholding, threshold search, outlining and thickening over it. PagesFor builds three inputs
// once per size: the grey page, a copy thresholded at 128, and that copy thinned. Each case copies
// its input into its own working image before the loop. Cases that modify their input restore the
// bytes with timing paused before every timed call. Report converts the iteration count into
// megapixels per second.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  std::uint32_t v = x * 73856093u ^ y * 19349663u ^ (c + 1) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return v;
}

// Small deterministic generator (xorshift), independent of the standard library's.
struct Rng {
  std::uint64_t s;
  double Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    // Keeps the top 53 bits of the state and scales them by 2^-53, giving a value in [0, 1); the
    // state must start nonzero, since xorshift maps zero to zero forever.
    return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
  }
};

void Disc(std::vector<std::uint8_t>& ink, int w, int h, double cx, double cy, double r) {
  // The box is widened by one pixel and clamped to the image, so the disc test below never indexes
  // outside ink. Example: cx = 10.7, r = 1.5 gives x0 = 9, x1 = 13.
  const int x0 = std::max(0, static_cast<int>(cx - r)), x1 = std::min(w - 1, static_cast<int>(cx + r) + 1);
  const int y0 = std::max(0, static_cast<int>(cy - r)), y1 = std::min(h - 1, static_cast<int>(cy + r) + 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) ink[static_cast<std::size_t>(y) * w + x] = 1;
}

void ScanLikePage(CRasterImage& img, int w, int h) {
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * h, 0);
  Rng rng{0x9E3779B97F4A7C15ull};
  // Scales the stroke count with the page size: a 4000 x 5000 page gets 9000 / 12 = 750 strokes.
  const int strokes = (w + h) / 12;
  for (int k = 0; k < strokes; ++k) {
    double x = rng.Next() * w, y = rng.Next() * h, angle = rng.Next() * 6.2832;
    // The stroke width lies in [3, 9) px; Disc takes half of it as the radius.
    const double width = 3 + rng.Next() * 6;
    const int segments = 4 + static_cast<int>(rng.Next() * 8);
    for (int s = 0; s < segments; ++s) {
      angle += (rng.Next() - 0.5) * 1.0;
      const double len = 40 + rng.Next() * 160;
      // Each step moves one pixel along the heading, so consecutive discs overlap into a solid
      // stroke.
      const int steps = static_cast<int>(len);
      for (int t = 0; t < steps; ++t) {
        x += std::cos(angle);
        y += std::sin(angle);
        Disc(ink, w, h, x, y, width / 2);
      }
    }
  }
  // A few large filled areas: the thinning peels them one layer per iteration.
  const int areas = 5;
  for (int k = 0; k < areas; ++k)
    Disc(ink, w, h, (0.15 + 0.7 * rng.Next()) * w, (0.15 + 0.7 * rng.Next()) * h, 0.04 * (w + h) * (0.6 + rng.Next()));
  MustSucceed(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), "Create");
  std::uint8_t* p = img.GetBits();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) {
      // Ink sits near 40 and paper near 232. The hash term adds noise in [-12, 12], so ink stays
      // within 28..52 and paper within 220..244. The fixed threshold of 128 therefore separates
      // them exactly, and no channel leaves 0..255.
      const int base = ink[static_cast<std::size_t>(y) * w + x] ? 40 : 232;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<std::uint8_t>(
            base +
            static_cast<int>(
                Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(c)) %
                25) -
            12);
    }
}

// Inputs built once per size and reused by every case.
struct Pages {
  int w = 0, h = 0;
  CRasterImage scan;  // grey scan-like page
  CRasterImage bw;    // thresholded at 128
  CRasterImage thin;  // thinned
};

Pages& PagesFor(int w, int h) {
  static Pages pages[2];
  // A width of 4000 uses slot 0 and every other width uses slot 1, so the two registered sizes
  // each keep their own inputs.
  Pages& p = pages[w == 4000 ? 0 : 1];
  // Rebuilds only when the slot last held a different size, so later cases at the same size reuse
  // the pages.
  if (p.w != w || p.h != h) {
    p.w = w;
    p.h = h;
    ScanLikePage(p.scan, w, h);
    MustSucceed(p.bw.CopyFrom(p.scan), "CopyFrom");
    p.bw.Threshold(128);
    MustSucceed(p.thin.CopyFrom(p.bw), "CopyFrom");
    MustSucceed(p.thin.ThinLines(), "ThinLines");
  }
  return p;
}

void Restore(CRasterImage& work, const CRasterImage& from) {
  // Copies the source's byte count, so work must already have the source's size; each case ensures
  // this by creating work with CopyFrom from the same page.
  std::memcpy(work.GetBits(), from.GetBits(), from.ImageBytes());
}

void Report(benchmark::State& state, int w, int h) {
  // kIsRate divides this total by the elapsed time, turning pixels processed into a per-second
  // rate.
  state.counters["Mpx/s"] = benchmark::Counter(
      static_cast<double>(w) * h * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ThinLines(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  CRasterImage work;
  MustSucceed(work.CopyFrom(pages.bw), "CopyFrom");
  for (auto _ : state) {
    state.PauseTiming();
    Restore(work, pages.bw);
    state.ResumeTiming();
    benchmark::DoNotOptimize(work.ThinLines());
  }
  Report(state, w, h);
}

void BM_ThresholdFixed(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  CRasterImage work;
  MustSucceed(work.CopyFrom(pages.scan), "CopyFrom");
  for (auto _ : state) {
    state.PauseTiming();
    Restore(work, pages.scan);
    state.ResumeTiming();
    work.Threshold(128);
    benchmark::ClobberMemory();
  }
  Report(state, w, h);
}

void BM_ThresholdAdaptive(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  CRasterImage work;
  MustSucceed(work.CopyFrom(pages.scan), "CopyFrom");
  for (auto _ : state) {
    state.PauseTiming();
    Restore(work, pages.scan);
    state.ResumeTiming();
    work.Threshold(-1);
    benchmark::ClobberMemory();
  }
  Report(state, w, h);
}

void BM_FindAutoThreshold(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  for (auto _ : state) benchmark::DoNotOptimize(pages.scan.FindAutoThreshold());
  Report(state, w, h);
}

void BM_Outline(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  CRasterImage work;
  MustSucceed(work.CopyFrom(pages.bw), "CopyFrom");
  for (auto _ : state) {
    // Writes into work from the unchanged pages.bw, so no restore is needed between iterations.
    work.Outline(pages.bw);
    benchmark::ClobberMemory();
  }
  Report(state, w, h);
}

void BM_ThickenLines(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Pages& pages = PagesFor(w, h);
  CRasterImage work;
  MustSucceed(work.CopyFrom(pages.thin), "CopyFrom");
  for (auto _ : state) {
    state.PauseTiming();
    Restore(work, pages.thin);
    state.ResumeTiming();
    work.ThickenLines(4, 64);
    benchmark::ClobberMemory();
  }
  Report(state, w, h);
}

void Sizes(benchmark::internal::Benchmark* b) {
  // Registers two sizes: 20 and 4 megapixels, each reported in milliseconds.
  b->Args({4000, 5000})->Args({2000, 2000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ThinLines)->Apply(Sizes);
BENCHMARK(BM_ThresholdFixed)->Apply(Sizes);
BENCHMARK(BM_ThresholdAdaptive)->Apply(Sizes);
BENCHMARK(BM_FindAutoThreshold)->Apply(Sizes);
BENCHMARK(BM_Outline)->Apply(Sizes);
BENCHMARK(BM_ThickenLines)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
