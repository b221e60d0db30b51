// Photo CD image packs. The first three resolutions are stored uncompressed at fixed
// offsets, as pairs of luma rows followed by one row of each chroma channel at half
// width. Colours are PhotoYCC, turned into RGB with the published 8-bit coefficients.
#include "imaging/kit/kit_photocd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

constexpr std::size_t kSignatureOffset = 0x800;

struct PcdResolution {
  std::size_t offset;
  int width;
  int height;
};
constexpr PcdResolution kResolutions[] = {
    {0x2000, 192, 128},   // Base/16
    {0xB800, 384, 256},   // Base/4
    {0x30000, 768, 512},  // Base
};

inline std::uint8_t Clamp255(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

}  // namespace

std::uint8_t* ReadPhotoCd(SourceHandle source, int* width, int* height, int resolutionIndex) {
  ClearKitError();
  if (resolutionIndex < 1 || resolutionIndex > 3) {
    Fail(kErrUnsupported, "Photo CD resolution not supported");
    return nullptr;
  }
  const PcdResolution& r = kResolutions[resolutionIndex - 1];
  const std::size_t w = static_cast<std::size_t>(r.width), h = static_cast<std::size_t>(r.height);
  const std::size_t end = r.offset + w * h * 3 / 2;
  SourceBytes bytes;
  if (!ReadRestOfSource(source, &bytes, end)) return nullptr;
  const auto& d = bytes.data;
  if (d.size() < kSignatureOffset + 7 || std::memcmp(d.data() + kSignatureOffset, "PCD_IPI", 7) != 0) {
    Fail(kErrUnsupported, "not a Photo CD image pack");
    return nullptr;
  }
  if (d.size() < end) {
    Fail(kErrRead, "Photo CD image cut off");
    return nullptr;
  }
  KitBufferPtr pixels = AllocatePicture(w, h, 24);
  if (!pixels) return nullptr;

  // Per-value tables of the three linear terms.
  double luma[256], c1b[256], c1g[256], c2r[256], c2g[256];
  for (int v = 0; v < 256; ++v) {
    luma[v] = 1.3584 * v;
    const double c1 = 2.2179 * (v - 156), c2 = 1.8215 * (v - 137);
    c1b[v] = c1;
    c1g[v] = -0.194 * c1;
    c2r[v] = c2;
    c2g[v] = -0.509 * c2;
  }
  for (std::size_t pair = 0; pair < h / 2; ++pair) {
    const std::uint8_t* base = d.data() + r.offset + pair * w * 3;
    const std::uint8_t* c1 = base + 2 * w;
    const std::uint8_t* c2 = c1 + w / 2;
    for (std::size_t k = 0; k < 2; ++k) {
      const std::uint8_t* y = base + k * w;
      std::uint8_t* out = pixels.get() + (pair * 2 + k) * w * 3;
      for (std::size_t x = 0; x < w; ++x, out += 3) {
        const double l = luma[y[x]];
        const std::uint8_t u = c1[x / 2], v = c2[x / 2];
        out[0] = Clamp255(l + c2r[v]);
        out[1] = Clamp255(l + c1g[u] + c2g[v]);
        out[2] = Clamp255(l + c1b[u]);
      }
    }
  }
  PositionSourceAfter(source, bytes, end);
  if (width) *width = r.width;
  if (height) *height = r.height;
  return pixels.release();
}

}  // namespace kit
