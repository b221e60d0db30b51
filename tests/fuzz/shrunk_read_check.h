// Shared by the JPEG and PNG reader targets: the paths that hand rows over as they decode
// against the paths that keep the whole picture, over the same bytes. Rows handed over must
// be the rows of the whole read; a picture shrunk as it is decoded must be the whole read
// converted to RGB and resized smoothly; and either both are refused or neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_row_sink.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"

namespace fuzzcheck {

class CollectRows final : public kit::RowSink {
public:
  explicit CollectRows(int bits) : m_bits(bits) {}
  bool Begin(unsigned width, unsigned height) override {
    m_rowBytes = kit::RowBytesFor(width, m_bits);
    m_sides = static_cast<std::uint64_t>(width) * height;
    return true;
  }
  std::uint8_t* NextRow() override {
    m_row.assign(m_rowBytes + 1, 0);
    return m_row.data();
  }
  void RowDone() override { pixels.insert(pixels.end(), m_row.begin(), m_row.begin() + static_cast<long>(m_rowBytes)); }

  std::vector<std::uint8_t> pixels;

private:
  int m_bits;
  std::size_t m_rowBytes = 0;
  std::uint64_t m_sides = 0;
  std::vector<std::uint8_t> m_row;
};

// The rows of a whole read (`whole`, null when it failed) against the rows handed over.
inline void ExpectSameRows(const std::uint8_t* whole, unsigned w, unsigned h, int bits, bool handedOver,
                           const CollectRows& rows) {
  if (handedOver != (whole != nullptr)) __builtin_trap();
  if (!whole) return;
  const std::size_t bytes = kit::RowBytesFor(w, bits) * h;
  if (rows.pixels.size() != bytes || std::memcmp(rows.pixels.data(), whole, bytes) != 0) __builtin_trap();
}

// Eighths of each side the shrunk read brings a picture to, chosen per input.
inline unsigned g_eighths = 4;
inline bool ToEighths(unsigned width, unsigned height, kit::KitSize* to) {
  auto part = [](unsigned side) { return static_cast<int>((static_cast<std::uint64_t>(side) * g_eighths + 7) / 8); };
  *to = kit::KitSize{part(width), part(height)};
  return true;
}

// ReadByTypeShrunk against ReadByType, MakeRgb and Resize, for one type.
inline void ExpectShrunkReadMatches(const std::uint8_t* data, std::size_t size, int type) {
  g_eighths = 1 + (size ? data[size - 1] % 8 : 3);
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  CRasterImage whole;
  const int wholeStatus = whole.ReadByType(src, type, 0);
  const unsigned fullWidth = whole.m_width, fullHeight = whole.m_height;
  kit::KitSize to{};
  (void)ToEighths(fullWidth, fullHeight, &to);
  const bool kept = to.cx == static_cast<int>(fullWidth) && to.cy == static_cast<int>(fullHeight);
  const int wholeBits = whole.m_bits;
  const bool literal =
      wholeStatus == kStatusOk && !kept && whole.MakeRgb() == kStatusOk && whole.Resize(to, kResizeSmooth) == kStatusOk;
  kit::SeekSource(src, 0, 0);
  CRasterImage shrunk, copy;
  kit::KitSize full{};
  const int shrunkStatus = shrunk.ReadByTypeShrunk(src, type, ToEighths, &full, &copy);
  kit::CloseSource(src);
  if ((wholeStatus == kStatusOk) != (shrunkStatus == kStatusOk)) __builtin_trap();
  if (wholeStatus != kStatusOk) {
    if (copy.IsValid()) __builtin_trap();
    return;
  }
  // A second copy is written only beside a picture shrunk on the way, and is that picture.
  if (copy.IsValid() && (copy.m_width != shrunk.m_width || copy.m_height != shrunk.m_height ||
                         std::memcmp(copy.GetBits(), shrunk.GetBits(), shrunk.ImageBytes()) != 0))
    __builtin_trap();
  if (full.cx != static_cast<int>(fullWidth) || full.cy != static_cast<int>(fullHeight)) __builtin_trap();
  if (!literal) {
    // Kept at its sides, or a whole read that could not be converted or resized within the
    // limits: the shrunk read must have read it whole too, so it meets the same refusal
    // further on.
    if (shrunk.m_width != fullWidth || shrunk.m_height != fullHeight || shrunk.m_bits != wholeBits) __builtin_trap();
    if (copy.IsValid()) __builtin_trap();
    return;
  }
  if (shrunk.m_width != whole.m_width || shrunk.m_height != whole.m_height || shrunk.m_bits != whole.m_bits ||
      shrunk.m_fileType != whole.m_fileType || shrunk.m_paletteCount != whole.m_paletteCount ||
      std::memcmp(shrunk.GetBits(), whole.GetBits(), whole.ImageBytes()) != 0)
    __builtin_trap();
}

}  // namespace fuzzcheck
