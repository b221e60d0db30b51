// KVOScan OUTPUT.png: scans one page from the default scanner (the stored default source
// when it is present, else the first device) at 300 dpi in colour and writes it as PNG.
// Nothing is left at OUTPUT unless the exit code is 0. Stderr carries one line with the
// reason of any failure; stdout is unused.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "imaging/raster_image.h"
#include "scanning/sane/DefaultSource.h"
#include "scanning/sane/SaneApi.h"
#include "scanning/sane/SaneDevice.h"
#include "scanning/sane/Scanner.h"

namespace {

// The values and their meanings must stay as kUsage lists them.
enum ExitCode : int {
  kExitWritten = 0,
  kExitUsage = 1,
  kExitNoScanner = 2,
  kExitScannerError = 3,
  kExitCancelled = 4,
  kExitWriteFailed = 5,
  kExitTooLarge = 6,
};

constexpr const char* kUsage =
    "Usage: KVOScan OUTPUT.png\n"
    "Scans one page from the default scanner at 300 dpi in colour and writes it to OUTPUT.png.\n"
    "Exit codes:\n"
    "  0  the page was written\n"
    "  1  usage or internal error\n"
    "  2  no scanner found\n"
    "  3  scanner error (open, start, read, short or inconsistent frames)\n"
    "  4  cancelled (SIGTERM)\n"
    "  5  the PNG could not be written\n"
    "  6  the scan is too large\n";

// Set only by the SIGTERM watcher; RunScan polls it, and ScanTo checks it again after a successful
// scan.
std::atomic<bool> g_cancel{false};

// SIGTERM is blocked in every thread and taken by one watcher: a backend that installs its
// own handler (some do, for their reader) cannot turn it back into a sudden exit.
void WatchForTermination() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  // Threads inherit the creator's signal mask, so the block must come before any other thread
  // starts; main calls this before LibSane is initialised. The watcher inherits the block too,
  // which sigwait requires.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    while (sigwait(&set, &sig) == 0) {
      if (sig == SIGTERM) g_cancel.store(true);
    }
  }).detach();
}

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "KVOScan: %s\n", why.c_str());
  return code;
}

int ExitFor(const scanning::ScanOutcome& outcome) {
  switch (outcome.status) {
    case scanning::ScanStatus::Ok: return kExitWritten;
    case scanning::ScanStatus::Cancelled: return Fail(kExitCancelled, "cancelled");
    case scanning::ScanStatus::TooLarge:
    case scanning::ScanStatus::NoMemory:
      // TooLarge and NoMemory both map to code 6, with a fixed text when the outcome has no
      // message.
      return Fail(kExitTooLarge, outcome.message.empty() ? scanning::kScanTooLargeText : outcome.message);
    case scanning::ScanStatus::NoDevice: return Fail(kExitNoScanner, "no scanner found");
    case scanning::ScanStatus::DeviceError: break;
  }
  // DeviceError, and any status not listed above, becomes code 3.
  return Fail(kExitScannerError, outcome.message.empty() ? "scanner error" : outcome.message);
}

int ScanTo(scanning::ISaneApi& api, const std::string& output) {
  const SANE_Device** list = nullptr;
  // SANE_FALSE means local_only is false, so network devices are listed too.
  if (api.GetDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list || !list[0])
    return Fail(kExitNoScanner, "no scanner found");
  const std::string stored = scanning::ReadDefaultSource();
  std::string name;
  // At most 256 entries are read, and entries without a name are skipped. The first named device
  // is kept as the fallback, unless the stored default matches an entry.
  for (std::size_t i = 0; list[i] && i < 256; ++i) {
    if (!list[i]->name) continue;
    if (name.empty()) name = list[i]->name;
    if (!stored.empty() && stored == list[i]->name) {
      name = stored;
      break;
    }
  }
  if (name.empty()) return Fail(kExitNoScanner, "no scanner found");

  SANE_Handle handle = nullptr;
  const SANE_Status st = api.Open(name.c_str(), &handle);
  if (st != SANE_STATUS_GOOD) return Fail(kExitScannerError, scanning::DeviceProblemText(api, st));

  scanning::ScanImage page;
  scanning::ScanOutcome outcome;
  {
    // Scoped so the device object is destroyed before api.Close(handle).
    scanning::SaneDevice device(api, handle);
    scanning::ScanRequest request;
    request.kind = scanning::PixelKind::Rgb;
    request.xDpi = 300;
    request.leftMm = 0;
    request.topMm = 0;
    // 8.75 x 12 inches, converted to millimetres (222.25 x 304.8).
    request.rightMm = 8.75 * 25.4;
    request.bottomMm = 12.0 * 25.4;
    outcome = scanning::RunScan(device, request, g_cancel, nullptr, page);
  }
  api.Close(handle);
  if (outcome.status != scanning::ScanStatus::Ok) return ExitFor(outcome);
  // A SIGTERM that arrives after a successful scan still ends with code 4 and no file written.
  if (g_cancel.load()) return Fail(kExitCancelled, "cancelled");

  CRasterImage image;
  if (image.Create(page.width, page.height, 24) != kStatusOk) return Fail(kExitTooLarge, scanning::kScanTooLargeText);
  // Scan rows are packed at width * 3 bytes, while image rows are GetRowBytes apart, so the copy
  // goes row by row.
  const std::size_t rowBytes = static_cast<std::size_t>(page.width) * 3;
  for (std::uint32_t y = 0; y < page.height; ++y)
    std::memcpy(image.GetBits() + static_cast<std::size_t>(y) * image.GetRowBytes(), page.pixels.data() + y * rowBytes,
                rowBytes);
  // Frees the scan buffer before the PNG is encoded.
  page.pixels.clear();
  image.m_xRes = 300;
  image.m_yRes = 300;
  image.m_resUnit = 2;
  const int rc = image.SaveFile(output, kFileTypePng);
  if (rc != kStatusOk) return Fail(kExitWriteFailed, "cannot write " + output + " (code " + std::to_string(rc) + ")");
  return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
  // An empty argument or --help prints the usage and exits with code 1.
  if (argc != 2 || argv[1][0] == '\0' || std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  WatchForTermination();

  scanning::ISaneApi& api = scanning::LibSane();
  // On failure Exit is not called, since Init did not succeed.
  if (api.Init() != SANE_STATUS_GOOD) return Fail(kExitNoScanner, "the scanner library could not start");
  int code;
  // An exception from the scan becomes code 1 with its message, and Exit still runs afterwards.
  try {
    code = ScanTo(api, argv[1]);
  } catch (const std::exception& e) {
    code = Fail(kExitUsage, e.what());
  }
  api.Exit();
  return code;
}
