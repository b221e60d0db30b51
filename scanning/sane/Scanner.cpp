/*
 * Runs one scan on an open SANE device and turns what it sends into a ScanImage. RunScan first
 * applies the request, then reads frame after frame. For each frame it calls Start, reads the
 * parameters, passes them to BeginFrame, feeds read chunks into the FrameAssembler, then calls
 * EndFrame. It stops once the assembler reports Complete. Once Apply has succeeded, every way out
 * calls Cancel on the handle: the error paths through endWith, and a finished image just before
 * Finish. Progress goes to the callback only when the computed percentage changes.
 */
#include "scanning/sane/Scanner.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "scanning/sane/FrameAssembler.h"

namespace scanning {
namespace {

// Size of the one reusable read buffer and the most any single Read may return; a larger count is
// rejected as malformed.
constexpr SANE_Int kChunk = 64 * 1024;
// Bounds the frame loop, so a backend that never lets the assembler complete ends in a DeviceError
// after eight frames instead of looping for ever.
constexpr int kMaxFrames = 8;
constexpr std::chrono::milliseconds kSettleBeforeCancel{100};

// SANE's last_frame counts as true for any value other than SANE_FALSE.
FrameParams ToFrame(const SANE_Parameters& p) {
  FrameParams f;
  f.format = static_cast<int>(p.format);
  f.lastFrame = p.last_frame != SANE_FALSE;
  f.bytesPerLine = p.bytes_per_line;
  f.pixelsPerLine = p.pixels_per_line;
  f.lines = p.lines;
  f.depth = p.depth;
  return f;
}

}  // namespace

// Falls back to "unknown error" when the backend gives no text for the status.
std::string DeviceProblemText(ISaneApi& api, SANE_Status status) {
  const char* text = api.StrStatus(status);
  std::string s = "The scanner reported a problem: ";
  s += text ? text : "unknown error";
  s += ".";
  return s;
}

ScanOutcome RunScan(SaneDevice& device, const ScanRequest& request, const std::atomic<bool>& cancel,
                    const ProgressFn& progress, ScanImage& out) {
  ISaneApi& api = device.Api();
  SANE_Handle h = device.Handle();
  AppliedSettings applied;
  ScanOutcome r = device.Apply(request, applied);
  if (r.status != ScanStatus::Ok) return r;

  FrameAssembler assembler(request.kind);
  std::vector<SANE_Byte> buffer(kChunk);
  // Common exit for every failure once the device has been started: it ends the device's scan and
  // returns the outcome unchanged.
  auto endWith = [&](ScanOutcome o) {
    api.Cancel(h);
    return o;
  };
  for (int frame = 0; frame < kMaxFrames && !assembler.Complete(); ++frame) {
    if (cancel.load()) return endWith({ScanStatus::Cancelled, {}});
    SANE_Status st = api.Start(h);
    if (st != SANE_STATUS_GOOD) {
      // A failed Start counts as a cancel when our own flag is set, even if the backend reported
      // some other error.
      if (cancel.load() || st == SANE_STATUS_CANCELLED) return endWith({ScanStatus::Cancelled, {}});
      return endWith({ScanStatus::DeviceError, DeviceProblemText(api, st)});
    }
    SANE_Parameters p{};
    st = api.GetParameters(h, &p);
    if (st != SANE_STATUS_GOOD) return endWith({ScanStatus::DeviceError, DeviceProblemText(api, st)});
    const FrameParams fp = ToFrame(p);
    r = assembler.BeginFrame(fp);
    if (r.status != ScanStatus::Ok) return endWith(r);

    // Separate colour frames come one per channel, and progress spreads them over three thirds of
    // the bar.
    const bool separate = fp.format >= kFrameRed;
    // Zero when the line count is not positive, as when the length is not known ahead; progress
    // then reports -1.
    const std::uint64_t frameBytes =
        fp.lines > 0 ? static_cast<std::uint64_t>(fp.bytesPerLine) * static_cast<std::uint64_t>(fp.lines) : 0;
    std::uint64_t got = 0;
    // Starts below every value percent can take, so the first report, even -1, is always sent.
    int lastPercent = -2;
    for (;;) {
      if (cancel.load()) return endWith({ScanStatus::Cancelled, {}});
      SANE_Int n = 0;
      st = api.Read(h, buffer.data(), kChunk, &n);
      // The flag is checked again before EOF is believed, so a frame cut short by a cancel is
      // reported as Cancelled.
      if (cancel.load()) return endWith({ScanStatus::Cancelled, {}});
      if (st == SANE_STATUS_EOF) break;
      if (st == SANE_STATUS_CANCELLED) return endWith({ScanStatus::Cancelled, {}});
      if (st != SANE_STATUS_GOOD) {
        // A backend that reads through a thread of its own can report the problem before that
        // thread is past its start-up allocations, and its cancel stops the thread wherever it
        // is: stopped inside the allocator, the thread deadlocks on its own heap lock as it
        // exits and the cancel never returns (seen with SANE's test backend). Given a moment,
        // the thread is waiting on its pipe, where stopping it is safe.
        std::this_thread::sleep_for(kSettleBeforeCancel);
        return endWith({ScanStatus::DeviceError, DeviceProblemText(api, st)});
      }
      if (n < 0 || n > kChunk) return endWith({ScanStatus::DeviceError, ShortFrameText()});
      r = assembler.Feed(buffer.data(), static_cast<std::size_t>(n));
      if (r.status != ScanStatus::Ok) return endWith(r);
      got += static_cast<std::uint64_t>(n);
      if (progress) {
        int percent = -1;
        if (frameBytes > 0) {
          // Capped at 100 in case the backend sends more than bytesPerLine times lines. Example: a
          // separate frame with index 1, half read, gives framePercent 50 and (100 + 50) / 3 = 50
          // overall.
          const std::uint64_t framePercent = std::min<std::uint64_t>(100, got * 100 / frameBytes);
          const int frames = separate ? 3 : 1;
          const int index = separate ? std::min(frame, 2) : 0;
          percent = static_cast<int>((static_cast<std::uint64_t>(index) * 100 + framePercent) /
                                     static_cast<unsigned>(frames));
        }
        if (percent != lastPercent) {
          lastPercent = percent;
          progress(percent);
        }
      }
    }
    r = assembler.EndFrame();
    if (r.status != ScanStatus::Ok) return endWith(r);
  }
  // Reached only when kMaxFrames frames were read without completing the image.
  if (!assembler.Complete())
    return endWith({ScanStatus::DeviceError, "The scanner sent an image that could not be read."});
  api.Cancel(h);  // ends the scan on the device
  r = assembler.Finish(out);
  if (r.status != ScanStatus::Ok) return r;
  // The resolution recorded is the one Apply reported setting, not one read from the frame
  // parameters.
  out.xDpi = applied.xDpi;
  out.yDpi = applied.yDpi;
  return {};
}

}  // namespace scanning
