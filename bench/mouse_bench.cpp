// A colouring click on a large pattern, from the press to the view's picture composed
// again (what the window then copies to the screen), and one step of a crop drag. The
// pattern is 6000 x 8000 with pieces of about 90 x 100 pixels and one piece of about
// 5 million pixels; the view is a large window at the fit zoom. Each click recolours the
// piece (two glasses in turn), as a person trying colours does.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "document/KorvalisDoc.h"
#include "view/GlassPalette.h"
#include "view/MouseTools.h"
#include "view/ViewCore.h"
#include "view/ViewGeometry.h"

namespace {

constexpr unsigned kW = 6000, kH = 8000;

class BenchPalette final : public view::IGlassPalette {
public:
  BenchPalette() {
    for (int i = 0; i < view::kPaletteEntries; ++i) {
      entries[i].m_color = kit::MakeColorRef(static_cast<std::uint8_t>(25 * i), 120, 200);
      entries[i].LoadTexture();
    }
  }
  int GetCurrentIndex() const override { return current; }
  const CGlass& GetCurrentGlass() const override { return entries[current]; }
  CGlass& GetCurrentGlass() override { return entries[current]; }
  const CGlass& GetEntry(int i) const override { return entries[i]; }
  void SetEntry(int i, const CGlass& g) override { entries[i] = g; }
  void SelectEntry(int i) override { current = i; }
  std::array<CGlass, view::kPaletteEntries> entries;
  int current = 0;
};

struct Rig {
  CKorvalisDoc doc;
  view::ViewCore core;
  view::MouseTools tools{core};
  BenchPalette palette;

  Rig() {
    CRasterImage& w = doc.m_work;
    if (w.Create(kW, kH, 24) != 0) return;
    for (unsigned y = 0; y < kH; ++y) {
      std::uint8_t* row = w.GetBits() + static_cast<std::size_t>(y) * w.GetRowBytes();
      for (unsigned x = 0; x < kW; ++x) {
        // A lattice of pieces, but the top-left 2500 x 2000 block is one big piece.
        const bool big = x < 2500 && y < 2000 && x > 2 && y > 2;
        const bool line = !big && ((x % 90) < 3 || (y % 100) < 3);
        std::memset(row + 3 * x, line ? 0 : 255, 3);
      }
    }
    (void)doc.m_colored.CopyFrom(doc.m_work);
    doc.BuildPieceMap();
    doc.m_step = kStepSizeColor;
    core.SetDocument(&doc);
    core.OnSize({1600, 1000});
    core.SetZoom(0.0f);
    tools.SetPalette(&palette);
    // The first click switches the view to the coloured picture; time the ones after it.
    tools.OnLeftDown(core.ImageToView({4000, 5050}), false);
    core.Compose();
  }
};

Rig& TheRig() {
  static Rig* rig = new Rig;
  return *rig;
}

void ClickAndCompose(benchmark::State& state, kit::KitPoint at) {
  Rig& rig = TheRig();
  const kit::KitPoint client = rig.core.ImageToView(at);
  int n = 0;
  for (auto _ : state) {
    rig.palette.current = (n++ & 1) ? 1 : 2;
    rig.tools.OnLeftDown(client, false);
    benchmark::DoNotOptimize(rig.core.Compose());
  }
}

void BM_ClickTypicalPiece(benchmark::State& state) { ClickAndCompose(state, {3045, 4050}); }
void BM_ClickFiveMegapixelPiece(benchmark::State& state) { ClickAndCompose(state, {1200, 1000}); }

void BM_CropDragStep(benchmark::State& state) {
  Rig& rig = TheRig();
  rig.doc.m_step = kStepCrop;
  rig.doc.m_crop = {100, 100, 5900, 7900};
  rig.doc.ConstrainCrop();
  rig.core.Refresh();
  rig.core.Compose();
  const kit::KitPoint corner = rig.core.ImageToView({rig.doc.m_crop.right, rig.doc.m_crop.bottom});
  rig.tools.OnLeftDown(corner, false);
  int n = 0;
  for (auto _ : state) {
    const int d = (n++ & 7) * 3;
    rig.tools.OnDrag({corner.x - d, corner.y - d});
    rig.core.Invalidate();
    benchmark::DoNotOptimize(rig.core.Compose());
  }
  rig.doc.m_step = kStepSizeColor;
}

BENCHMARK(BM_ClickTypicalPiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClickFiveMegapixelPiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CropDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
