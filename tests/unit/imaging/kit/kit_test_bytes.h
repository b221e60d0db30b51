// Byte-building and reading helpers for the format tests: fixtures are put together
// field by field in the tests themselves, then read back through a memory source.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

namespace kit_test {

class Bytes {
public:
  Bytes& U8(unsigned v) {
    m_b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& Le16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
  Bytes& Le32(std::uint32_t v) { return Le16(v & 0xFFFF).Le16(v >> 16); }
  Bytes& Be16(unsigned v) { return U8((v >> 8) & 0xFF).U8(v & 0xFF); }
  Bytes& Be32(std::uint32_t v) { return Be16(v >> 16).Be16(v & 0xFFFF); }
  Bytes& Text(const std::string& s) {
    m_b.insert(m_b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Raw(const std::vector<std::uint8_t>& v) {
    m_b.insert(m_b.end(), v.begin(), v.end());
    return *this;
  }
  Bytes& Fill(std::size_t n, unsigned v) {
    for (std::size_t i = 0; i < n; ++i) m_b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  std::size_t Size() const { return m_b.size(); }
  std::vector<std::uint8_t>& Get() { return m_b; }
  const std::vector<std::uint8_t>& Get() const { return m_b; }
  void PutLe32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void PutLe16(std::size_t at, unsigned v) {
    m_b.at(at) = static_cast<std::uint8_t>(v);
    m_b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
  }

private:
  std::vector<std::uint8_t> m_b;
};

// The outcome of one reader call over bytes in memory.
struct Read {
  std::vector<std::uint8_t> pixels;  // empty when the reader failed
  int width = 0;
  int height = 0;
  int error = 0;
  std::int64_t position = 0;  // of the source after the call
  kit::PaletteEntry palette[256] = {};
  bool ok() const { return !pixels.empty(); }
};

// Calls `reader(source, &w, &h, palette)` over `bytes`, copying out `bytesOf(w, h)` pixel bytes.
template <typename Reader>
Read ReadBytes(const std::vector<std::uint8_t>& bytes, int bits, Reader reader) {
  Read r;
  kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
  std::uint8_t* px = reader(src, &r.width, &r.height, r.palette);
  r.error = kit::GetLastKitError();
  r.position = kit::TellSource(src);
  kit::CloseSource(src);
  if (px) {
    const std::size_t n =
        kit::RowBytesFor(static_cast<std::uint64_t>(r.width), bits) * static_cast<std::size_t>(r.height);
    r.pixels.assign(px, px + n);
    kit::KitFree(px);
  }
  return r;
}

// Drops everything from byte `keep` on (erase rather than resize: the compiler's overflow
// check cannot tell a shrinking resize from a growing one).
inline std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> b, std::size_t keep) {
  if (keep < b.size()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(keep), b.end());
  return b;
}

inline std::vector<std::uint8_t> Rgb(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

}  // namespace kit_test
