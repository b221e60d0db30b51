// Turns the frames a SANE device sends into one ScanImage. Pure: no device calls, so the
// byte handling can be tested and fuzzed on its own. Every count comes from the device and
// is checked before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "scanning/sane/ScanImage.h"

namespace scanning {

// The frame formats and fields of SANE_Parameters, kept here so this file needs no libsane.
enum FrameFormat : int { kFrameGray = 0, kFrameRgb = 1, kFrameRed = 2, kFrameGreen = 3, kFrameBlue = 4 };

struct FrameParams {
  int format = kFrameGray;
  bool lastFrame = true;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = 0;  // -1: unknown (read until end of data)
  int depth = 8;
};

class FrameAssembler {
public:
  // want: what the caller needs. threshold: grey 8-bit to black-and-white (below = black).
  explicit FrameAssembler(PixelKind want, std::uint64_t capBytes = kMaxScanBytes, int threshold = 128);

  ScanOutcome BeginFrame(const FrameParams& p);
  ScanOutcome Feed(const std::uint8_t* data, std::size_t n);
  // The device reported the end of the frame's data.
  ScanOutcome EndFrame();
  // True once the last frame of the image has ended.
  bool Complete() const { return m_complete; }
  // Hands over the finished image converted to the wanted kind.
  ScanOutcome Finish(ScanImage& out);

private:
  ScanOutcome Fail(ScanStatus s, const std::string& text);
  ScanOutcome GrowRows(std::uint64_t rows);
  void EmitRow();

  PixelKind m_want;
  std::uint64_t m_cap;
  int m_threshold;

  // The image being gathered: grey (1 channel) or colour (3 channels), 8 bits.
  unsigned m_channels = 0;
  std::uint32_t m_width = 0;
  std::int64_t m_lines = -2;  // -2: no frame seen yet; -1 unknown
  int m_depth = 0;
  std::uint64_t m_rowsFilled = 0;  // rows of the current frame written so far
  std::uint64_t m_height = 0;      // rows of the image (known, or grown by the first frame)
  bool m_heightFixed = false;
  std::vector<std::uint8_t> m_pixels;
  bool m_seen[3] = {false, false, false};
  bool m_complete = false;
  bool m_failed = false;

  // The current frame.
  bool m_inFrame = false;
  FrameParams m_frame;
  int m_targetChannel = -1;  // -1: all channels (RGB or grey), else 0..2
  std::uint64_t m_rowNeeded = 0;
  std::vector<std::uint8_t> m_row;
  std::size_t m_rowFill = 0;
};

const char* ShortFrameText();

}  // namespace scanning
