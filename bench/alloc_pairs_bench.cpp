// What the allocator costs each picture operation, in one run. Every operation is run as the
// program runs it (its result made afresh, the old one freed) beside its anchor: the same
// pixel work into a buffer made once. The two differ only by the allocation, so an allocator
// change shows here as time and page faults on every line at once.
//
//   alloc_pairs_bench [--runs N] [--untuned] [--only TEXT]
//
// Each line gives medians of N runs (10 by default), the operation and its anchor taken in
// turn so a change in the machine's load falls on both; one round before them is not
// counted, as the program's second run of an operation finds the heap as its first left it.
// Beside the wall clock it gives the process's processor time (every thread, the kernel's
// page-fault work included), which other programs on a busy machine leave alone, and the
// page faults of the call, which do not depend on the load at all. The allocator is tuned
// as the program's main tunes it unless --untuned is given.
#include <sys/resource.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_picture.h"
#include "bench/bench_status.h"
#include "document/KorvalisDoc.h"
#include "document/SeedFill.h"
#include "imaging/kit/kit_cropfill.h"
#include "imaging/kit/kit_geometry.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/raster_image.h"
#include "platform/memory_tuning.h"

namespace {

constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 5000;
constexpr double kTurn = 1.5 * 3.14159265358979323846 / 180.0;

long Faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

// A black-and-white line picture as 24-bit: white paper, a grid of 1- and 3-px lines every
// 88 px (about 2000 cells), except the top-left quarter: one piece of 5 million pixels.
void DrawLines(CRasterImage& p) {
  MustSucceed(p.Create(kWidth, kHeight, 24), "Create");
  std::memset(p.GetBits(), 0xFF, p.ImageBytes());
  for (unsigned y = 0; y < kHeight; ++y) {
    std::uint8_t* row = p.GetBits() + static_cast<std::size_t>(y) * p.GetRowBytes();
    for (unsigned x = 0; x < kWidth; ++x) {
      const unsigned tx = (x % 176 < 88) ? 1 : 3, ty = (y % 176 < 88) ? 3 : 1;
      const bool open = x < kWidth / 2 && y < kHeight / 2;
      const bool border = (x == kWidth / 2 && y <= kHeight / 2) || (y == kHeight / 2 && x <= kWidth / 2);
      if (border || (!open && (x % 88 < tx || y % 88 < ty))) std::memset(row + 3 * x, 0, 3);
    }
  }
}

struct Figures {
  double ms = 0;     // wall clock
  double cpuMs = 0;  // the process's processor time, every thread: what other programs' load leaves alone
  long faults = 0;
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Samples {
  std::vector<double> ms, cpuMs;
  std::vector<long> faults;
  Figures Medians() const { return {Median(ms), Median(cpuMs), Median(faults)}; }
};

// `prepare` runs untimed before the call (an in-place operation gets its input back).
void TimeOnce(const std::function<void()>& prepare, const std::function<void()>& call, Samples* into) {
  if (prepare) prepare();
  const long f0 = Faults();
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  call();
  const auto t1 = std::chrono::steady_clock::now();
  const double c1 = CpuMs();
  const long f1 = Faults();
  if (!into) return;
  into->ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  into->cpuMs.push_back(c1 - c0);
  into->faults.push_back(f1 - f0);
}

struct Pair {
  const char* name;
  std::function<void()> prepare;
  std::function<void()> call;
  const char* anchorName;
  std::function<void()> anchor;
};

void Check(bool ok, const char* what) { MustSucceed(ok ? 0 : 1, what); }

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  bool tune = true;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--untuned")
      tune = false;
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--untuned] [--only TEXT]\n", argv[0]);
      return 2;
    }
  }
  if (tune) TuneAllocatorForLargeImages();

  CRasterImage scan, lines;
  DrawScanPicture(scan, kWidth, kHeight);
  DrawLines(lines);
  const std::size_t rowBytes = scan.GetRowBytes();

  CKorvalisDoc doc;
  MustSucceed(doc.m_colored.CopyFrom(lines), "CopyFrom");
  doc.BuildPieceMap();
  CRasterImage keptMap;
  MustSucceed(keptMap.Create(kWidth, kHeight, 24), "Create");

  kit::KitSize turned;
  Check(kit::GetRotatedSize(kWidth, kHeight, kTurn, &turned, nullptr, nullptr), "GetRotatedSize");
  CRasterImage keptCanvas, work, result, kept;
  MustSucceed(keptCanvas.Create(turned, 24), "Create");
  MustSucceed(kept.Create(2 * kWidth, 2 * kHeight, 24), "Create");

  CGlass glass;
  MustSucceed(glass.m_texture.Create(64, 64, 24), "Create");
  std::memset(glass.m_texture.GetBits(), 0x80, glass.m_texture.ImageBytes());
  // The large piece at the top left, refilled each run.
  const kit::KitPoint seed{500, 500};
  int id = 1;  // of the anchor's fill: two ids in turn, so each run refills the piece

  // The turn's anchor: the same background and turn into the canvas made once.
  auto turnIntoKeptCanvas = [&](int kernel) {
    return [&, kernel] {
      const unsigned cw = keptCanvas.m_width, ch = keptCanvas.m_height;
      Check(kit::FillRotatedBackground(keptCanvas.GetBits(), keptCanvas.GetRowBytes(), cw, ch, 3, kWidth, kHeight,
                                       kTurn, 0xFFFFFF) &&
                kit::RotateImage(scan.GetBits(), kWidth, kHeight, 3, rowBytes, keptCanvas.GetBits(),
                                 keptCanvas.GetRowBytes(), cw, ch, nullptr, 0, kTurn, kernel),
            "turn");
    };
  };
  auto resample = [&](unsigned w, unsigned h, int mode) {
    return [&, w, h, mode] { MustSucceed(result.ResizeFrom(scan, w, h, mode), "ResizeFrom"); };
  };
  auto resampleKept = [&](unsigned w, unsigned h,
                          bool (*fn)(const std::uint8_t*, unsigned, unsigned, std::size_t, std::uint8_t*, unsigned,
                                     unsigned, std::size_t, int)) {
    return [&, w, h, fn] {
      Check(fn(scan.GetBits(), kWidth, kHeight, rowBytes, kept.GetBits(), w, h, 3ull * w, 3), "resample");
    };
  };
  auto area = [](const std::uint8_t* s, unsigned sw, unsigned sh, std::size_t srb, std::uint8_t* d, unsigned dw,
                 unsigned dh, std::size_t drb,
                 int bpp) { return kit::ShrinkAreaAverage(s, sw, sh, srb, d, dw, dh, drb, bpp, 1); };
  const kit::KitRect cropRect{100, 100, static_cast<int>(kWidth) - 100, static_cast<int>(kHeight) - 100};

  const std::vector<Pair> pairs = {
      {"piece map (BuildPieceMap)", nullptr, [&] { doc.BuildPieceMap(); }, "map rows into a kept map",
       [&] {
         BuildMapRows(doc.m_colored.GetBits(), doc.m_colored.GetRowBytes(), keptMap.GetBits(), keptMap.GetRowBytes(),
                      static_cast<int>(kWidth), static_cast<int>(kHeight));
       }},
      {"smooth turn 1.5 deg (Rotate)", [&] { MustSucceed(work.CopyFrom(scan), "CopyFrom"); },
       [&] { MustSucceed(work.Rotate(kTurn, 0xFFFFFF, false), "Rotate"); }, "background + turn into a kept canvas",
       turnIntoKeptCanvas(kit::kRotateBicubic)},
      {"fast turn 1.5 deg (Rotate)", [&] { MustSucceed(work.CopyFrom(scan), "CopyFrom"); },
       [&] { MustSucceed(work.Rotate(kTurn, 0xFFFFFF, true), "Rotate"); }, "background + turn into a kept canvas",
       turnIntoKeptCanvas(kit::kRotateNearest)},
      {"area shrink to 50% (ResizeFrom 3)", nullptr, resample(kWidth / 2, kHeight / 2, kResizeSmooth),
       "area shrink into a kept buffer", resampleKept(kWidth / 2, kHeight / 2, area)},
      {"bicubic to 150% (ResizeFrom 3)", nullptr, resample(kWidth * 3 / 2, kHeight * 3 / 2, kResizeSmooth),
       "bicubic into a kept buffer", resampleKept(kWidth * 3 / 2, kHeight * 3 / 2, kit::ResizeBicubic)},
      {"bilinear to 50% (ResizeFrom 0)", nullptr, resample(kWidth / 2, kHeight / 2, kResizeFast),
       "bilinear into a kept buffer", resampleKept(kWidth / 2, kHeight / 2, kit::ResizeBilinear)},
      {"white picture (Create + Fill)", nullptr,
       [&] {
         MustSucceed(result.Create(kWidth, kHeight, 24), "Create");
         MustSucceed(result.Fill(0xFFFFFF), "Fill");
       },
       "fill of a kept picture",
       [&] {
         Check(kit::FillImageRect(kept.GetBits(), kWidth, kHeight, 3, rowBytes,
                                  {0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight)}, 0xFFFFFF, 0),
               "fill");
       }},
      {"colouring a large piece (FillPiece)", nullptr, [&] { Check(doc.FillPiece(seed, glass, 32), "FillPiece"); },
       "seed fill of the same piece",
       [&] {
         FillImages images;
         Check(MakeFillImages(doc.m_pieceMap, doc.m_colored, glass.m_texture, images), "MakeFillImages");
         id = id == 1 ? 2 : 1;
         (void)SeedFillRegion(images, seed.x, seed.y, 60000 + id, 32);
       }},
      {"copy (CopyFrom)", nullptr, [&] { MustSucceed(result.CopyFrom(scan), "CopyFrom"); }, "memcpy into a kept buffer",
       [&] { std::memcpy(kept.GetBits(), scan.GetBits(), scan.ImageBytes()); }},
      {"crop 100 px off each side (Crop)", [&] { MustSucceed(work.CopyFrom(scan), "CopyFrom"); },
       [&] {
         MustSucceed(work.Crop({100, 100, static_cast<int>(kWidth) - 101, static_cast<int>(kHeight) - 101}), "Crop");
       },
       "crop into a kept buffer",
       [&] {
         Check(kit::CropImage(scan.GetBits(), kWidth, kHeight, rowBytes, kept.GetBits(), 3ull * (kWidth - 200),
                              cropRect, 3),
               "crop");
       }},
  };

  std::printf("%d runs each, the operation and its anchor in turn; allocator %s\n", runs,
              tune ? "tuned as the program's main tunes it" : "untuned");
  std::printf("medians: wall ms, processor ms (all threads), page faults per run; ratio of processor times\n");
  std::printf("%-35s %8s %8s %6s   %-38s %8s %8s %6s %6s\n", "operation", "wall", "cpu", "faults", "anchor", "wall",
              "cpu", "faults", "ratio");
  for (const Pair& p : pairs) {
    if (!only.empty() && std::string(p.name).find(only) == std::string::npos) continue;
    Samples op, an;
    // The first round finds the heap as set-up left it, not as the operation leaves it.
    for (int i = 0; i <= runs; ++i) {
      TimeOnce(p.prepare, p.call, i == 0 ? nullptr : &op);
      TimeOnce(nullptr, p.anchor, i == 0 ? nullptr : &an);
    }
    const Figures o = op.Medians(), a = an.Medians();
    std::printf("%-35s %8.2f %8.2f %6ld   %-38s %8.2f %8.2f %6ld %6.2f\n", p.name, o.ms, o.cpuMs, o.faults,
                p.anchorName, a.ms, a.cpuMs, a.faults, o.cpuMs / a.cpuMs);
    std::fflush(stdout);
  }
  return 0;
}
