// Shared pieces of the resampling modules (not part of the kit's interface).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_scratch.h"

namespace kit::detail {

// Checks pointers, sizes and row lengths of a resampling call. `bits` is 1, 8, 16, 24 or
// 32; rows must hold at least the pixels of their width.
[[nodiscard]] bool ValidateResample(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                    std::size_t srcRowBytes, const std::uint8_t* dst, unsigned dstWidth,
                                    unsigned dstHeight, std::size_t dstRowBytes, int bits);

// Exact area averaging, one output row at a time. Source and destination pixels have
// `channels` bytes. `loadRow(s)` returns source row s (it may convert into its own buffer);
// `storeRow(y, row)` receives each averaged output row. Output pixel x covers source
// [x * sw / dw, (x + 1) * sw / dw); with everything scaled by dw (horizontally) and dh
// (vertically) every overlap is a whole number, so the average is computed exactly and
// rounded to nearest.
class AreaAverager {
public:
  bool Init(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight, int channels);

  template <typename LoadRow, typename StoreRow>
  bool Run(LoadRow loadRow, StoreRow storeRow);

  // One output row from the `count` source rows it covers, each with its vertical weight
  // (in 1/dh rows), into `out` (dw pixels). The same bytes Run gives that row.
  void AverageRows(const std::uint8_t* const* rows, const std::uint32_t* weights, int count, std::uint8_t* out);

private:
  void FilterRow(const std::uint8_t* row);
  // Adds the filtered row with weight w into the accumulating output row.
  void Accumulate(std::uint32_t w);
  // The accumulated output row, rounded to nearest, into m_out.
  void RoundAccumulated();

  unsigned m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  int m_channels = 0;
  Scratch<std::uint32_t> m_start;    // first source column of each output column
  Scratch<std::uint32_t> m_count;    // source columns it covers
  Scratch<std::uint32_t> m_offset;   // where its weights begin in m_weights
  Scratch<std::uint32_t> m_weights;  // overlap of each covered column, in 1/dw pixels
  Scratch<std::uint32_t> m_rowSums;  // one source row filtered horizontally
  Scratch<std::uint64_t> m_acc;      // one output row accumulating
  Scratch<std::uint8_t> m_out;
};

template <typename LoadRow, typename StoreRow>
bool AreaAverager::Run(LoadRow loadRow, StoreRow storeRow) {
  const std::size_t n = static_cast<std::size_t>(m_dw) * m_channels;
  std::int64_t filtered = -1;  // the source row m_rowSums holds
  for (unsigned oy = 0; oy < m_dh; ++oy) {
    const std::uint64_t lo = static_cast<std::uint64_t>(oy) * m_sh;  // in 1/dh source rows
    const std::uint64_t hi = lo + m_sh;
    const unsigned s0 = static_cast<unsigned>(lo / m_dh);
    const unsigned s1 = static_cast<unsigned>((hi - 1) / m_dh);
    for (std::size_t k = 0; k < n; ++k) m_acc[k] = 0;
    for (unsigned s = s0; s <= s1; ++s) {
      if (filtered != static_cast<std::int64_t>(s)) {
        const std::uint8_t* row = loadRow(s);
        if (!row) return false;
        FilterRow(row);
        filtered = s;
      }
      const std::uint64_t a = static_cast<std::uint64_t>(s) * m_dh, b = a + m_dh;
      Accumulate(static_cast<std::uint32_t>((b < hi ? b : hi) - (a > lo ? a : lo)));
    }
    RoundAccumulated();
    storeRow(oy, static_cast<const std::uint8_t*>(m_out.Get()));
  }
  return true;
}

}  // namespace kit::detail
