// The five steps on a large scan: a 4000 x 5000 scan taken in (the document brings it under
// its pixel cap, about 2722 x 3402), each timed from the user's action to the pattern view's
// picture composed again in a large window at the fit zoom: a black-and-white level change
// (with and without Outline), the automatic level, entering the black-and-white and the
// size-and-colour steps, and one Turn.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_status.h"
#include "document/KorvalisDoc.h"
#include "platform/DocNotices.h"
#include "platform/Profile.h"
#include "shell/BlackWhiteStep.h"
#include "shell/StepFlow.h"
#include "shell/StraightenStep.h"
#include "view/ViewCore.h"

namespace {

constexpr unsigned kScanW = 4000, kScanH = 5000;

// A scanned line pattern: off-white paper with a little grain, dark strokes 4 to 6 pixels
// wide in a lattice with diagonals, a grey margin band where the scanner lid shows.
void MakeScan(CRasterImage& scan) {
  if (scan.Create(kScanW, kScanH, 24) != 0) return;
  std::uint32_t seed = 12345;
  for (unsigned y = 0; y < kScanH; ++y) {
    std::uint8_t* row = scan.GetBits() + static_cast<std::size_t>(y) * scan.GetRowBytes();
    for (unsigned x = 0; x < kScanW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = static_cast<int>(seed >> 28);
      const bool margin = x < 120 || y < 120 || x >= kScanW - 120 || y >= kScanH - 120;
      const bool line = (x % 173) < 5 || (y % 211) < 6 || ((x + y) % 389) < 4;
      const int v = margin ? 150 + grain : (line ? 30 + grain : 228 + grain);
      std::memset(row + 3 * x, v, 3);
    }
  }
}

struct Rig {
  CKorvalisDoc doc;
  platform::WindowNotices notices;
  platform::MemoryProfile profile;
  view::ViewCore core;
  CRasterImage uncropped;  // the working image as the crop step leaves it

  Rig() {
    platform::DocServices services;
    services.notices = &notices;
    services.profile = &profile;
    doc.SetServices(services);
    notices.SetView(&core);
    core.SetDocument(&doc);
    core.OnSize({1600, 1000});
    CRasterImage scan;
    MakeScan(scan);
    doc.SetNewImage(scan);
    doc.m_step = kStepCrop;
    shell::EnterStep(doc);
    (void)uncropped.CopyFrom(doc.m_work);
    core.Compose();
  }

  // Back to the start of the black-and-white step: the uncropped picture, as Next leaves it.
  void BeforeBlackWhite() {
    (void)doc.m_work.CopyFrom(uncropped);
    doc.m_stepSource.Free();
    doc.m_colored.Free();
    doc.m_history.resize(2);
    doc.m_step = kStepBlackWhite;
  }
};

Rig& TheRig() {
  static Rig* rig = new Rig;
  return *rig;
}

void BM_EnterBlackWhiteStep(benchmark::State& state) {
  Rig& rig = TheRig();
  for (auto _ : state) {
    state.PauseTiming();
    rig.BeforeBlackWhite();
    state.ResumeTiming();
    shell::EnterStep(rig.doc);
    // The panel's start: it converts at the automatic level straight away.
    shell::BlackWhiteStep step(rig.doc, rig.profile);
    step.Init();
    benchmark::DoNotOptimize(rig.core.Compose());
  }
  state.counters["width"] = rig.doc.m_work.m_width;
  state.counters["height"] = rig.doc.m_work.m_height;
}

void BM_EnterSizeColorStep(benchmark::State& state) {
  Rig& rig = TheRig();
  rig.BeforeBlackWhite();
  shell::EnterStep(rig.doc);
  shell::BlackWhiteStep bw(rig.doc, rig.profile);
  bw.Init();
  for (auto _ : state) {
    state.PauseTiming();
    rig.doc.m_colored.Free();
    rig.doc.m_step = kStepSizeColor;
    rig.doc.m_history.resize(3);
    state.ResumeTiming();
    shell::EnterStep(rig.doc);
    rig.doc.Notices().UpdateAllViews();
    benchmark::DoNotOptimize(rig.core.Compose());
  }
}

// A finished move of the level slider; argument 1 with Outline ticked.
void BM_LevelChange(benchmark::State& state) {
  Rig& rig = TheRig();
  rig.profile.WriteInt("", shell::kProfileOutline, static_cast<int>(state.range(0)));
  rig.BeforeBlackWhite();
  shell::EnterStep(rig.doc);
  shell::BlackWhiteStep step(rig.doc, rig.profile);
  step.Init();
  rig.core.Compose();
  int n = 0;
  for (auto _ : state) {
    step.OnLevelChanged(120 + (n++ & 7));
    benchmark::DoNotOptimize(rig.core.Compose());
  }
  rig.profile.WriteInt("", shell::kProfileOutline, 0);
}

void BM_AutomaticLevel(benchmark::State& state) {
  Rig& rig = TheRig();
  rig.BeforeBlackWhite();
  shell::EnterStep(rig.doc);
  shell::BlackWhiteStep step(rig.doc, rig.profile);
  step.Init();
  for (auto _ : state) {
    step.OnAutomaticClicked();
    benchmark::DoNotOptimize(rig.core.Compose());
  }
}

// One click of Turn with the slider at 36 (1.2 degrees) from a straight picture.
void BM_Turn(benchmark::State& state) {
  Rig& rig = TheRig();
  rig.BeforeBlackWhite();
  rig.doc.m_step = kStepStraighten;
  rig.doc.m_angle = 0.0;
  const double step = shell::TurnStepRadians(36, 60);
  for (auto _ : state) {
    state.PauseTiming();
    // Each click starts straight: the kept picture back in the working image.
    if (rig.doc.m_stepSource.IsValid()) MustSucceed(rig.doc.m_work.TakeOver(rig.doc.m_stepSource), "TakeOver");
    rig.doc.m_angle = 0.0;
    state.ResumeTiming();
    shell::Turn(rig.doc, step);
    rig.core.UpdateScrollBars();
    rig.doc.Notices().UpdateAllViews();
    benchmark::DoNotOptimize(rig.core.Compose());
  }
}

BENCHMARK(BM_EnterBlackWhiteStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterSizeColorStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelChange)->Arg(0)->Arg(1)->ArgName("outline")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutomaticLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Turn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
