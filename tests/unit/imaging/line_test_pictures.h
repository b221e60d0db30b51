// Helpers of the black-and-white and line operation tests: small pictures drawn by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"
#include "support/line_pictures.h"

namespace linetest {

using kit::MakeColorRef;

// Text compares pixels against these exact values, so anything else shows as '?'.
constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0;

inline void Solid(CRasterImage& img, unsigned w, unsigned h, kit::ColorRef c) {
  fixtures::Rgb(img, w, h, [c](unsigned, unsigned) { return c; });
}

// The whole pixel buffer is copied, so tests can check that an operation left every byte
// unchanged.
inline std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

// The sum is truncated: (1 + 1 + 0) / 3 = 0 and (129 + 129 + 128) / 3 = 128, the grey the
// threshold cases count on.
inline unsigned Grey(kit::ColorRef c) { return (kit::RedOf(c) + kit::GreenOf(c) + kit::BlueOf(c)) / 3; }

// Pixel rows as text: '#' black, '.' white, '?' anything else.
inline std::vector<std::string> Text(const CRasterImage& img) {
  std::vector<std::string> out;
  for (unsigned y = 0; y < img.m_height; ++y) {
    std::string line;
    for (unsigned x = 0; x < img.m_width; ++x) {
      const auto c = img.GetPixel24(x, y);
      // Only exact 0 and 0xFFFFFF map to '#' and '.', so a near-black pixel fails a text
      // comparison.
      line += c == kBlack ? '#' : (c == kWhite ? '.' : '?');
    }
    out.push_back(line);
  }
  return out;
}

inline void FromText(CRasterImage& img, const std::vector<std::string>& text) {
  // The width comes from the first row, so text must hold at least one row and all rows must be
  // that long.
  fixtures::Rgb(img, static_cast<unsigned>(text[0].size()), static_cast<unsigned>(text.size()),
                [&](unsigned x, unsigned y) { return text[y][x] == '#' ? kBlack : kWhite; });
}

// A grey scan-like picture: noisy paper, dark strokes with soft edges.
inline void ScanLikeImage(CRasterImage& img, int rows, int cols, std::uint32_t seed) {
  const testpics::InkPicture pic = testpics::ScanLikePicture(rows, cols, seed);
  fixtures::Rgb(img, static_cast<unsigned>(cols), static_cast<unsigned>(rows), [&](unsigned x, unsigned y) {
    // pic.ink is read row by row, cols entries per row.
    const bool ink = pic.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(cols) + x];
    const int base = ink ? 40 : 225;
    // With a non-negative Noise value each channel stays within 30 of its base: ink in 10..70,
    // paper in 195..255.
    const int r = base + fixtures::Noise(x, y, 0) % 61 - 30, g = base + fixtures::Noise(x, y, 1) % 61 - 30,
              b = base + fixtures::Noise(x, y, 2) % 61 - 30;
    return MakeColorRef(r, g, b);
  });
}

}  // namespace linetest
