// Picture operations on a 4000 x 5000 24-bit picture, the size of a letter page scanned at
// a few hundred dots per inch. Outputs live outside the timed loop; in-place operations get
// a fresh copy of their input with the timer paused.
//
// --tune-allocator (ours, removed before Google Benchmark sees the arguments) calls
// TuneAllocatorForLargeImages() first, so the effect of keeping freed buffers in the heap
// can be compared run against run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_picture.h"
#include "bench/bench_status.h"
#include "imaging/kit/kit_cropfill.h"
#include "imaging/kit/kit_geometry.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/raster_image.h"
#include "platform/memory_tuning.h"
#include "opencv_anchor.h"

namespace {

constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 5000;

// The scan-like picture, made once.
const CRasterImage& Picture() {
  static CRasterImage p;
  static const bool made = [] {
    DrawScanPicture(p, kWidth, kHeight);
    return true;
  }();
  (void)made;
  return p;
}

const CRasterImage& IndexedPicture() {
  static CRasterImage p;
  static const bool made = [] {
    MustSucceed(p.Create(kWidth, kHeight, 8), "Create");
    p.m_paletteCount = 256;
    for (int i = 0; i < 256; ++i)
      p.m_palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                        static_cast<std::uint8_t>(i * 7), 0};
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x)
        p.GetBits()[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint8_t>((x ^ y) + x / 64);
    return true;
  }();
  (void)made;
  return p;
}

void SetBytes(benchmark::State& state, std::size_t perIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * perIteration));
}

// ---- whole-image operations, as the program calls them (each builds a temporary) ----

void BM_CopyFrom(benchmark::State& state) {
  const CRasterImage& src = Picture();
  CRasterImage dst;
  for (auto _ : state) benchmark::DoNotOptimize(dst.CopyFrom(src));
  SetBytes(state, src.ImageBytes());
}
BENCHMARK(BM_CopyFrom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPalette8ToRgb(benchmark::State& state) {
  const CRasterImage& src = IndexedPicture();
  CRasterImage dst;
  for (auto _ : state) benchmark::DoNotOptimize(src.ConvertToRgb(dst));
  SetBytes(state, 3ull * kWidth * kHeight);
}
BENCHMARK(BM_ConvertPalette8ToRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: output size in percent, resize mode.
void BM_ResizeFrom(benchmark::State& state) {
  const CRasterImage& src = Picture();
  const unsigned w = static_cast<unsigned>(kWidth * state.range(0) / 100);
  const unsigned h = static_cast<unsigned>(kHeight * state.range(0) / 100);
  CRasterImage dst;
  for (auto _ : state) benchmark::DoNotOptimize(dst.ResizeFrom(src, w, h, static_cast<int>(state.range(1))));
  state.SetLabel(state.range(1) == 3 ? (state.range(0) < 100 ? "mode 3: area average" : "mode 3: bicubic")
                                     : "mode 0: bilinear");
  SetBytes(state, 3ull * w * h);
}
BENCHMARK(BM_ResizeFrom)
    ->Args({50, 3})
    ->Args({50, 0})
    ->Args({200, 3})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RotateFast(benchmark::State& state) {
  CRasterImage work;
  for (auto _ : state) {
    state.PauseTiming();
    MustSucceed(work.CopyFrom(Picture()), "CopyFrom");
    state.ResumeTiming();
    benchmark::DoNotOptimize(work.Rotate(0.1, 0xFFFFFF, true));
  }
  SetBytes(state, work.ImageBytes());
}
BENCHMARK(BM_RotateFast)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crop(benchmark::State& state) {
  CRasterImage work;
  for (auto _ : state) {
    state.PauseTiming();
    MustSucceed(work.CopyFrom(Picture()), "CopyFrom");
    state.ResumeTiming();
    benchmark::DoNotOptimize(work.Crop({100, 100, static_cast<int>(kWidth) - 101, static_cast<int>(kHeight) - 101}));
  }
  SetBytes(state, work.ImageBytes());
}
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the kit's pixel work alone, into a buffer made once, beside OpenCV's same call ----
// Pairs read as ratios: BM_Resample/<kind>/<percent> against BM_ResampleAnchor/<kind>/<percent>.

using Resampler = bool (*)(const std::uint8_t*, unsigned, unsigned, std::size_t, std::uint8_t*, unsigned, unsigned,
                           std::size_t, int);

bool AreaAverage(const std::uint8_t* s, unsigned sw, unsigned sh, std::size_t srb, std::uint8_t* d, unsigned dw,
                 unsigned dh, std::size_t drb, int bpp) {
  return kit::ShrinkAreaAverage(s, sw, sh, srb, d, dw, dh, drb, bpp, 1);
}

unsigned Scaled(unsigned size, std::int64_t percent) { return static_cast<unsigned>(size * percent / 100); }

// The kernel form for one case: the second argument 0 runs the portable loops (the slow
// reference each vector form is timed beside), 1 the vector forms.
struct KernelForm {
  explicit KernelForm(benchmark::State& state, int arg) {
    const bool vector = state.range(arg) != 0;
    kit::UseKitKernels(vector ? kit::KitKernels::Vector : kit::KitKernels::Portable);
    state.SetLabel(vector ? "vector" : "portable");
  }
  ~KernelForm() { kit::UseKitKernels(kit::KitKernels::Vector); }
};

void BM_Resample(benchmark::State& state, Resampler fn) {
  const KernelForm form(state, 1);
  const CRasterImage& src = Picture();
  const unsigned w = Scaled(kWidth, state.range(0)), h = Scaled(kHeight, state.range(0));
  std::vector<std::uint8_t> out(3ull * w * h + 3);
  for (auto _ : state)
    if (!fn(src.GetBits(), kWidth, kHeight, src.GetRowBytes(), out.data(), w, h, 3ull * w, 3))
      state.SkipWithError("resample failed");
  SetBytes(state, 3ull * w * h);
}
BENCHMARK_CAPTURE(BM_Resample, area, AreaAverage)
    ->ArgsProduct({{50, 45, 25}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, bilinear, kit::ResizeBilinear)
    ->ArgsProduct({{50, 45, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, bicubic, kit::ResizeBicubic)
    ->ArgsProduct({{50, 150, 200}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A smooth turn of 1.5 degrees onto a canvas kept between runs: the background round the
// picture and the 16-tap bicubic turn, as CRasterImage::Rotate does them, without the canvas
// allocation.
constexpr double kTurn = 1.5 * 3.14159265358979323846 / 180.0;

struct TurnCanvas {
  kit::KitSize size;
  double minX = 0, minY = 0;
  std::vector<std::uint8_t> bits;
  TurnCanvas() {
    MustSucceed(kit::GetRotatedSize(kWidth, kHeight, kTurn, &size, &minX, &minY) ? 0 : 1, "GetRotatedSize");
    bits.resize(3ull * size.cx * size.cy + 3);
  }
};

void BM_RotateSmooth(benchmark::State& state) {
  const KernelForm form(state, 0);
  const CRasterImage& src = Picture();
  TurnCanvas canvas;
  const unsigned cw = static_cast<unsigned>(canvas.size.cx), ch = static_cast<unsigned>(canvas.size.cy);
  for (auto _ : state) {
    if (!kit::FillRotatedBackground(canvas.bits.data(), 3ull * cw, cw, ch, 3, kWidth, kHeight, kTurn, 0xFFFFFF) ||
        !kit::RotateImage(src.GetBits(), kWidth, kHeight, 3, src.GetRowBytes(), canvas.bits.data(), 3ull * cw, cw, ch,
                          nullptr, 0, kTurn, kit::kRotateBicubic))
      state.SkipWithError("turn failed");
  }
  SetBytes(state, canvas.bits.size());
}
BENCHMARK(BM_RotateSmooth)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#if KORVALIS_BENCH_OPENCV
void BM_ResampleAnchor(benchmark::State& state, int interpolation) {
  anchor::SingleThreaded();
  const CRasterImage& src = Picture();
  const unsigned w = Scaled(kWidth, state.range(0)), h = Scaled(kHeight, state.range(0));
  const cv::Mat in = anchor::Rgb(src.GetBits(), kWidth, kHeight, src.GetRowBytes());
  cv::Mat out(static_cast<int>(h), static_cast<int>(w), CV_8UC3);
  for (auto _ : state) cv::resize(in, out, out.size(), 0, 0, interpolation);
  SetBytes(state, 3ull * w * h);
}
BENCHMARK_CAPTURE(BM_ResampleAnchor, area, cv::INTER_AREA)
    ->Arg(50)
    ->Arg(45)
    ->Arg(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ResampleAnchor, bilinear, cv::INTER_LINEAR)
    ->Arg(50)
    ->Arg(45)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ResampleAnchor, bicubic, cv::INTER_CUBIC)
    ->Arg(50)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same mapping through warpAffine: canvas (x, y) reads source (x' cos a + y' sin a,
// y' cos a - x' sin a) with x' = x + trunc(minX), y' = y + trunc(minY), in a frame whose
// pixel centres sit at half-integers (OpenCV's at integers, hence the -0.5).
void BM_RotateSmoothAnchor(benchmark::State& state) {
  anchor::SingleThreaded();
  const CRasterImage& src = Picture();
  TurnCanvas canvas;
  const double c = std::cos(kTurn), s = std::sin(kTurn);
  const double ox = std::trunc(canvas.minX), oy = std::trunc(canvas.minY);
  const cv::Matx23d map(c, s, c * ox + s * oy - 0.5, -s, c, c * oy - s * ox - 0.5);
  const cv::Mat in = anchor::Rgb(src.GetBits(), kWidth, kHeight, src.GetRowBytes());
  cv::Mat out = anchor::Rgb(canvas.bits.data(), canvas.size.cx, canvas.size.cy, 3ull * canvas.size.cx);
  for (auto _ : state)
    cv::warpAffine(in, out, map, out.size(), cv::INTER_CUBIC | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(255, 255, 255));
  SetBytes(state, canvas.bits.size());
}
BENCHMARK(BM_RotateSmoothAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tune-allocator") == 0)
      TuneAllocatorForLargeImages();
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
