#include "imaging/ink_bits.h"

#include <cstring>

#include "imaging/byte_matrix.h"

namespace imaging {

bool InkBits::Allocate(int rows, int cols) {
  m_bits.reset();
  m_rows = m_cols = m_words = 0;
  m_stride = 0;
  if (rows < 0 || cols < 0) return false;
  const std::uint64_t words = (static_cast<std::uint64_t>(cols) + 63) / 64;
  const std::uint64_t stride = words + 2;
  const std::uint64_t total = stride * static_cast<std::uint64_t>(rows);
  // Word indices of the thinning's lists are 32-bit; a larger matrix would not fit in
  // memory as bytes anyway.
  if (total >= (std::uint64_t{1} << 32)) return false;
  if (!ThinningAllocationAllowed()) return false;
  void* p = std::calloc(total == 0 ? 1 : static_cast<std::size_t>(total), sizeof(std::uint64_t));
  if (!p) return false;
  m_bits.reset(static_cast<std::uint64_t*>(p));
  m_rows = rows;
  m_cols = cols;
  m_words = static_cast<int>(words);
  m_stride = static_cast<std::ptrdiff_t>(stride);
  return true;
}

void InkBits::Clear() {
  if (m_bits) std::memset(m_bits.get(), 0, TotalWords() * sizeof(std::uint64_t));
}

namespace {
// Bits j-1, j, j+1 of a row, as bits 0, 1, 2.
unsigned ThreeAround(const std::uint64_t* row, int j) {
  const int p = j - 1;   // may be -1: the guard word before the row holds paper
  const int q = p >> 6;  // arithmetic shift: -1 for p = -1
  const int off = p & 63;
  std::uint64_t v = row[q] >> off;
  if (off > 61) v |= row[q + 1] << (64 - off);
  return static_cast<unsigned>(v & 7u);
}
}  // namespace

unsigned NeighbourCode(const InkBits& t, int i, int j) {
  const unsigned up = ThreeAround(t.Row(i - 1), j);
  const unsigned mid = ThreeAround(t.Row(i), j);
  const unsigned dn = ThreeAround(t.Row(i + 1), j);
  // up/mid/dn: bit 0 = column j-1, bit 1 = j, bit 2 = j+1.
  unsigned code = 0;
  code |= ((mid >> 2) & 1u) << 0;  // E
  code |= ((up >> 2) & 1u) << 1;   // NE
  code |= ((up >> 1) & 1u) << 2;   // N
  code |= (up & 1u) << 3;          // NW
  code |= (mid & 1u) << 4;         // W
  code |= (dn & 1u) << 5;          // SW
  code |= ((dn >> 1) & 1u) << 6;   // S
  code |= ((dn >> 2) & 1u) << 7;   // SE
  return code;
}

}  // namespace imaging
