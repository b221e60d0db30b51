// The built-in digit font.
#include "view/LabelFont.h"

#include <array>

namespace view {

namespace {

// 5 x 7 glyphs, one row per byte, bit 4 the leftmost column.
constexpr std::array<std::array<std::uint8_t, 7>, 11> kGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // -
}};

int GlyphIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == '-') return 10;
  return -1;
}

// Each glyph row is drawn 1.5 times as tall (rows 0..10 of the cell body) and one pixel
// wider (a bold stroke), starting two pixels below the cell's top.
void DrawGlyph(TextMask& mask, int cellLeft, int glyph) {
  constexpr int kTop = 2;
  constexpr int kBodyRows = 11;
  for (int row = 0; row < kBodyRows; ++row) {
    const std::uint8_t bits = kGlyphs[static_cast<std::size_t>(glyph)][static_cast<std::size_t>(row * 7 / kBodyRows)];
    std::uint8_t* out = &mask.coverage[static_cast<std::size_t>((kTop + row) * mask.width + cellLeft + 1)];
    for (int col = 0; col < 5; ++col) {
      if (bits & (0x10 >> col)) {
        out[col] = 255;
        out[col + 1] = 255;
      }
    }
  }
}

}  // namespace

const TextMask& BuiltinLabelFont::Render(const std::string& text) {
  auto found = m_cache.find(text);
  if (found != m_cache.end()) return found->second;
  TextMask mask;
  mask.width = kAdvance * static_cast<int>(text.size());
  mask.height = kHeight;
  mask.coverage.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int glyph = GlyphIndex(text[i]);
    if (glyph >= 0) DrawGlyph(mask, static_cast<int>(i) * kAdvance, glyph);
  }
  return m_cache.emplace(text, std::move(mask)).first->second;
}

}  // namespace view
