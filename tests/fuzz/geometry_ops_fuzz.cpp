// Picture operations driven by arbitrary sizes, rectangles, angles and modes: crop
// rectangles and turn angles come from the user and from pattern files, and no value may
// make an operation touch memory outside its buffers or leave a broken picture behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_limits.h"
#include "imaging/kit/kit_analysis.h"
#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T>
  T Take() {
    T v{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// The picture is whole: a valid image has a known depth, a size and its full buffer
// (touching its last byte lets ASan check the allocation).
void CheckPicture(const CRasterImage& img) {
  if (!img.IsValid()) return;
  Check(img.m_bits == 1 || img.m_bits == 8 || img.m_bits == 24);
  Check(img.m_width > 0 && img.m_height > 0);
  volatile std::uint8_t last = img.GetBits()[img.ImageBytes() - 1];
  (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  Reader in{data, size};
  const unsigned w = 1 + in.Take<std::uint8_t>() % 48;
  const unsigned h = 1 + in.Take<std::uint8_t>() % 48;
  const int depths[3] = {1, 8, 24};
  const int bits = depths[in.Take<std::uint8_t>() % 3];
  const int op = in.Take<std::uint8_t>() % 8;
  CRasterImage img;
  if (img.Create(w, h, bits) != 0) return 0;
  img.m_paletteCount = bits == 24 ? 0 : in.Take<std::uint8_t>() % 257;
  for (int i = 0; i < 256; ++i)
    img.m_palette[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i * 5),
                        static_cast<std::uint8_t>(i * 7), 0};
  for (std::size_t i = 0; i < img.ImageBytes(); ++i) img.GetBits()[i] = in.Take<std::uint8_t>();

  const std::uint8_t* before = img.GetBits();
  int rc = 0;
  switch (op) {
    case 0: {
      kit::KitRect r;
      r.left = in.Take<std::int32_t>();
      r.top = in.Take<std::int32_t>();
      r.right = in.Take<std::int32_t>();
      r.bottom = in.Take<std::int32_t>();
      if (in.Take<std::uint8_t>() & 1) {  // mostly near the picture, where the edge cases are
        r.left %= 64;
        r.top %= 64;
        r.right %= 64;
        r.bottom %= 64;
      }
      rc = img.Crop(r);
      break;
    }
    case 1: {
      double angle = in.Take<double>();
      if (in.Take<std::uint8_t>() & 1) angle = std::fmod(angle, 7.0);
      rc = img.Rotate(angle, in.Take<std::uint32_t>(), in.Take<std::uint8_t>() & 1);
      break;
    }
    case 2: {
      const int nw = in.Take<std::int16_t>() % 160, nh = in.Take<std::int16_t>() % 160;
      rc = img.Resize({nw, nh}, static_cast<int>(in.Take<std::int8_t>() % 10));
      break;
    }
    case 3: rc = img.MakeRgb(); break;
    case 4: rc = img.MakeGray(); break;
    case 5:
      rc = img.Fill(in.Take<std::uint32_t>());
      Check(rc == 0);
      break;
    case 6: {
      kit::KitRect r{1, 2, 3, 4};
      const int tolerance = in.Take<std::int32_t>();
      const std::uint32_t bg = in.Take<std::uint32_t>();
      const int flags = in.Take<std::uint8_t>() & 1;
      const bool ok = kit::FindContentBounds(img.GetBits(), img.m_width, img.m_height, img.GetRowBytes(), img.m_bits,
                                             img.m_paletteCount ? img.m_palette : nullptr, img.m_paletteCount,
                                             tolerance, bg, flags, &r);
      if (ok) Check(r.left >= 0 && r.top >= 0 && r.right <= static_cast<int>(w) && r.bottom <= static_cast<int>(h));
      break;
    }
    default: {
      CRasterImage other;
      rc = img.ConvertTo8Bit(other);
      CheckPicture(other);
      break;
    }
  }
  // A refused operation leaves the picture as it was.
  if (rc != 0 && op != 6) Check(img.GetBits() == before);
  CheckPicture(img);
  return 0;
}
