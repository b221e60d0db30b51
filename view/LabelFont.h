// Text of the piece numbers as coverage masks. The view draws each number's mask in black,
// centred on the piece's label point. The window uses the program's label font through
// the window system; the built-in digit font serves where there is none (tests without a
// display, a missing font).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "imaging/kit/kit_types.h"

namespace view {

// The text's full cell: width = the sum of the advances, height = the font's line
// height; coverage 0 (paper) .. 255 (ink), one byte per pixel, row by row.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  kit::KitSize GetSize() const { return {width, height}; }
};

class ILabelFont {
public:
  virtual ~ILabelFont() = default;
  // The mask of a short text (a piece number). The reference stays valid until the next
  // call.
  virtual const TextMask& Render(const std::string& text) = 0;
};

// Bold digits and the minus sign on a fixed cell (9 x 15 pixels per character, like a
// 15-pixel bold sans serif); other characters leave a blank cell.
class BuiltinLabelFont : public ILabelFont {
public:
  static constexpr int kAdvance = 9;
  static constexpr int kHeight = 15;
  const TextMask& Render(const std::string& text) override;

private:
  std::map<std::string, TextMask> m_cache;
};

}  // namespace view
