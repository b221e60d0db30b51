// Colouring a finished pattern: building the piece map, filling pieces of several sizes with
// their texture, and numbering about 2000 pieces, on a 4000 x 5000 pattern drawn here (a
// wavy network of 1-px and 3-px lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_status.h"
#include "document/KorvalisDoc.h"
#include "document/PatternDetails.h"
#include "document/PatternFile.h"
#include "document/SeedFill.h"
#include "imaging/kit/kit_kernels.h"
#include "opencv_anchor.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 5000;

// Lines every `spacing` pixels, alternately 1 and 3 pixels wide, bent by a few pixels so
// runs do not line up. With openQuadrant the top-left quarter has no inner lines: one piece
// of about 5 million pixels. A margin leaves that much blank paper round the pattern, inside
// a 3-px frame: with 112 the paper is one piece of about 2 million pixels whose box is the
// whole picture.
void DrawPattern(CRasterImage& img, int spacing, bool openQuadrant, int margin = 0) {
  img.Free();
  MustSucceed(img.Create(kWidth, kHeight, 24), "Create");
  std::memset(img.GetBits(), 0xFF, img.ImageBytes());
  auto black = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
      std::memset(img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes() + 3 * static_cast<std::size_t>(x), 0,
                  3);
  };
  auto inQuadrant = [&](int x, int y) { return openQuadrant && x < kWidth / 2 - 8 && y < kHeight / 2 - 8; };
  for (int k = 0; k * spacing < kWidth; ++k) {
    const int thick = (k % 2) ? 3 : 1;
    for (int y = 0; y < kHeight; ++y) {
      const int x = k * spacing + static_cast<int>(std::lround(4 * std::sin(y / 37.0 + k)));
      if (inQuadrant(x, y) && k * spacing != kWidth / 2) continue;
      for (int t = 0; t < thick; ++t) black(x + t, y);
    }
  }
  for (int k = 0; k * spacing < kHeight; ++k) {
    const int thick = (k % 2) ? 1 : 3;
    for (int x = 0; x < kWidth; ++x) {
      const int y = k * spacing + static_cast<int>(std::lround(4 * std::sin(x / 41.0 + k)));
      if (inQuadrant(x, y) && k * spacing != kHeight / 2) continue;
      for (int t = 0; t < thick; ++t) black(x, y + t);
    }
  }
  // The quadrant's own border.
  if (openQuadrant) {
    for (int y = 0; y < kHeight / 2; ++y) black(kWidth / 2, y);
    for (int x = 0; x < kWidth / 2; ++x) black(x, kHeight / 2);
  }
  if (margin > 0) {
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes();
      for (int x = 0; x < kWidth; ++x) {
        const int edge = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y});
        if (edge < margin)
          std::memset(row + 3 * static_cast<std::size_t>(x), 0xFF, 3);
        else if (edge < margin + 3)
          std::memset(row + 3 * static_cast<std::size_t>(x), 0, 3);
      }
    }
  }
}

CGlass TexturedGlass(int variant) {
  // A 64 x 64 texture of distinct pixels, as a loaded texture would be.
  CGlass g;
  g.m_type = 0;
  g.m_color = static_cast<kit::ColorRef>(0x203040 + variant);
  MustSucceed(g.m_texture.Create(64, 64, 24), "Create");
  for (unsigned y = 0; y < 64; ++y)
    for (unsigned x = 0; x < 64; ++x)
      g.m_texture.SetPixel(kit::MakeColorRef(static_cast<int>(x * 4), static_cast<int>(y * 4), variant), x, y);
  return g;
}

struct PatternDoc {
  CKorvalisDoc doc;
  explicit PatternDoc(int spacing, bool openQuadrant, int margin = 0) {
    DrawPattern(doc.m_colored, spacing, openQuadrant, margin);
    doc.BuildPieceMap();
    g_nextPieceId = 0;
  }
};

void BM_BuildPieceMap(benchmark::State& state) {
  PatternDoc p(88, false);
  for (auto _ : state) {
    p.doc.BuildPieceMap();
    benchmark::DoNotOptimize(p.doc.m_pieceMap.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BuildPieceMap)->Unit(benchmark::kMillisecond);

// The map's pixel pass alone, into a map made once: the part the anchor below compares with.
// Argument: 1 the vector pass, 0 the portable loop.
void BM_BuildMapRows(benchmark::State& state) {
  const bool vector = state.range(0) != 0;
  kit::UseKitKernels(vector ? kit::KitKernels::Vector : kit::KitKernels::Portable);
  state.SetLabel(vector ? "vector" : "portable");
  PatternDoc p(88, false);
  const CRasterImage& c = p.doc.m_colored;
  CRasterImage map;
  MustSucceed(map.Create(c.m_width, c.m_height, 24), "Create");
  for (auto _ : state) {
    BuildMapRows(c.GetBits(), c.GetRowBytes(), map.GetBits(), map.GetRowBytes(), kWidth, kHeight);
    benchmark::DoNotOptimize(map.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  kit::UseKitKernels(kit::KitKernels::Vector);
}
BENCHMARK(BM_BuildMapRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#if KORVALIS_BENCH_OPENCV
// Two anchors: a bare per-pixel pass over the same bytes in and out (bitwise not, bound by
// memory like the map build) and the same arithmetic as a 3 x 3 colour transform giving
// ((R + G + B) / 3, 0, 0) (OpenCV's float path, about twice the bare pass).
void BM_BuildMapRowsAnchor(benchmark::State& state) {
  anchor::SingleThreaded();
  PatternDoc p(88, false);
  const CRasterImage& c = p.doc.m_colored;
  const cv::Mat in = anchor::Rgb(c.GetBits(), kWidth, kHeight, c.GetRowBytes());
  cv::Mat out(kHeight, kWidth, CV_8UC3);
  const cv::Matx33f m(1.f / 3, 1.f / 3, 1.f / 3, 0, 0, 0, 0, 0, 0);
  for (auto _ : state) {
    if (state.range(0) == 0)
      cv::bitwise_not(in, out);
    else
      cv::transform(in, out, m);
    benchmark::DoNotOptimize(out.data);
  }
  state.SetLabel(state.range(0) == 0 ? "bitwise_not" : "transform");
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BuildMapRowsAnchor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

// The whole colouring click (texture, fill, record, label point, numbering), refilling the
// same piece with two glasses in turn. The counter is set aside the timing so ids alternate.
void FillClick(benchmark::State& state, int spacing, bool openQuadrant, kit::KitPoint seed, int margin = 0) {
  PatternDoc p(spacing, openQuadrant, margin);
  CGlass glasses[2] = {TexturedGlass(1), TexturedGlass(2)};
  // Colour every other piece first, so numbering has records to work through.
  CGlass other = TexturedGlass(3);
  for (int y = spacing / 2; y < kHeight; y += 2 * spacing)
    for (int x = spacing / 2; x < kWidth; x += spacing) p.doc.FillPiece({x, y}, other, 32);
  const int base = g_nextPieceId + 10;
  std::int64_t pixels = 0;
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int label = static_cast<int>(
        p.doc.m_pieceMap.GetPixel24(static_cast<unsigned>(seed.x), static_cast<unsigned>(seed.y)) >> 8);
    g_nextPieceId = (label == base + 1) ? base + 1 : base;
    state.ResumeTiming();
    if (!p.doc.FillPiece(seed, glasses[turn ^= 1], 32)) state.SkipWithError("fill refused");
    pixels += p.doc.m_pieces.at(g_nextPieceId).pixelCount;
  }
  state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels) / state.iterations());
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(p.doc.m_pieces.size()));
  state.SetItemsProcessed(pixels);
}

void BM_FillLargePiece(benchmark::State& state) { FillClick(state, 88, true, {500, 500}); }
BENCHMARK(BM_FillLargePiece)->Unit(benchmark::kMillisecond);

// The paper round the pattern: about 2 million pixels in a ring whose box is the whole
// picture. Read beside BM_ScanLineFillMargin, the fill alone.
void BM_FillMargin(benchmark::State& state) { FillClick(state, 88, false, {10, 10}, 112); }
BENCHMARK(BM_FillMargin)->Unit(benchmark::kMillisecond);

void BM_FillTypicalPiece(benchmark::State& state) { FillClick(state, 250, false, {1125, 1125}); }
BENCHMARK(BM_FillTypicalPiece)->Unit(benchmark::kMicrosecond);

void BM_FillSmallPiece(benchmark::State& state) { FillClick(state, 88, false, {1100, 1100}); }
BENCHMARK(BM_FillSmallPiece)->Unit(benchmark::kMicrosecond);

// The scan-line fill alone, with the texture painted: pixels per second.
void ScanLineFill(benchmark::State& state, bool openQuadrant, kit::KitPoint seed, int margin) {
  PatternDoc p(88, openQuadrant, margin);
  CGlass g = TexturedGlass(1);
  FillImages images;
  MakeFillImages(p.doc.m_pieceMap, p.doc.m_colored, g.m_texture, images);
  std::int64_t pixels = 0;
  int id = 1;
  for (auto _ : state) {
    id = (id == 1) ? 2 : 1;
    pixels += SeedFillRegion(images, seed.x, seed.y, id, 32).pixelCount;
  }
  state.SetItemsProcessed(pixels);
}

// The label point of the paper margin: from the fill's runs (as a click takes it) and, as
// the slow reference, from the map over the piece's box (the whole picture).
void BM_LabelPointMargin(benchmark::State& state) {
  PatternDoc p(88, false, 112);
  CGlass g = TexturedGlass(1);
  FillImages images;
  MakeFillImages(p.doc.m_pieceMap, p.doc.m_colored, g.m_texture, images);
  std::vector<FillRun> runs;
  const FillResult f = SeedFillRegion(images, 10, 10, 1, 32, &runs);
  const int l = static_cast<int>(f.box.left), t = static_cast<int>(f.box.top);
  const int r = static_cast<int>(f.box.right), b = static_cast<int>(f.box.bottom);
  const bool fromRuns = state.range(0) != 0;
  state.SetLabel(fromRuns ? "runs" : "map");
  for (auto _ : state) {
    benchmark::DoNotOptimize(fromRuns
                                 ? PieceLabelPointOfRuns(runs, l, t, r, b)
                                 : PieceLabelPoint(images.map, images.mapRowBytes, kWidth, kHeight, 1, l, t, r, b));
  }
}
BENCHMARK(BM_LabelPointMargin)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ScanLineFillLarge(benchmark::State& state) { ScanLineFill(state, true, {500, 500}, 0); }
BENCHMARK(BM_ScanLineFillLarge)->Unit(benchmark::kMillisecond);

void BM_ScanLineFillMargin(benchmark::State& state) { ScanLineFill(state, false, {10, 10}, 112); }
BENCHMARK(BM_ScanLineFillMargin)->Unit(benchmark::kMillisecond);

void BM_NumberPieces(benchmark::State& state) {
  PatternDoc p(88, false);
  CGlass glasses[3] = {TexturedGlass(1), TexturedGlass(2), TexturedGlass(3)};
  int k = 0;
  for (int y = 44; y < kHeight; y += 88)
    for (int x = 44; x < kWidth; x += 88) p.doc.FillPiece({x, y}, glasses[k++ % 3], 32);
  for (auto _ : state) {
    p.doc.NumberPieces();
    benchmark::ClobberMemory();
  }
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(p.doc.m_pieces.size()));
}
BENCHMARK(BM_NumberPieces)->Unit(benchmark::kMillisecond);

// The whole pattern coloured: about 2500 pieces in three glasses, at the colouring step,
// printed 24 x 30 inches.
struct ColouredPattern : PatternDoc {
  ColouredPattern() : PatternDoc(88, false) {
    MustSucceed(doc.m_work.CopyFrom(doc.m_colored), "CopyFrom");
    CGlass glasses[3] = {TexturedGlass(1), TexturedGlass(2), TexturedGlass(3)};
    int k = 0;
    for (int y = 44; y < kHeight; y += 88)
      for (int x = 44; x < kWidth; x += 88) doc.FillPiece({x, y}, glasses[k++ % 3], 32);
    doc.m_step = kStepSizeColor;
    doc.m_width = 24.0f;
    doc.m_height = 30.0f;
  }
};

void BM_PatternDetails(benchmark::State& state) {
  ColouredPattern p;
  for (auto _ : state) benchmark::DoNotOptimize(BuildPatternDetailsReport(p.doc));
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(p.doc.m_pieces.size()));
}
BENCHMARK(BM_PatternDetails)->Unit(benchmark::kMillisecond);

std::string BenchFile() { return "/tmp/pieces-bench-" + std::to_string(getpid()) + ".kvp"; }

void BM_SavePatternFile(benchmark::State& state) {
  ColouredPattern p;
  const std::string path = BenchFile();
  for (auto _ : state) benchmark::DoNotOptimize(p.doc.OnSaveDocument(path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    std::fseek(f, 0, SEEK_END);
    state.counters["file_MB"] = benchmark::Counter(static_cast<double>(std::ftell(f)) / 1e6);
    std::fclose(f);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SavePatternFile)->Unit(benchmark::kMillisecond);

void BM_OpenPatternFile(benchmark::State& state) {
  const std::string path = BenchFile();
  {
    ColouredPattern p;
    p.doc.OnSaveDocument(path);
  }
  CKorvalisDoc doc;
  for (auto _ : state) benchmark::DoNotOptimize(doc.OnOpenDocument(path));
  state.counters["pieces"] = benchmark::Counter(static_cast<double>(doc.m_pieces.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenPatternFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
