// InkBits: the padded working copy of the line thinning, one bit per cell (1 = ink).
//
// Each row is stored as [guard word][words covering columns 0..cols-1][guard word]; the
// guards and the bits past the last column are always 0 (paper), so a neighbour of any
// cell can be read with plain shifts of the neighbouring words, without bounds checks.
// 64 cells per word is what makes the thinning fast: every test of a cell's eight
// neighbours becomes a handful of word operations for 64 cells at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace imaging {

class InkBits {
public:
  // All cells paper. False (and an empty matrix) when the memory cannot be had.
  [[nodiscard]] bool Allocate(int rows, int cols);

  int Rows() const { return m_rows; }
  int Cols() const { return m_cols; }
  int WordsPerRow() const { return m_words; }
  std::ptrdiff_t Stride() const { return m_stride; }
  std::size_t TotalWords() const { return static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_stride); }

  // First real word of row i; [-1] and [WordsPerRow()] are the guards.
  std::uint64_t* Row(int i) { return m_bits.get() + static_cast<std::ptrdiff_t>(i) * m_stride + 1; }
  const std::uint64_t* Row(int i) const { return m_bits.get() + static_cast<std::ptrdiff_t>(i) * m_stride + 1; }
  std::uint64_t* Data() { return m_bits.get(); }
  const std::uint64_t* Data() const { return m_bits.get(); }

  bool Get(int i, int j) const { return (Row(i)[j >> 6] >> (j & 63)) & 1u; }
  void Set(int i, int j, bool ink) {
    const std::uint64_t bit = std::uint64_t{1} << (j & 63);
    if (ink)
      Row(i)[j >> 6] |= bit;
    else
      Row(i)[j >> 6] &= ~bit;
  }
  void Clear();

private:
  struct FreeDeleter {
    void operator()(std::uint64_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint64_t[], FreeDeleter> m_bits;
  int m_rows = 0;
  int m_cols = 0;
  int m_words = 0;
  std::ptrdiff_t m_stride = 0;
};

// Neighbour planes of one word: bit k of East() is the cell right of bit k, and so on.
// `row` points at the word; the words on either side (guards included) are read.
inline std::uint64_t EastOf(const std::uint64_t* row) { return (row[0] >> 1) | (row[1] << 63); }
inline std::uint64_t WestOf(const std::uint64_t* row) { return (row[0] << 1) | (row[-1] >> 63); }

// Eight-neighbour code of cell (i, j): bit 0 E, 1 NE, 2 N, 3 NW, 4 W, 5 SW, 6 S, 7 SE,
// each 1 for ink. The cell must have all eight neighbours.
unsigned NeighbourCode(const InkBits& t, int i, int j);

}  // namespace imaging
