// The black-and-white and line operations on arbitrary pictures, once with the portable
// row loops and once with the processor's vector forms: both must leave every byte the
// same, and neither may touch memory outside the picture. Widths run past several 64-pixel
// words so the whole-block shortcuts and the row tails both come into play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_limits.h"
#include "imaging/pixel_rows.h"
#include "imaging/raster_image.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Op {
  int which, t, n;
};

int Run(CRasterImage& img, const Op& op) {
  switch (op.which) {
    case 0: img.Threshold(op.t); return 0;
    case 1: img.Threshold(-1); return 0;
    case 2: return img.FindAutoThreshold();
    case 3: return img.ThinLines();
    case 4: img.ThickenLines(op.n, op.t); return 0;
    case 5: {
      CRasterImage src;
      if (src.CopyFrom(img) != 0) return -1;
      img.Outline(src);
      return 0;
    }
    default: img.MakeLinesRed(); return img.IsAllWhite() ? 1 : 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  if (size < 6) return 0;
  const unsigned w = 1 + (data[0] | (data[1] << 8)) % 300;
  const unsigned h = 1 + data[2] % 40;
  const Op op{data[3] % 7, static_cast<int>(data[4]) - 1, data[5] % 9};
  const std::uint8_t* px = data + 6;
  const std::size_t pxSize = size - 6;
  CRasterImage a;
  if (a.Create(w, h, 24) != 0) return 0;
  // Pixel bytes repeat the input; a byte's top bit chooses pure black or white for the
  // whole pixel, so line pictures (and long runs of paper) are common.
  std::uint8_t* p = a.GetBits();
  for (std::size_t k = 0; k < static_cast<std::size_t>(w) * h; ++k, p += 3) {
    const std::uint8_t b = pxSize ? px[(3 * k) % pxSize] : 0;
    if (b & 0x80) {
      std::memset(p, (b & 0x40) ? 255 : 0, 3);
    } else {
      for (int c = 0; c < 3; ++c)
        p[c] = pxSize ? static_cast<std::uint8_t>(px[(3 * k + static_cast<std::size_t>(c)) % pxSize] << 1) : 0;
    }
  }
  CRasterImage b;
  if (b.CopyFrom(a) != 0) return 0;
  imaging::UseKernels(imaging::Kernels::Portable);
  const int ra = Run(a, op);
  imaging::UseKernels((data[3] & 0x80) ? imaging::Kernels::Avx2 : imaging::Kernels::Widest);
  const int rb = Run(b, op);
  Check(ra == rb);
  Check(a.m_width == b.m_width && a.m_height == b.m_height && a.ImageBytes() == b.ImageBytes());
  Check(std::memcmp(a.GetBits(), b.GetBits(), a.ImageBytes()) == 0);
  return 0;
}
