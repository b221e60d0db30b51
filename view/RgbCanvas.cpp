// The view's off-screen picture.
#include "view/RgbCanvas.h"

#include <algorithm>

namespace view {

// Negative sizes become 0, and the byte count is computed in size_t so width x height x 3 cannot
// overflow int.
void RgbCanvas::SetSize(int width, int height) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 3);
}

kit::ColorRef RgbCanvas::GetPixel(int x, int y) const {
  // Out-of-range reads return 0 without touching the buffer; bytes are read as red, green, blue.
  if (!Contains(x, y)) return 0;
  const std::uint8_t* p = Row(y) + static_cast<std::ptrdiff_t>(x) * 3;
  return kit::MakeColorRef(p[0], p[1], p[2]);
}

}  // namespace view
