#include "imaging/thicken_uniform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/byte_matrix.h"
#include "imaging/pixel_rows.h"

namespace imaging {

namespace {

// What painting overwrote, so that a picture found not to be uniform further down can be
// put back. A painted 64-pixel word whose painted pixels were all c or white is noted as
// two masks (the usual black-and-white page); any other keeps its bytes.
class UndoLog {
public:
  void Note(std::size_t y, std::size_t k, std::uint64_t paint, std::uint64_t same, std::uint64_t white,
            const std::uint8_t* bytes, std::size_t count) {
    if ((paint & ~same) == 0) return;                          // painting changes nothing here
    if (!ThinningAllocationAllowed()) throw std::bad_alloc();  // the tests' gate
    if ((paint & ~(same | white)) == 0) {
      m_words.push_back({static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(k), paint & same, paint & ~same});
    } else {
      m_words.push_back({static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(k), 0, 0});
      m_raw.insert(m_raw.end(), bytes, bytes + 3 * count);
    }
  }

  // Allocates nothing, so it can run after memory ran out.
  void Restore(std::uint8_t* bits, std::size_t w, const std::uint8_t colour[3]) const {
    std::size_t rawAt = 0;
    for (const Word& e : m_words) {
      const std::size_t x0 = 64 * static_cast<std::size_t>(e.k);
      const std::size_t count = std::min<std::size_t>(64, w - x0);
      std::uint8_t* p = bits + 3 * (static_cast<std::size_t>(e.y) * w + x0);
      if (e.toColour == 0 && e.toWhite == 0) {
        std::memcpy(p, m_raw.data() + rawAt, 3 * count);
        rawAt += 3 * count;
        continue;
      }
      for (std::uint64_t v = e.toColour; v; v &= v - 1) std::memcpy(p + 3 * __builtin_ctzll(v), colour, 3);
      for (std::uint64_t v = e.toWhite; v; v &= v - 1) std::memset(p + 3 * __builtin_ctzll(v), 255, 3);
    }
  }

private:
  struct Word {
    std::uint32_t y, k;
    std::uint64_t toColour, toWhite;  // both 0: the bytes are in m_raw
  };
  std::vector<Word> m_words;
  std::vector<std::uint8_t> m_raw;
};

class Streamer {
public:
  Streamer(std::uint8_t* bits, std::size_t w, std::size_t h, unsigned darkBelow, std::size_t passes)
      : m_bits(bits),
        m_w(w),
        m_h(h),
        m_darkBelow(darkBelow),
        m_passes(passes),
        m_rowWords((w + 63) / 64),
        m_words(m_rowWords + 2),
        m_window(passes + 1),
        m_interior(m_words, 0),
        m_level(passes * 3 * m_words, 0),
        m_spread(passes * 3 * m_words, 0),
        m_same(m_window * m_rowWords, 0),
        m_white(m_window * m_rowWords, 0),
        m_scratch(m_words, 0),
        m_paint(m_words, 0),
        m_zero(m_words, 0) {
    for (std::size_t x = 1; x + 1 < w; ++x) m_interior[1 + (x >> 6)] |= std::uint64_t{1} << (x & 63);
  }

  bool Run() {
    // Step s reads row s, makes row s - L of dilation level L and paints row s - passes.
    for (std::size_t s = 0; s < m_h + m_passes; ++s) {
      if (s < m_h && !Classify(s)) {
        Undo();
        return false;
      }
      for (std::size_t level = 1; level < m_passes && level <= s; ++level)
        if (s - level < m_h) Grow(level, s - level);
      if (s >= m_passes) Paint(s - m_passes);
    }
    return true;
  }

  void Undo() const { m_log.Restore(m_bits, m_w, m_colour); }

private:
  std::uint8_t* Row(std::size_t y) const { return m_bits + 3 * m_w * y; }
  std::uint64_t* Level(std::size_t level, std::size_t y) { return m_level.data() + (3 * level + y % 3) * m_words; }
  // The spread row of level `level` at row y + dy; rows off the picture are empty.
  const std::uint64_t* Spread(std::size_t level, std::size_t y, int dy) const {
    const auto r = static_cast<std::ptrdiff_t>(y) + dy;
    if (r < 0 || r >= static_cast<std::ptrdiff_t>(m_h)) return m_zero.data();
    return m_spread.data() + (3 * level + static_cast<std::size_t>(r) % 3) * m_words;
  }
  std::uint64_t* Same(std::size_t y) { return m_same.data() + (y % m_window) * m_rowWords; }
  std::uint64_t* White(std::size_t y) { return m_white.data() + (y % m_window) * m_rowWords; }

  void MakeSpread(std::size_t level, std::size_t y) {
    const std::uint64_t* r = Level(level, y);
    std::uint64_t* out = m_spread.data() + (3 * level + y % 3) * m_words;
    for (std::size_t k = 1; k + 1 < m_words; ++k)
      out[k] = r[k] | (r[k] << 1) | (r[k - 1] >> 63) | (r[k] >> 1) | (r[k + 1] << 63);
  }

  // Level 0 of row y: its collected pixels. False when one differs from the colour.
  bool Classify(std::size_t y) {
    std::uint64_t* d = Level(0, y);
    const bool inner = y >= 1 && y + 1 < m_h;
    // The ring rows are never collected but may be painted: the log needs what they hold.
    imaging::ClassifyRow(Row(y), m_w, m_darkBelow, m_colour, inner ? d + 1 : m_scratch.data() + 1, Same(y), White(y));
    if (!inner) std::fill(d, d + m_words, 0);
    d[1] &= ~std::uint64_t{1};
    d[1 + (m_w - 1) / 64] &= ~(std::uint64_t{1} << ((m_w - 1) % 64));
    for (std::size_t k = 0; inner && k < m_rowWords; ++k) {
      if (d[1 + k] == 0) continue;
      if (!m_any) {
        // The first collected pixel sets the colour. Rows still to be painted were read
        // before it was known: find their pixels of that colour again.
        m_any = true;
        std::memcpy(m_colour, Row(y) + 3 * (64 * k + static_cast<std::size_t>(__builtin_ctzll(d[1 + k]))), 3);
        for (std::size_t r = y >= m_passes ? y - m_passes : 0; r <= y; ++r)
          imaging::ClassifyRow(Row(r), m_w, m_darkBelow, m_colour, m_scratch.data() + 1, Same(r), White(r));
      }
      if (d[1 + k] & ~Same(y)[k]) return false;
    }
    MakeSpread(0, y);
    return true;
  }

  // Level `level` of row y: the level below and its dilation, interior pixels only.
  void Grow(std::size_t level, std::size_t y) {
    std::uint64_t* d = Level(level, y);
    if (y == 0 || y + 1 >= m_h) {
      std::fill(d, d + m_words, 0);
    } else {
      const std::uint64_t* below = Level(level - 1, y);
      const std::uint64_t *up = Spread(level - 1, y, -1), *mid = Spread(level - 1, y, 0), *dn = Spread(level - 1, y, 1);
      for (std::size_t k = 1; k + 1 < m_words; ++k) d[k] = (below[k] | up[k] | mid[k] | dn[k]) & m_interior[k];
    }
    MakeSpread(level, y);
  }

  void Paint(std::size_t y) {
    if (y >= m_h || !m_any) return;
    const std::size_t top = m_passes - 1;
    const std::uint64_t *up = Spread(top, y, -1), *mid = Spread(top, y, 0), *dn = Spread(top, y, 1);
    std::uint64_t any = 0;
    for (std::size_t k = 1; k + 1 < m_words; ++k) any |= m_paint[k] = up[k] | mid[k] | dn[k];
    if (!any) return;
    const std::uint64_t *same = Same(y), *white = White(y);
    std::uint8_t* row = Row(y);
    for (std::size_t k = 0; k < m_rowWords; ++k)
      if (m_paint[1 + k])
        m_log.Note(y, k, m_paint[1 + k], same[k], white[k], row + 3 * 64 * k, std::min<std::size_t>(64, m_w - 64 * k));
    imaging::PaintRow(row, m_w, m_paint.data() + 1, m_colour);
  }

  std::uint8_t* m_bits;
  std::size_t m_w, m_h;
  unsigned m_darkBelow;
  std::size_t m_passes, m_rowWords, m_words, m_window;
  std::vector<std::uint64_t> m_interior, m_level, m_spread, m_same, m_white, m_scratch, m_paint, m_zero;
  bool m_any = false;
  std::uint8_t m_colour[3] = {0, 0, 0};
  UndoLog m_log;
};

}  // namespace

bool ThickenUniform(std::uint8_t* bits, std::size_t w, std::size_t h, unsigned darkBelow, int passes) {
  if (w < 3 || h < 3 || passes <= 0) return true;  // nothing is ever collected
  // After max(w, h) passes the collected set covers every interior pixel it can reach and
  // further passes paint the same: an absurd thickness costs no more than that.
  const std::size_t usefulPasses = std::min<std::size_t>(static_cast<std::size_t>(passes), std::max(w, h));
  std::unique_ptr<Streamer> streamer;
  try {
    if (!ThinningAllocationAllowed()) return false;
    streamer = std::make_unique<Streamer>(bits, w, h, darkBelow, usefulPasses);
  } catch (const std::bad_alloc&) {
    return false;
  }
  try {
    return streamer->Run();
  } catch (const std::bad_alloc&) {
    // Only the log grows while painting, and a word is noted before it is painted.
    streamer->Undo();
    return false;
  }
}

}  // namespace imaging
