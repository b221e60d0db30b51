// Runs the start-up and Open timings of korvalis_bench_app beside their yardsticks (a bare
// wx frame; decoding the picture alone) and prints medians of 10, with the peak memory of
// each. Run it under a display from the build tree (bench/app/run_all.sh does):
//   xvfb-run -a <build>/bin/app_bench_driver <build>/bin [startup|open]
// With no second argument both parts run.
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/KorvalisDoc.h"
#include "imaging/image_file_type.h"
#include "imaging/raster_image.h"

extern char** environ;

namespace {

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs argv, returns the "<name> <ns>" lines it printed, "maxrss" (the child's peak
// resident memory in KiB), "cpu_us" (its processor time, every thread, start to exit) and
// "faults" (its page faults, start to exit).
// `extraEnv` ("NAME=value"), when given, is added to the child's environment.
std::map<std::string, long long> Run(const std::vector<std::string>& argv, const char* extraEnv = nullptr) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  if (extraEnv) env.push_back(const_cast<char*>(extraEnv));
  env.push_back(nullptr);
  pid_t pid = 0;
  const long long start = NowNs();
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) return {};
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const long long cpuUs =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  std::map<std::string, long long> marks{
      {"start", start}, {"maxrss", usage.ru_maxrss}, {"cpu_us", cpuUs}, {"faults", usage.ru_minflt + usage.ru_majflt}};
  char name[32];
  long long ns = 0;
  for (const char* p = text.c_str(); std::sscanf(p, "%31s %lld", name, &ns) == 2;) {
    marks[name] = ns;
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return marks;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2.0;
}

// ---- File Open of a large picture ----

// Open to the first paint may take at most this many times decoding the file alone.
constexpr double kOpenRatioTarget = 1.3;
// Memory an Open may add beyond the pictures it keeps: decoder state, row buffers, the
// window's own drawing.
constexpr double kOpenSlackMib = 8.0;

double Mib(double bytes) { return bytes / (1024.0 * 1024.0); }

// A 6000 x 8000 picture of lines, as a scan of a large pattern would be.
bool WriteLinePicture(const std::string& path, int type) {
  CRasterImage big;
  if (big.Create(6000, 8000, 24) != 0) return false;
  for (unsigned y = 0; y < big.m_height; ++y) {
    std::uint8_t* row = big.GetBits() + static_cast<size_t>(y) * big.GetRowBytes();
    for (unsigned x = 0; x < big.m_width; ++x) {
      const bool line = (x % 97) < 4 || (y % 131) < 4 || ((x + y) % 409) < 5;
      std::memset(row + x * 3, line ? 20 : 245, 3);
    }
  }
  return big.SaveFile(path, type) == 0;
}

// Open to the first paint beside decoding the same file alone (LoadFile, in this process),
// and the peak resident memory of the program's process during the Open beside what it
// held idle just before.
// The memory yardstick: the copies of the capped picture the document keeps (the working
// image and its copy for undo), the view's halved display copies (a third of one copy
// all told) and a few MB.
bool BenchOpenOf(const std::string& bin, const std::string& path, const char* label, int runs) {
  std::vector<double> decode, open, idle, added;
  unsigned w = 0, h = 0;
  for (int i = 0; i < runs; ++i) {
    CRasterImage img;
    const long long t0 = NowNs();
    if (img.LoadFile(path) != 0) return false;
    decode.push_back((NowNs() - t0) / 1e6);
    w = img.m_width;
    h = img.m_height;
    img.Free();
    auto k = Run({bin + "/korvalis_bench_app", "open", path});
    if (!k.count("painted")) continue;
    open.push_back((k["painted"] - k["open"]) / 1e6);
    idle.push_back(k["rss_idle"] / 1024.0);
    added.push_back((k["rss_painted"] - k["rss_idle"]) / 1024.0);
  }
  const IntakeCap cap = IntakeCapFor(w, h);
  const auto cw = static_cast<unsigned>(cap.size.cx), ch = static_cast<unsigned>(cap.size.cy);
  const double copy = Mib(3.0 * cw * ch);
  const double bound = 2.0 * copy + copy / 3.0 + kOpenSlackMib;
  const double ratio = Median(open) / std::max(1e-9, Median(decode));
  std::printf(
      "%u x %u %s: decode alone %.1f ms, File Open to first paint %.1f ms, ratio %.2f (target <= %.1f) "
      "(median of %zu)\n",
      w, h, label, Median(decode), Median(open), ratio, kOpenRatioTarget, open.size());
  std::printf(
      "%u x %u %s: resident at idle %.0f MiB, the Open's peak adds %.0f MiB (bound %.0f MiB: 2 x %.1f MiB "
      "kept at %u x %u + display copies %.1f + %.0f) (median of %zu)\n",
      w, h, label, Median(idle), Median(added), bound, copy, cw, ch, copy / 3.0, kOpenSlackMib, added.size());
  return true;
}

bool BenchOpen(const std::string& bin, const std::string& root, int runs) {
  const std::string jpeg = root + "/large.jpg";
  const std::string png = root + "/large.png";
  if (!WriteLinePicture(jpeg, kFileTypeJpeg) || !WriteLinePicture(png, kFileTypePng)) return false;
  return BenchOpenOf(bin, jpeg, "JPEG", runs) && BenchOpenOf(bin, png, "PNG", runs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc >= 3 ? argv[2] : "";
  if (argc < 2 || (part != "" && part != "startup" && part != "open")) {
    std::fprintf(stderr, "usage: %s <build>/bin [startup|open]\n", argv[0]);
    return 2;
  }
  const std::string bin = argv[1];
  char tmpl[] = "/tmp/korvalis-bench-XXXXXX";
  const std::string root = mkdtemp(tmpl);
  std::filesystem::create_directories(root + "/Documents");
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
  setenv("KORVALIS_PROGRAM_FOLDER", bin.c_str(), 1);
  constexpr int kRuns = 10;

  if (part != "open") {
    std::vector<double> bare, bareNoGl, program, bareMb, programMb, bareCpu, bareNoGlCpu, programCpu, bareFaults,
        programFaults;
    for (int i = 0; i < kRuns; ++i) {
      auto b = Run({bin + "/bare_frame_app"});
      // Korvalis asks GTK not to load OpenGL at start-up, which a bare wx program does: the
      // same frame without it is the yardstick for the program's own work.
      auto g = Run({bin + "/bare_frame_app"}, "GDK_GL=disable");
      auto k = Run({bin + "/korvalis_bench_app"});
      if (b.count("idle")) bare.push_back((b["idle"] - b["start"]) / 1e6);
      if (g.count("idle")) bareNoGl.push_back((g["idle"] - g["start"]) / 1e6);
      bareNoGlCpu.push_back(g["cpu_us"] / 1e3);
      if (k.count("idle")) program.push_back((k["idle"] - k["start"]) / 1e6);
      bareCpu.push_back(b["cpu_us"] / 1e3);
      programCpu.push_back(k["cpu_us"] / 1e3);
      bareFaults.push_back(static_cast<double>(b["faults"]));
      programFaults.push_back(static_cast<double>(k["faults"]));
      bareMb.push_back(b["maxrss"] / 1024.0);
      programMb.push_back(k["maxrss"] / 1024.0);
    }
    std::printf("start to shown and idle: bare frame %.1f ms, Korvalis %.1f ms, ratio %.2f (median of %zu)\n",
                Median(bare), Median(program), Median(program) / std::max(1e-9, Median(bare)), program.size());
    std::printf("start to shown and idle, beside a bare frame that skips OpenGL too: bare frame %.1f ms, ratio %.2f\n",
                Median(bareNoGl), Median(program) / std::max(1e-9, Median(bareNoGl)));
    // Processor time is what other programs on a busy machine change least: the wall times
    // above are read beside it.
    std::printf("processor time, start to exit (every thread): bare frame %.1f ms, Korvalis %.1f ms, ratio %.2f\n",
                Median(bareCpu), Median(programCpu), Median(programCpu) / std::max(1e-9, Median(bareCpu)));
    std::printf("processor time, beside a bare frame that skips OpenGL too: bare frame %.1f ms, ratio %.2f\n",
                Median(bareNoGlCpu), Median(programCpu) / std::max(1e-9, Median(bareNoGlCpu)));
    std::printf("page faults, start to exit: bare frame %.0f, Korvalis %.0f\n", Median(bareFaults),
                Median(programFaults));
    std::printf("peak memory at idle: bare frame %.1f MB, Korvalis %.1f MB\n", Median(bareMb), Median(programMb));
  }
  if (part == "startup") {
    std::filesystem::remove_all(root);
    return 0;
  }

  if (!BenchOpen(bin, root, kRuns)) return 1;
  std::filesystem::remove_all(root);
  return 0;
}
