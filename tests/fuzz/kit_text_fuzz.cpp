// Text drawn into a picture: any bytes as text (invalid UTF-8 included), any rectangle,
// height and layout flags. Nothing may be written outside the picture, and text clipped to
// its rectangle must leave every pixel outside that rectangle as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/kit/kit_text.h"
#include "tests/fuzz/font_leak_suppressions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  auto i16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)));
  };
  kit::KitRect rect{i16(0) % 200, i16(2) % 200, i16(4) % 200, i16(6) % 200};
  kit::KitTextStyle style;
  const char* faces[] = {"Times New Roman", "Arial", "No Such Face"};
  style.font.face = faces[data[8] % 3];
  style.font.height = static_cast<int>(static_cast<std::int8_t>(data[9])) * 2;
  style.opaque = (data[10] & 1) != 0;
  const unsigned format = data[11] | ((data[10] & 0x06u) << 7);  // includes no-clip and calc-rect
  const std::string text(reinterpret_cast<const char*>(data + 12), std::min<std::size_t>(size - 12, 200));

  constexpr unsigned kW = 64, kH = 48;
  std::vector<std::uint8_t> px(kW * kH * 3 + 8, 0x7F);  // 8 guard bytes after the rows
  const std::vector<std::uint8_t> before = px;
  kit::KitRect r = rect;
  (void)kit::DrawTextIntoImage(px.data(), kW, kH, kW * 3, text, r, style, format);
  for (std::size_t g = kW * kH * 3; g < px.size(); ++g) {
    if (px[g] != 0x7F) __builtin_trap();
  }
  if ((format & (kit::kDtNoClip | kit::kDtCalcRect)) == 0) {
    for (unsigned y = 0; y < kH; ++y) {
      for (unsigned x = 0; x < kW; ++x) {
        const bool inside = static_cast<int>(x) >= rect.left && static_cast<int>(x) < rect.right &&
                            static_cast<int>(y) >= rect.top && static_cast<int>(y) < rect.bottom;
        const std::size_t at = (static_cast<std::size_t>(y) * kW + x) * 3;
        if (!inside && (px[at] != before[at] || px[at + 1] != before[at + 1] || px[at + 2] != before[at + 2])) {
          __builtin_trap();
        }
      }
    }
  }
  return 0;
}
