// One scanned page in memory: rows top first, unpadded, 8 bits per sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scanning {

enum class PixelKind { Bw, Gray, Rgb };  // Bw rows hold one byte per pixel: 0 black, 255 white

struct ScanImage {
  PixelKind kind = PixelKind::Rgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double xDpi = 0;
  double yDpi = 0;
  std::vector<std::uint8_t> pixels;

  unsigned Channels() const { return kind == PixelKind::Rgb ? 3u : 1u; }
};

// How a scan ended. The helper program maps these to its exit codes.
enum class ScanStatus { Ok, Cancelled, DeviceError, TooLarge, NoMemory, NoDevice };

struct ScanOutcome {
  ScanStatus status = ScanStatus::Ok;
  std::string message;  // for the user; empty on success and on cancel
};

inline constexpr std::uint64_t kMaxScanBytes = 512ull * 1024 * 1024;
inline constexpr const char* kScanTooLargeText = "The scan is too large.";

}  // namespace scanning
