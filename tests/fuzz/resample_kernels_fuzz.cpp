// The resampling, turning and map-building kernels on arbitrary sizes, row lengths, angles
// and bytes, in their portable and vector forms: both must give the same bytes, and neither
// may read or write outside buffers sized exactly to their pixels (so the sanitizer sees any
// stray vector load or store).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/map_pixels.h"
#include "fuzz_limits.h"
#include "imaging/kit/kit_geometry.h"
#include "imaging/kit/kit_halve.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample.h"

namespace {

// Hands out input bytes one at a time and returns 0 once they run out, so every parameter gets a
// value even from a short input.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Source rows `stride` bytes apart, the last one exactly 3w bytes long.
std::vector<std::uint8_t> Source(Reader& in, unsigned w, unsigned h, std::size_t stride) {
  // No padding follows the last row, so any read past it leaves the allocation; for example w=2,
  // h=3, stride=9 gives 18+6=24 bytes.
  std::vector<std::uint8_t> src(stride * (h - 1) + 3ull * w);
  const std::uint8_t seed = in.Byte();
  // Once the input is used up, bytes come from i*31+seed, so the picture still varies instead of
  // turning flat.
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = in.size ? in.Byte() : static_cast<std::uint8_t>(i * 31 + seed);
  return src;
}

std::vector<std::uint8_t> Resampled(int which, const std::vector<std::uint8_t>& src, unsigned sw, unsigned sh,
                                    std::size_t stride, unsigned dw, unsigned dh) {
  std::vector<std::uint8_t> out(3ull * dw * dh);
  bool ok = false;
  switch (which) {
    case 0: ok = kit::ShrinkAreaAverage(src.data(), sw, sh, stride, out.data(), dw, dh, 3ull * dw, 3, 1); break;
    case 1: ok = kit::ResizeBilinear(src.data(), sw, sh, stride, out.data(), dw, dh, 3ull * dw, 3); break;
    default: ok = kit::ResizeBicubic(src.data(), sw, sh, stride, out.data(), dw, dh, 3ull * dw, 3); break;
  }
  Check(ok);
  return out;
}

std::vector<std::uint8_t> Turned(const std::vector<std::uint8_t>& src, unsigned w, unsigned h, std::size_t stride,
                                 double angle) {
  kit::KitSize size;
  // A failed size calculation or an empty canvas gives an empty vector, which compares equal in
  // both kernel forms.
  if (!kit::GetRotatedSize(w, h, angle, &size, nullptr, nullptr)) return {};
  const unsigned cw = static_cast<unsigned>(size.cx), ch = static_cast<unsigned>(size.cy);
  if (cw == 0 || ch == 0) return {};
  std::vector<std::uint8_t> canvas(3ull * cw * ch);
  Check(kit::FillRotatedBackground(canvas.data(), 3ull * cw, cw, ch, 3, w, h, angle, 0x5A3C1E));
  Check(kit::RotateImage(src.data(), w, h, 3, stride, canvas.data(), 3ull * cw, cw, ch, nullptr, 0, angle,
                         kit::kRotateBicubic));
  return canvas;
}

template <typename Run>
void SameInBothForms(Run run) {
  // The kernel choice is global state: the same closure runs first with the portable kernels and
  // then with the vector ones, and its output must match byte for byte.
  kit::UseKitKernels(kit::KitKernels::Portable);
  const std::vector<std::uint8_t> portable = run();
  kit::UseKitKernels(kit::KitKernels::Vector);
  Check(run() == portable);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  Reader in{data, size};
  const int op = in.Byte() % 6;
  const unsigned sw = 1 + in.Byte() % 80, sh = 1 + in.Byte() % 48;
  unsigned dw = 1 + in.Byte() % 120, dh = 1 + in.Byte() % 72;
  // Each row is 0 to 6 bytes wider than its pixels, so rows start at unaligned offsets; for
  // example sw=5 with byte 10 gives 15+3=18.
  const std::size_t stride = 3ull * sw + in.Byte() % 7;
  const std::uint8_t angleByte = in.Byte();
  const std::vector<std::uint8_t> src = Source(in, sw, sh, stride);
  switch (op) {
    case 0:  // area average shrinks only; half the time an exact half
      // An odd angleByte asks for an exact half, floored but at least 1; sw=1 still gives dw=1.
      if (angleByte & 1) {
        dw = sw / 2 ? sw / 2 : 1;
        dh = sh / 2 ? sh / 2 : 1;
      }
      // The size is clamped to the source because this operation only shrinks, and op stays 0
      // through the fallthrough, so Resampled still picks the area average.
      dw = dw > sw ? sw : dw;
      dh = dh > sh ? sh : dh;
      [[fallthrough]];
    case 1:
    case 2: SameInBothForms([&] { return Resampled(op, src, sw, sh, stride, dw, dh); }); break;
    case 3: {
      // HalveRgbRow reads two rows one stride apart and writes sw/2 pixels, so it needs at least
      // two rows and a width of at least 2.
      const std::size_t n = sw / 2;
      if (n == 0 || sh < 2) break;
      SameInBothForms([&] {
        std::vector<std::uint8_t> out(3 * n);
        kit::HalveRgbRow(src.data(), src.data() + stride, n, out.data());
        return out;
      });
      break;
    }
    case 4: {
      // The byte steps the angle by pi/96 between about -4.19 and 4.16; adding angleByte*1e-7
      // moves it slightly off exact steps, so 176 gives pi/2 plus 1.76e-5.
      const double angle = (static_cast<int>(angleByte) - 128) * (3.14159265358979323846 / 96.0) + angleByte * 1e-7;
      SameInBothForms([&] { return Turned(src, sw, sh, stride, angle); });
      break;
    }
    default: {
      // The pixel count covers the whole buffer, padding bytes included, rounded down to whole
      // pixels.
      const std::size_t n = src.size() / 3;
      SameInBothForms([&] {
        std::vector<std::uint8_t> map(3 * n);
        MapPixelsFromColour(src.data(), n, map.data(), angleByte & 1);
        return map;
      });
      break;
    }
  }
  return 0;
}
