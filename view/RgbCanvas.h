// The view's off-screen picture: the whole client area as unpadded 24-bit rows (red,
// green, blue), composed without a window and handed to the screen in one piece. The
// layout is the one wxImage uses, so the window shows it without converting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_types.h"

namespace view {

class RgbCanvas {
public:
  // Sizes below 0 count as 0. Keeps the buffer's memory when the size shrinks. The pixels
  // are undefined until drawn (every compose fills the whole canvas first).
  void SetSize(int width, int height);
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  std::ptrdiff_t GetStride() const { return static_cast<std::ptrdiff_t>(m_width) * 3; }
  bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

  std::uint8_t* GetBits() { return m_pixels.data(); }
  const std::uint8_t* GetBits() const { return m_pixels.data(); }
  std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * GetStride(); }
  const std::uint8_t* Row(int y) const { return m_pixels.data() + static_cast<std::ptrdiff_t>(y) * GetStride(); }

  // Checked reads for tests and probes: 0 outside the canvas.
  kit::ColorRef GetPixel(int x, int y) const;
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

private:
  int m_width = 0;
  int m_height = 0;
  kit::PixelBlock m_pixels;
};

}  // namespace view
