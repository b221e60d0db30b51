// Printing a large pattern: a 24 x 36 inch pattern of 4000 x 6000 pixels tiled over Letter
// pages at 600 dpi with 1/8 inch lines. Each page resamples its share to the 1000-pixel
// temporary, thins and thickens its lines and hands it to the page; here the page is a
// memory buffer at a quarter of the printer's resolution, the temporary stretched onto it
// by nearest sampling (the printer does that stretch on paper). Memory stays at the
// temporaries' size whatever the printer's resolution: peak RSS is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstring>
#include <vector>

#include "imaging/raster_image.h"
#include "view/PrintLayout.h"
#include "view/PrintRender.h"

namespace {

constexpr int kImageW = 4000, kImageH = 6000;
constexpr int kPageScale = 4;  // the page buffer holds one pixel per 4 x 4 device pixels

const CRasterImage& Pattern() {
  static CRasterImage* picture = [] {
    auto* img = new CRasterImage;
    if (img->Create(kImageW, kImageH, 24) != 0) return img;
    // White paper with a lattice and diagonals of 5-pixel black lines, like a drawn pattern.
    for (int y = 0; y < kImageH; ++y) {
      std::uint8_t* row = img->GetBits() + static_cast<std::size_t>(y) * img->GetRowBytes();
      for (int x = 0; x < kImageW; ++x) {
        const bool line = (x % 331) < 5 || (y % 277) < 5 || ((x + y) % 613) < 5 || ((x - y + 60000) % 701) < 5;
        const std::uint8_t v = line ? 0 : 255;
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
      }
    }
    return img;
  }();
  return *picture;
}

class MemoryPage final : public view::IPrintCanvas {
public:
  MemoryPage(int w, int h)
      : m_w(w / kPageScale), m_h(h / kPageScale), m_rgb(static_cast<std::size_t>(m_w) * m_h * 3, 255) {}
  bool StretchImage(const CRasterImage& image, const kit::KitRect& t) override {
    const int l = t.left / kPageScale, r = t.right / kPageScale, top = t.top / kPageScale, b = t.bottom / kPageScale;
    if (r <= l || b <= top) return true;
    for (int y = top; y < b && y < m_h; ++y) {
      const unsigned sy = static_cast<unsigned>(static_cast<std::int64_t>(y - top) * image.m_height / (b - top));
      const std::uint8_t* src = image.GetBits() + static_cast<std::size_t>(sy) * image.GetRowBytes();
      std::uint8_t* dst = m_rgb.data() + (static_cast<std::size_t>(y) * m_w) * 3;
      for (int x = l; x < r && x < m_w; ++x) {
        const unsigned sx = static_cast<unsigned>(static_cast<std::int64_t>(x - l) * image.m_width / (r - l));
        std::memcpy(dst + 3 * x, src + 3 * sx, 3);
      }
    }
    return true;
  }
  kit::KitSize MeasureText(const std::string& text) override { return {60 * static_cast<int>(text.size()), 100}; }
  void DrawNumber(const std::string&, kit::KitPoint, const kit::KitRect&) override {}
  void DrawBorder(const kit::KitRect&) override {}
  void DrawPageNumber(const std::string&, kit::KitPoint) override {}
  std::uint8_t Probe() const { return m_rgb[m_rgb.size() / 2]; }

private:
  int m_w, m_h;
  std::vector<std::uint8_t> m_rgb;
};

view::PrintInputs Inputs() {
  view::PrintInputs in;
  in.work = &Pattern();
  in.pattern.width = 24.0f;
  in.pattern.height = 36.0f;
  return in;
}

view::PrintJobSettings Settings(int lineWidth) {
  view::PrintJobSettings s;
  s.lineWidth = lineWidth;
  s.adjustLineWidth = view::DecideAdjustLineWidth(false, lineWidth);
  return s;
}

view::PageGeometry Letter600() {
  const view::PrintPattern p = Inputs().pattern;
  const view::PaperSpec letter;
  const auto portrait = view::MakePageGeometry(letter, view::PageOrientation::Portrait, 600, 600);
  const auto landscape = view::MakePageGeometry(letter, view::PageOrientation::Landscape, 600, 600);
  const auto o = view::ChooseOrientation(0, view::CountPrintPages(p, portrait), view::CountPrintPages(p, landscape));
  return o == view::PageOrientation::Portrait ? portrait : landscape;
}

double PeakRssMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The once-per-job trim of the picture to its line skeleton (thinning the whole picture).
void BM_PrintJobBegin(benchmark::State& state) {
  Pattern();
  for (auto _ : state) {
    view::PrintJobRenderer r;
    benchmark::DoNotOptimize(r.Begin(Inputs(), Settings(8), Letter600()));
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_PrintJobBegin)->Unit(benchmark::kMillisecond);

// Every page of the job; the time per page is the iteration time over the page count.
void BM_PrintEveryPage(benchmark::State& state) {
  const int lineWidth = static_cast<int>(state.range(0));
  view::PrintJobRenderer r;
  if (!r.Begin(Inputs(), Settings(lineWidth), Letter600())) {
    state.SkipWithError("job did not begin");
    return;
  }
  const view::PageGeometry g = r.Geometry();
  const int pages = r.PageCount();
  for (auto _ : state) {
    for (int page = 1; page <= pages; ++page) {
      MemoryPage canvas(g.horzRes, g.vertRes);
      r.RenderPage(page, canvas);
      benchmark::DoNotOptimize(canvas.Probe());
    }
  }
  state.counters["pages"] = pages;
  state.counters["s_per_page"] = benchmark::Counter(
      static_cast<double>(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
// -1 unchanged, 0 hairthin, 8 for 1/8 inch lines.
BENCHMARK(BM_PrintEveryPage)->Arg(8)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
