/*
 * Collects the frames of one SANE scan into a single 8-bit image and converts it to the kind the
 * caller wants. For each frame the caller calls BeginFrame, then Feed any number of times, then
 * EndFrame, and calls Finish once Complete is true. A grey or RGB frame fills every channel at
 * once, while red, green and blue frames each fill one channel of a shared three-channel buffer.
 * Feed gathers bytes into one device row, and EmitRow converts each whole row into m_pixels. Every
 * error goes through Fail, which marks the assembler failed so that the calls after it fail as
 * well.
 */
#include "scanning/sane/FrameAssembler.h"

#include <cstring>
#include <new>
#include <utility>

namespace scanning {
namespace {

constexpr const char* kInconsistentText = "The scanner sent an image that could not be read.";
constexpr const char* kShortText = "The scanner sent an incomplete image.";
// Upper bound on one device row, checked before the row buffer is allocated.
constexpr std::uint64_t kMaxLineBytes = 64ull * 1024 * 1024;

// Weighted sum of red, green and blue whose weights add to 1000, so white (255,255,255) gives
// 255000 / 1000 = 255 and the result always fits in a byte.
std::uint8_t Luminance(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u);
}

}  // namespace

const char* ShortFrameText() { return kShortText; }

FrameAssembler::FrameAssembler(PixelKind want, std::uint64_t capBytes, int threshold)
    : m_want(want), m_cap(capBytes), m_threshold(threshold) {}

// Setting m_failed makes BeginFrame and Finish refuse, and clearing m_inFrame makes Feed and
// EndFrame refuse, so one error ends the whole image.
ScanOutcome FrameAssembler::Fail(ScanStatus s, const std::string& text) {
  m_failed = true;
  m_inFrame = false;
  return {s, text};
}

ScanOutcome FrameAssembler::BeginFrame(const FrameParams& p) {
  if (m_failed || m_complete || m_inFrame) return Fail(ScanStatus::DeviceError, kInconsistentText);
  if (p.format < kFrameGray || p.format > kFrameBlue) return Fail(ScanStatus::DeviceError, kInconsistentText);
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return Fail(ScanStatus::DeviceError, kInconsistentText);
  // Only a grey frame may be 1 bit, because EmitRow's 1-bit path treats every sample as one grey
  // pixel.
  if (p.depth == 1 && p.format != kFrameGray) return Fail(ScanStatus::DeviceError, kInconsistentText);
  if (p.pixelsPerLine <= 0 || p.bytesPerLine <= 0 || (p.lines <= 0 && p.lines != -1))
    return Fail(ScanStatus::DeviceError, kInconsistentText);

  const unsigned frameChannels = p.format == kFrameRgb ? 3u : 1u;
  const unsigned imageChannels = p.format == kFrameGray ? 1u : 3u;
  const std::uint64_t samples = static_cast<std::uint64_t>(p.pixelsPerLine) * frameChannels;
  // Bytes one row needs, rounded up to whole bytes: 10 pixels of a 16-bit RGB frame are 30
  // samples, 480 bits, 60 bytes; 10 pixels at 1 bit are (10 + 7) / 8 = 2 bytes. bytesPerLine may
  // be larger, and the extra padding is ignored.
  const std::uint64_t needed = (samples * static_cast<unsigned>(p.depth) + 7) / 8;
  if (needed > static_cast<std::uint64_t>(p.bytesPerLine)) return Fail(ScanStatus::DeviceError, kInconsistentText);
  // The row limit and the width times channels are checked against the cap in 64 bits before
  // anything is allocated.
  if (static_cast<std::uint64_t>(p.bytesPerLine) > kMaxLineBytes ||
      static_cast<std::uint64_t>(p.pixelsPerLine) * imageChannels > m_cap)
    return Fail(ScanStatus::TooLarge, kScanTooLargeText);

  // m_lines starts at -2, so only the first frame sets width, channels, depth and height. A known
  // height is allocated in full here; an unknown height starts empty and grows row by row in Feed.
  const bool first = m_lines == -2;
  if (first) {
    m_channels = imageChannels;
    m_width = static_cast<std::uint32_t>(p.pixelsPerLine);
    m_lines = p.lines;
    m_depth = p.depth;
    if (p.lines > 0) {
      const std::uint64_t bytes =
          static_cast<std::uint64_t>(m_width) * static_cast<std::uint64_t>(p.lines) * m_channels;
      if (bytes > m_cap) return Fail(ScanStatus::TooLarge, kScanTooLargeText);
      try {
        m_pixels.assign(static_cast<std::size_t>(bytes), 0);
      } catch (const std::bad_alloc&) {
        return Fail(ScanStatus::NoMemory, kScanTooLargeText);
      }
      m_height = static_cast<std::uint64_t>(p.lines);
      m_heightFixed = true;
    }
  } else {
    // Later frames carry the other colours of the same image.
    if (p.format == kFrameGray || p.format == kFrameRgb || m_channels != 3 ||
        static_cast<std::uint32_t>(p.pixelsPerLine) != m_width || p.lines != m_lines || p.depth != m_depth)
      return Fail(ScanStatus::DeviceError, kInconsistentText);
  }
  // A single-colour frame writes one channel of each pixel. A colour seen twice, or a first
  // single-colour frame marked as last, cannot yield a full image.
  if (p.format >= kFrameRed) {
    const int channel = p.format - kFrameRed;
    if (m_seen[channel] || (first && p.lastFrame)) return Fail(ScanStatus::DeviceError, kInconsistentText);
    m_seen[channel] = true;
    m_targetChannel = channel;
  } else {
    // Grey and RGB frames carry every channel, so the last-frame check in EndFrame passes for
    // them.
    m_seen[0] = m_seen[1] = m_seen[2] = true;
    m_targetChannel = -1;
  }

  m_frame = p;
  m_rowNeeded = needed;
  try {
    // Holds exactly one device row, padding included; Feed fills it completely before the row is
    // emitted.
    m_row.assign(static_cast<std::size_t>(p.bytesPerLine), 0);
  } catch (const std::bad_alloc&) {
    return Fail(ScanStatus::NoMemory, kScanTooLargeText);
  }
  m_rowFill = 0;
  m_rowsFilled = 0;
  m_inFrame = true;
  return {};
}

ScanOutcome FrameAssembler::GrowRows(std::uint64_t rows) {
  const std::uint64_t bytes = rows * m_width * m_channels;
  if (bytes > m_cap) return Fail(ScanStatus::TooLarge, kScanTooLargeText);
  try {
    m_pixels.resize(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return Fail(ScanStatus::NoMemory, kScanTooLargeText);
  }
  return {};
}

ScanOutcome FrameAssembler::Feed(const std::uint8_t* data, std::size_t n) {
  if (!m_inFrame) return Fail(ScanStatus::DeviceError, kInconsistentText);
  const std::size_t bpl = m_row.size();
  while (n > 0) {
    // Data may split rows anywhere. Bytes are copied until the row buffer is full, and a partial
    // row waits for the next call.
    const std::size_t take = std::min(bpl - m_rowFill, n);
    std::memcpy(m_row.data() + m_rowFill, data, take);
    m_rowFill += take;
    data += take;
    n -= take;
    if (m_rowFill < bpl) break;
    // A whole row: is there room for it?
    if (m_rowsFilled >= m_height) {
      if (m_heightFixed) return Fail(ScanStatus::DeviceError, kInconsistentText);  // more rows than announced
      // With an unknown height the image grows by one row, and m_height follows so the next row
      // also finds room.
      ScanOutcome g = GrowRows(m_rowsFilled + 1);
      if (g.status != ScanStatus::Ok) return g;
      m_height = m_rowsFilled + 1;
    }
    EmitRow();
    ++m_rowsFilled;
    m_rowFill = 0;
  }
  return {};
}

void FrameAssembler::EmitRow() {
  const std::uint8_t* src = m_row.data();
  std::uint8_t* dst = m_pixels.data() + m_rowsFilled * m_width * m_channels;
  const std::size_t pixels = m_width;
  if (m_targetChannel < 0) {
    const std::size_t samples = pixels * m_channels;
    switch (m_frame.depth) {
      case 8: std::memcpy(dst, src, samples); break;
      case 16:
        for (std::size_t i = 0; i < samples; ++i) {
          std::uint16_t v;
          std::memcpy(&v, src + 2 * i, 2);
          // The 16-bit sample is read in the machine's byte order and only its high byte is kept,
          // so 0xABCD becomes 0xAB.
          dst[i] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
      default:  // 1 bit, grey only: 1 is black
        // Bits are taken most significant first, so pixel 9 is bit 6 of byte 1. A set bit becomes
        // 0 (black) and a clear bit becomes 255.
        for (std::size_t i = 0; i < samples; ++i) dst[i] = ((src[i >> 3] >> (7 - (i & 7))) & 1) ? 0 : 255;
        break;
    }
  } else {
    // Starting at the frame's channel offset and stepping 3 bytes interleaves the red, green and
    // blue frames into one RGB buffer.
    std::uint8_t* d = dst + m_targetChannel;
    if (m_frame.depth == 8) {
      for (std::size_t i = 0; i < pixels; ++i) d[3 * i] = src[i];
    } else {
      for (std::size_t i = 0; i < pixels; ++i) {
        std::uint16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        d[3 * i] = static_cast<std::uint8_t>(v >> 8);
      }
    }
  }
}

ScanOutcome FrameAssembler::EndFrame() {
  if (!m_inFrame) return Fail(ScanStatus::DeviceError, kInconsistentText);
  m_inFrame = false;
  // A fixed height needs exactly the announced rows and no partial row. With an unknown height the
  // rows always equal the grown height, and a trailing partial row is dropped.
  if (m_rowsFilled != m_height || m_rowFill != 0) {
    // Unknown height: only whole rows are kept, and the first frame fixes the height.
    if (m_heightFixed || m_rowsFilled != m_height) return Fail(ScanStatus::DeviceError, kShortText);
  }
  if (m_rowsFilled == 0) return Fail(ScanStatus::DeviceError, kShortText);
  // After the first frame the height is fixed, so later colour frames must send the same number of
  // rows.
  m_heightFixed = true;
  if (m_frame.lastFrame) {
    if (!(m_seen[0] && m_seen[1] && m_seen[2])) return Fail(ScanStatus::DeviceError, kInconsistentText);
    m_complete = true;
  } else if (m_targetChannel < 0) {
    return Fail(ScanStatus::DeviceError, kInconsistentText);  // a whole image cannot be followed by more frames
  }
  return {};
}

ScanOutcome FrameAssembler::Finish(ScanImage& out) {
  if (!m_complete || m_failed) return Fail(ScanStatus::DeviceError, kInconsistentText);
  // Pixel count in 64 bits; the grey-to-RGB copy below triples it and checks the result against
  // the cap.
  const std::uint64_t count = static_cast<std::uint64_t>(m_width) * m_height;
  out.width = m_width;
  out.height = static_cast<std::uint32_t>(m_height);
  out.kind = m_want;
  try {
    if (m_want == PixelKind::Rgb) {
      if (m_channels == 3) {
        out.pixels = std::move(m_pixels);
      } else {
        if (count * 3 > m_cap) return Fail(ScanStatus::TooLarge, kScanTooLargeText);
        out.pixels.assign(static_cast<std::size_t>(count * 3), 0);
        for (std::uint64_t i = 0; i < count; ++i)
          out.pixels[3 * i] = out.pixels[3 * i + 1] = out.pixels[3 * i + 2] = m_pixels[i];
      }
    } else {
      if (m_channels == 3) {
        out.pixels.assign(static_cast<std::size_t>(count), 0);
        for (std::uint64_t i = 0; i < count; ++i) out.pixels[i] = Luminance(&m_pixels[3 * i]);
      } else {
        out.pixels = std::move(m_pixels);
      }
      // 1-bit grey is already 0 or 255 and is left as it is. Anything else is thresholded: with
      // the default of 128, a value of 127 becomes black and 128 becomes white.
      if (m_want == PixelKind::Bw && !(m_channels == 1 && m_depth == 1)) {
        for (auto& v : out.pixels) v = v < m_threshold ? 0 : 255;
      }
    }
  } catch (const std::bad_alloc&) {
    return Fail(ScanStatus::NoMemory, kScanTooLargeText);
  }
  m_pixels.clear();
  m_failed = true;  // handed over once
  return {};
}

}  // namespace scanning
