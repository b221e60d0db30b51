// Byte-level helpers shared by the hand-written readers: the bytes of a source held in
// memory, bounds-checked little- and big-endian fields, and an owner for the picture
// buffer under construction. Every access that could leave the data is checked, because
// all of these bytes come from outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit {

// The bytes of a source from its current position onwards (or up to a cap).
struct SourceBytes {
  std::vector<std::uint8_t> data;
  std::int64_t start = 0;  // position of data[0] in the source
};

// Reads the rest of the source (at most `cap` bytes, when given). False with the error
// set for a null source, an unreadable source or a source longer than what any picture
// within the size limits needs.
[[nodiscard]] bool ReadRestOfSource(SourceHandle source, SourceBytes* out, std::size_t cap = SIZE_MAX);

// Leaves the source positioned just after the first `consumed` bytes of `bytes`.
void PositionSourceAfter(SourceHandle source, const SourceBytes& bytes, std::size_t consumed);

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

// A read cursor over a byte range. Every getter returns false (and leaves the cursor
// where it was) when the field would reach past the end.
class ByteCursor {
public:
  ByteCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  std::size_t Position() const { return m_pos; }
  std::size_t Remaining() const { return m_size - m_pos; }
  const std::uint8_t* Here() const { return m_data + m_pos; }
  bool Has(std::uint64_t n) const { return n <= Remaining(); }
  bool Skip(std::uint64_t n) {
    if (!Has(n)) return false;
    m_pos += static_cast<std::size_t>(n);
    return true;
  }
  bool Seek(std::uint64_t pos) {
    if (pos > m_size) return false;
    m_pos = static_cast<std::size_t>(pos);
    return true;
  }
  bool U8(std::uint8_t* v) {
    if (!Has(1)) return false;
    *v = m_data[m_pos++];
    return true;
  }
  bool Le16(std::uint16_t* v) { return Take(2, v, &kit::Le16); }
  bool Le32(std::uint32_t* v) { return Take(4, v, &kit::Le32); }
  bool Be16(std::uint16_t* v) { return Take(2, v, &kit::Be16); }
  bool Be32(std::uint32_t* v) { return Take(4, v, &kit::Be32); }

private:
  template <typename T, typename F>
  bool Take(std::size_t n, T* v, F f) {
    if (!Has(n)) return false;
    *v = f(m_data + m_pos);
    m_pos += n;
    return true;
  }
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// Owns a KitAlloc buffer until it is handed to the caller.
struct KitBufferDeleter {
  void operator()(std::uint8_t* p) const { KitFree(p); }
};
using KitBufferPtr = std::unique_ptr<std::uint8_t, KitBufferDeleter>;

// Checks the picture against the size limits, then allocates its unpadded buffer.
// Null with the error set (kErrTooLarge, kErrBadArgument, kErrNoMemory) on failure.
KitBufferPtr AllocatePicture(std::uint64_t width, std::uint64_t height, int bits, std::size_t* bytes = nullptr);

// Palette helpers: fill `count` entries and zero the rest of the 256.
inline void ZeroPaletteFrom(PaletteEntry* palette, int count) {
  for (int i = count < 0 ? 0 : count; i < 256; ++i) palette[i] = PaletteEntry{};
}
inline void SetGreyRamp(PaletteEntry* palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[i] = PaletteEntry{v, v, v, 0};
  }
}

// Composites one channel value over white paper: c * a + 255 * (1 - a), rounded.
inline std::uint8_t OverWhite(unsigned c, unsigned a) {
  return static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}

}  // namespace kit
