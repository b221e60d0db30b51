// The scan-like picture the imaging benchmarks work on: smooth shading with fine detail, so no
// resampler meets flat areas only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/bench_status.h"
#include "imaging/raster_image.h"

inline void DrawScanPicture(CRasterImage& p, unsigned width, unsigned height) {
  MustSucceed(p.Create(width, height, 24), "Create");
  std::uint32_t seed = 12345;
  for (unsigned y = 0; y < height; ++y) {
    std::uint8_t* row = p.GetBits() + static_cast<std::size_t>(y) * p.GetRowBytes();
    for (unsigned x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const unsigned noise = seed >> 28;
      row[3 * x] = static_cast<std::uint8_t>((x / 16 + noise) & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((y / 20 + noise) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) / 36) & 0xFF);
    }
  }
}
