// Painting the pattern view: the visible part of a large picture composed into a client
// area the size of a big window, at the zooms the view reaches (4 screen pixels per picture
// pixel, 1:1, a quarter size, and the fit of this picture, about an eighth). A paint must
// keep up with the mouse while scrolling.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_status.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/raster_image.h"
#include "view/ViewRenderer.h"
#include "view/display_pyramid.h"
#include "opencv_anchor.h"

namespace {

constexpr int kImageW = 6000, kImageH = 8000;
constexpr int kClientW = 1600, kClientH = 1000;

const CRasterImage& BigPicture() {
  static CRasterImage* picture = [] {
    auto* img = new CRasterImage;
    if (img->Create(kImageW, kImageH, 24) != 0) return img;
    // Paper with a lattice of dark lines and a gentle tint, like a scanned pattern.
    for (int y = 0; y < kImageH; ++y) {
      std::uint8_t* row = img->GetBits() + static_cast<std::size_t>(y) * img->GetRowBytes();
      for (int x = 0; x < kImageW; ++x) {
        const bool line = (x % 97) < 3 || (y % 89) < 3;
        row[3 * x] = line ? 20 : static_cast<std::uint8_t>(230 + (x & 15));
        row[3 * x + 1] = line ? 20 : static_cast<std::uint8_t>(230 + (y & 15));
        row[3 * x + 2] = line ? 20 : 240;
      }
    }
    return img;
  }();
  return *picture;
}

// Zoom in hundredths (25 = 0.25, four screen pixels per picture pixel).
void BM_ComposeVisiblePart(benchmark::State& state) {
  const float zoom = static_cast<float>(state.range(0)) / 100.0f;
  const bool overlays = state.range(1) != 0;
  // Cold: the picture changes before every paint (a document change), so no reduced copy
  // made by an earlier paint can be used.
  const bool cold = state.range(2) != 0;
  const CRasterImage& picture = BigPicture();
  view::ViewScene scene;
  scene.picture = &picture;
  scene.imageSize = {kImageW, kImageH};
  scene.step = overlays ? 2 : 0;
  scene.crop = {100, 100, 5900, 7900};
  scene.showMeasureLine = overlays;
  scene.measureFrom = {0, 0};
  scene.measureTo = {kImageW, kImageH};
  scene.showNumbers = overlays;
  for (int i = 0; i < 200 && overlays; ++i) scene.labels.push_back({i + 1, {(i * 131) % kImageW, (i * 257) % kImageH}});
  view::RgbCanvas canvas;
  canvas.SetSize(kClientW, kClientH);
  view::ViewRenderer renderer;
  // Scrolled into the middle of the picture, moving a little each paint as a drag does.
  int step = 0;
  for (auto _ : state) {
    const kit::KitPoint scroll{2000 + (step % 16) * 7, 3000 + (step % 16) * 5};
    ++step;
    if (cold) ++scene.pictureVersion;
    const view::ViewLayout layout = view::ComputeLayout({kClientW, kClientH}, scene.imageSize, zoom, scroll);
    renderer.Compose(scene, layout, zoom, canvas);
    benchmark::DoNotOptimize(canvas.GetBits());
  }
  state.counters["px/s"] =
      benchmark::Counter(static_cast<double>(kClientW) * kClientH, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComposeVisiblePart)
    ->ArgsProduct({{25, 100, 400}, {0, 1}, {0}})
    ->Args({400, 0, 1})
    ->Args({800, 0, 0})
    ->Args({800, 0, 1})
    ->ArgNames({"zoom%", "overlays", "cold"})
    ->Unit(benchmark::kMillisecond);

// Making the half-size copy of the whole picture, the work of the first paint at a large
// reduction after the picture changed. Arguments: picture width and height (the 4000 x 5000
// scan and this bench's larger picture); the anchor is OpenCV's 2 x 2 area average.
const CRasterImage& PictureOfSize(int w, int h) {
  if (w == kImageW && h == kImageH) return BigPicture();
  static CRasterImage* scan = [] {
    auto* img = new CRasterImage;
    MustSucceed(img->Create(4000, 5000, 24), "Create");
    const CRasterImage& big = BigPicture();
    for (int y = 0; y < 5000; ++y)
      std::memcpy(img->GetBits() + static_cast<std::size_t>(y) * img->GetRowBytes(),
                  big.GetBits() + static_cast<std::size_t>(y) * big.GetRowBytes(), img->GetRowBytes());
    return img;
  }();
  return *scan;
}

void BM_HalvePicture(benchmark::State& state) {
  // Third argument: 1 the vector halving row, 0 its portable loop.
  const bool vector = state.range(2) != 0;
  kit::UseKitKernels(vector ? kit::KitKernels::Vector : kit::KitKernels::Portable);
  state.SetLabel(vector ? "vector" : "portable");
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const CRasterImage& picture = PictureOfSize(w, h);
  const view::RgbRows rows{picture.GetBits(), static_cast<std::ptrdiff_t>(picture.GetRowBytes()), w, h};
  view::RgbLevel half;
  for (auto _ : state) {
    view::HalveRgb(rows, half);
    benchmark::DoNotOptimize(half.bits.data());
  }
  kit::UseKitKernels(kit::KitKernels::Vector);
}
BENCHMARK(BM_HalvePicture)
    ->Args({4000, 5000, 1})
    ->Args({4000, 5000, 0})
    ->Args({kImageW, kImageH, 1})
    ->Unit(benchmark::kMillisecond);

#if KORVALIS_BENCH_OPENCV
void BM_HalvePictureAnchor(benchmark::State& state) {
  anchor::SingleThreaded();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const CRasterImage& picture = PictureOfSize(w, h);
  const cv::Mat in = anchor::Rgb(picture.GetBits(), w, h, picture.GetRowBytes());
  cv::Mat out((h + 1) / 2, (w + 1) / 2, CV_8UC3);
  for (auto _ : state) {
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_HalvePictureAnchor)->Args({4000, 5000})->Args({kImageW, kImageH})->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
