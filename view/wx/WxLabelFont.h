// The piece numbers' font on screen: bold sans serif 15 pixels high ("Arial", which the
// font configuration maps to a metric twin), drawn by wx's graphics context into a small
// image and kept as a coverage mask per text. Needs no window and no display.
#pragma once

#include <map>
#include <string>

#include "view/LabelFont.h"

namespace view {

class WxLabelFont : public ILabelFont {
public:
  static constexpr int kPixelHeight = 15;
  const TextMask& Render(const std::string& text) override;

private:
  std::map<std::string, TextMask> m_cache;
};

}  // namespace view
