// Small pictures made by the tests themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"

namespace fixtures {

// A 24-bit picture whose pixel (x, y) is colour(x, y).
inline void Rgb(CRasterImage& img, unsigned w, unsigned h,
                const std::function<kit::ColorRef(unsigned, unsigned)>& colour) {
  if (img.Create(w, h, 24) != 0) return;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) img.SetPixel(colour(x, y), x, y);
}

// A picture whose colour encodes its own coordinates, so a moved pixel tells where it came from.
inline kit::ColorRef CoordColour(unsigned x, unsigned y) {
  return kit::MakeColorRef(static_cast<int>(x & 0xFF), static_cast<int>(y & 0xFF),
                           static_cast<int>(((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4)));
}
inline unsigned CoordX(kit::ColorRef c) { return static_cast<unsigned>(kit::RedOf(c) | ((kit::BlueOf(c) & 0xF) << 8)); }
inline unsigned CoordY(kit::ColorRef c) {
  return static_cast<unsigned>(kit::GreenOf(c) | ((kit::BlueOf(c) >> 4) << 8));
}

// Deterministic noise.
inline std::uint8_t Noise(unsigned x, unsigned y, unsigned c) {
  std::uint32_t v = x * 73856093u ^ y * 19349663u ^ (c + 1) * 83492791u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return static_cast<std::uint8_t>(v);
}
inline void NoiseRgb(CRasterImage& img, unsigned w, unsigned h) {
  Rgb(img, w, h,
      [](unsigned x, unsigned y) { return kit::MakeColorRef(Noise(x, y, 0), Noise(x, y, 1), Noise(x, y, 2)); });
}

inline void SetEntry(CRasterImage& img, int i, int r, int g, int b) {
  img.m_palette[i].red = static_cast<std::uint8_t>(r);
  img.m_palette[i].green = static_cast<std::uint8_t>(g);
  img.m_palette[i].blue = static_cast<std::uint8_t>(b);
}

// An 8-bit picture with index(x, y), and the given palette count.
inline void Indexed(CRasterImage& img, unsigned w, unsigned h, int count,
                    const std::function<std::uint8_t(unsigned, unsigned)>& index) {
  if (img.Create(w, h, 8) != 0) return;
  img.m_paletteCount = count;
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) img.GetBits()[y * img.GetRowBytes() + x] = index(x, y);
}

// A 1-bit picture with bit(x, y) and palette {white, black} as the TIFF reader gives it.
inline void Bits(CRasterImage& img, unsigned w, unsigned h, const std::function<bool(unsigned, unsigned)>& bit) {
  if (img.Create(w, h, 1) != 0) return;
  img.m_paletteCount = 2;
  SetEntry(img, 0, 255, 255, 255);
  SetEntry(img, 1, 0, 0, 0);
  const unsigned rb = img.GetRowBytes();
  for (unsigned y = 0; y < h; ++y) {
    std::uint8_t* row = img.GetBits() + y * rb;
    for (unsigned i = 0; i < rb; ++i) row[i] = 0;
    for (unsigned x = 0; x < w; ++x)
      if (bit(x, y)) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80u >> (x & 7)));
  }
}
inline bool BitAt(const CRasterImage& img, unsigned x, unsigned y) {
  return (img.GetBits()[y * img.GetRowBytes() + (x >> 3)] >> (7 - (x & 7))) & 1;
}

inline std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

}  // namespace fixtures
