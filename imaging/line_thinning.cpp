// The thinning chain on InkBits. Every step gives exactly the cells of the plain
// row-order iteration over the whole matrix; the word-wide filters below only skip cells
// that provably cannot change, and every cell that can is decided one at a time in the
// same order as the plain iteration wherever that order matters (spur removal, notches).
#include "imaging/line_thinning.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imaging {
namespace {

// ---- spur removal ----

// Code bit k (0 E, 1 NE, 2 N, 3 NW, 4 W, 5 SW, 6 S, 7 SE) is 1 for an ink neighbour.
constexpr bool SpurRule(unsigned code) {
  if (std::popcount(code) > 2) return false;  // more than two ink neighbours
  int x[10] = {};
  for (int k = 0; k < 8; ++k) x[k + 1] = ((code >> k) & 1u) ? 0 : 1;  // 1 = not ink
  x[9] = x[1];
  int connectivity = 0;
  for (int k = 1; k <= 7; k += 2) connectivity += x[k] * (1 - x[k + 1] * x[k + 2]);
  return connectivity < 2;
}

constexpr std::array<bool, 256> MakeSpurTable() {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = SpurRule(c);
  return table;
}
constexpr std::array<bool, 256> kSpurTable = MakeSpurTable();

// Bit-sliced "at least four of the eight planes are set".
std::uint64_t AtLeastFour(const std::uint64_t planes[8]) {
  std::uint64_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t x = planes[k];
    c4 |= c3 & x;
    c3 |= c2 & x;
    c2 |= c1 & x;
    c1 |= x;
  }
  return c4;
}

// ---- notch templates ----

struct NotchTemplate {
  std::uint8_t ink[5];    // per row, bit c = column c - 2 must be ink
  std::uint8_t paper[5];  // per row, bit c must be paper (not ink, not taken in this pass)
};

constexpr NotchTemplate MakeTemplate(const char* const rows[5]) {
  NotchTemplate t{};
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (rows[r][c] == '0') t.ink[r] = static_cast<std::uint8_t>(t.ink[r] | (1u << c));
      if (rows[r][c] == '1') t.paper[r] = static_cast<std::uint8_t>(t.paper[r] | (1u << c));
    }
  }
  return t;
}

// Rows -2..+2, columns -2..+2; '0' ink, '1' paper, 'x' not tested. First the five
// notches reaching in from above ("up"), then the five from below ("down"), each of those
// the mirror of its partner from above.
constexpr const char* kNotchText[10][5] = {
    {"00100", "00100", "00000", "00000", "x000x"}, {"01100", "00100", "00000", "00000", "x000x"},
    {"00110", "00100", "00000", "00000", "x000x"}, {"01100", "01100", "00000", "00000", "x000x"},
    {"00110", "00110", "00000", "00000", "x000x"}, {"x000x", "00000", "00000", "00100", "00100"},
    {"x000x", "00000", "00000", "00100", "01100"}, {"x000x", "00000", "00000", "00100", "00110"},
    {"x000x", "00000", "00000", "01100", "01100"}, {"x000x", "00000", "00000", "00110", "00110"},
};

constexpr std::array<NotchTemplate, 10> MakeTemplates() {
  std::array<NotchTemplate, 10> all{};
  for (int k = 0; k < 10; ++k) all[k] = MakeTemplate(kNotchText[k]);
  return all;
}
constexpr std::array<NotchTemplate, 10> kNotchTemplates = MakeTemplates();

// Bits col-2 .. col+2 of a row as bits 0..4 (col >= 2; the end guard covers col + 2).
unsigned FiveAround(const std::uint64_t* row, int col) {
  const int p = col - 2;
  const int q = p >> 6;
  const int off = p & 63;
  std::uint64_t v = row[q] >> off;
  if (off > 59) v |= row[q + 1] << (64 - off);
  return static_cast<unsigned>(v & 31u);
}

// Shifted neighbours of one word of a row: bit k of the result is the cell d columns away.
inline std::uint64_t Shifted(const std::uint64_t* row, int d) {
  if (d > 0) return (row[0] >> d) | (row[1] << (64 - d));
  return (row[0] << -d) | (row[-1] >> (64 + d));
}
// Cells whose own column and the given columns either side are all ink.
inline std::uint64_t InkAcross(const std::uint64_t* row, int reach) {
  std::uint64_t v = row[0];
  for (int d = 1; d <= reach; ++d) v &= Shifted(row, d) & Shifted(row, -d);
  return v;
}

int NotchPass(InkBits& t, InkBits& marks, int n) {
  const int rows = t.Rows(), cols = t.Cols(), words = t.WordsPerRow();
  int taken = 0;
  for (int i = 2; i <= rows - 3; ++i) {
    const std::uint64_t* up2 = t.Row(i - 2);
    const std::uint64_t* up = t.Row(i - 1);
    std::uint64_t* cur = t.Row(i);
    const std::uint64_t* dn = t.Row(i + 1);
    const std::uint64_t* dn2 = t.Row(i + 2);
    const std::uint64_t* markUp = marks.Row(i - 1);
    std::uint64_t* markCur = marks.Row(i);
    for (int w = 0; w < words; ++w) {
      if (cur[w] == 0) continue;
      // What every U template needs: paper straight above, the centre row and the row
      // below ink across five columns, the row after that across three, and ink two
      // columns either side of the notch above; every D template the mirror image.
      // Paper above stays paper through the pass (only ink is taken) and taking cells only
      // removes ink, so this filter, read at the word's start, keeps every cell that can
      // match when its turn comes.
      const std::uint64_t centre = InkAcross(cur + w, 2);
      if (centre == 0) continue;
      const std::uint64_t paperAbove = ~up[w] & ~markUp[w];
      const std::uint64_t paperBelow = ~dn[w];
      const std::uint64_t notchUp =
          paperAbove & InkAcross(dn + w, 2) & InkAcross(dn2 + w, 1) & Shifted(up + w, 2) & Shifted(up + w, -2);
      const std::uint64_t notchDown =
          paperBelow & InkAcross(up + w, 2) & InkAcross(up2 + w, 1) & Shifted(dn + w, 2) & Shifted(dn + w, -2);
      std::uint64_t candidates = centre & (notchUp | notchDown);
      while (candidates) {
        const int b = std::countr_zero(candidates);
        candidates &= candidates - 1;
        const int j = w * 64 + b;
        if (j < 2 || j > cols - 3) continue;
        if (MatchNotchTemplates(t, marks, i, j, n)) {
          const std::uint64_t bit = std::uint64_t{1} << b;
          cur[w] &= ~bit;
          markCur[w] |= bit;
          ++taken;
        }
      }
    }
  }
  // Cells taken in this pass become plain paper: they are already out of the ink plane.
  if (taken) {
    for (int i = 2; i <= rows - 3; ++i)
      std::memset(marks.Row(i), 0, sizeof(std::uint64_t) * static_cast<std::size_t>(words));
  }
  return taken;
}

// ---- working arrays ----

template <typename T>
struct GatedArray {
  T* data = nullptr;
  GatedArray() = default;
  GatedArray(const GatedArray&) = delete;
  GatedArray& operator=(const GatedArray&) = delete;
  ~GatedArray() { std::free(data); }
  bool Allocate(std::size_t n, bool zero) {
    if (!ThinningAllocationAllowed()) return false;
    if (n == 0) n = 1;
    data = static_cast<T*>(zero ? std::calloc(n, sizeof(T)) : std::malloc(n * sizeof(T)));
    return data != nullptr;
  }
};

}  // namespace

bool IsSpurCode(unsigned code) { return kSpurTable[code & 255u]; }

void RemoveLineSpurs(InkBits& t) {
  const int rows = t.Rows(), words = t.WordsPerRow();
  for (int i = 1; i <= rows - 2; ++i) {
    const std::uint64_t* up = t.Row(i - 1);
    std::uint64_t* cur = t.Row(i);
    const std::uint64_t* dn = t.Row(i + 1);
    for (int w = 0; w < words; ++w) {
      if (cur[w] == 0) continue;
      // Removal is sequential: a removed cell no longer counts as ink for the cells after
      // it. Within this word only the west neighbour of a cell can change before its turn,
      // so "at most three ink neighbours now" keeps every cell that can still qualify.
      const std::uint64_t planes[8] = {EastOf(cur + w), EastOf(up + w), up[w], WestOf(up + w),
                                       WestOf(cur + w), WestOf(dn + w), dn[w], EastOf(dn + w)};
      std::uint64_t candidates = cur[w] & ~AtLeastFour(planes);
      while (candidates) {
        const int b = std::countr_zero(candidates);
        candidates &= candidates - 1;
        if (kSpurTable[NeighbourCode(t, i, w * 64 + b)]) cur[w] &= ~(std::uint64_t{1} << b);
      }
    }
  }
}

bool MatchNotchTemplates(const InkBits& t, const InkBits& marks, int i, int j, int n) {
  unsigned ink[5], paper[5];
  for (int r = 0; r < 5; ++r) {
    ink[r] = FiveAround(t.Row(i + r - 2), j);
    paper[r] = ~(ink[r] | FiveAround(marks.Row(i + r - 2), j)) & 31u;
  }
  for (int k = 0; k < 10; ++k) {
    if (k % 5 + 1 > n) continue;
    const NotchTemplate& tp = kNotchTemplates[static_cast<std::size_t>(k)];
    bool match = true;
    for (int r = 0; r < 5 && match; ++r)
      match = (ink[r] & tp.ink[r]) == tp.ink[r] && (paper[r] & tp.paper[r]) == tp.paper[r];
    if (match) return true;
  }
  return false;
}

int DeepenNotches(InkBits& t, InkBits& marks) {
  const int first = NotchPass(t, marks, 5);
  if (first == 0) return 0;
  NotchPass(t, marks, 3);
  NotchPass(t, marks, 1);
  return first;
}

namespace {

// The sub-pass verdict for 64 cells at once, given the eight neighbour planes.
inline std::uint64_t ZhangSuenVerdict(std::uint64_t c, const std::uint64_t x[8], bool second) {
  // x: E, NE, N, NW, W, SW, S, SE. Exactly one step from ink to paper walking them round
  // and back to E; at least two ink and at least two paper neighbours (2 <= set <= 6).
  std::uint64_t one = 0, two = 0, ink1 = 0, ink2 = 0, paper1 = 0, paper2 = 0;
  for (int k = 0; k < 8; ++k) {
    const std::uint64_t step = x[k] & ~x[(k + 1) & 7];
    two |= one & step;
    one |= step;
    ink2 |= ink1 & x[k];
    ink1 |= x[k];
    paper2 |= paper1 & ~x[k];
    paper1 |= ~x[k];
  }
  const std::uint64_t e = x[0], n = x[2], w = x[4], s = x[6];
  const std::uint64_t products = second ? ~(n & e & s) & ~(e & s & w) : ~(n & e & w) & ~(n & w & s);
  return c & one & ~two & ink2 & paper2 & products;
}

// ---- 8 x 8 blocks ----
//
// Zhang-Suen peels a shape one layer per sub-pass, so its work is at the moving fronts. In
// rows of 64 cells a front running down the page touches one cell per word per row; in
// 8 x 8 blocks any front touches about eight cells per block, which cut the sub-passes'
// time on a 4000 x 5000 page with large dark areas by about a factor three (lines_bench).
// Block byte r is row r of the block, bit c of that byte column c: the bytes of a row
// word are exactly the block rows, so converting is a byte transpose.

constexpr std::uint64_t kCol0 = 0x0101010101010101ull;
constexpr std::uint64_t kCol7 = 0x8080808080808080ull;

inline std::uint64_t BlockEast(std::uint64_t x, std::uint64_t east) {
  return ((x >> 1) & ~kCol7) | ((east << 7) & kCol7);
}
inline std::uint64_t BlockWest(std::uint64_t x, std::uint64_t west) {
  return ((x << 1) & ~kCol0) | ((west >> 7) & kCol0);
}
inline std::uint64_t BlockNorth(std::uint64_t x, std::uint64_t north) { return (x << 8) | (north >> 56); }
inline std::uint64_t BlockSouth(std::uint64_t x, std::uint64_t south) { return (x >> 8) | (south << 56); }

// Block grid with a ring of empty guard blocks: block (br, bc) holds padded rows
// 8(br-1) .. 8(br-1)+7 and columns 8(bc-1) .. 8(bc-1)+7.
struct BlockGrid {
  std::size_t rows = 0, cols = 0;
  std::uint64_t* b = nullptr;
};

void ToBlocks(const InkBits& t, BlockGrid& g) {
  const int words = t.WordsPerRow();
  std::memset(g.b, 0, g.rows * g.cols * sizeof(std::uint64_t));
  for (std::size_t br = 1; br + 1 < g.rows; ++br) {
    const int row0 = static_cast<int>(br - 1) * 8;
    for (int w = 0; w < words; ++w) {
      std::uint64_t x[8];
      std::uint64_t any = 0;
      for (int r = 0; r < 8; ++r) {
        x[r] = row0 + r < t.Rows() ? t.Row(row0 + r)[w] : 0;
        any |= x[r];
      }
      if (!any) continue;
      std::uint64_t* out = g.b + br * g.cols + 1 + static_cast<std::size_t>(w) * 8;
      for (int k = 0; k < 8; ++k) {
        std::uint64_t v = 0;
        for (int r = 0; r < 8; ++r) v |= ((x[r] >> (8 * k)) & 0xffu) << (8 * r);
        out[k] = v;
      }
    }
  }
}

void FromBlocks(const BlockGrid& g, InkBits& t) {
  const int words = t.WordsPerRow();
  for (std::size_t br = 1; br + 1 < g.rows; ++br) {
    const int row0 = static_cast<int>(br - 1) * 8;
    for (int w = 0; w < words; ++w) {
      const std::uint64_t* in = g.b + br * g.cols + 1 + static_cast<std::size_t>(w) * 8;
      for (int r = 0; r < 8 && row0 + r < t.Rows(); ++r) {
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k) v |= ((in[k] >> (8 * r)) & 0xffu) << (8 * k);
        t.Row(row0 + r)[w] = v;
      }
    }
  }
}

inline std::uint64_t BlockMarks(const std::uint64_t* b, std::size_t id, std::size_t cols, bool second) {
  const std::uint64_t c = b[id];
  const std::uint64_t up = b[id - cols], dn = b[id + cols];
  const std::uint64_t e = BlockEast(c, b[id + 1]), w = BlockWest(c, b[id - 1]);
  const std::uint64_t x[8] = {e,
                              BlockNorth(e, BlockEast(up, b[id - cols + 1])),
                              BlockNorth(c, up),
                              BlockNorth(w, BlockWest(up, b[id - cols - 1])),
                              w,
                              BlockSouth(w, BlockWest(dn, b[id + cols - 1])),
                              BlockSouth(c, dn),
                              BlockSouth(e, BlockEast(dn, b[id + cols + 1]))};
  return ZhangSuenVerdict(c, x, second);
}

}  // namespace

std::uint64_t ZhangSuenMarks(const std::uint64_t* row, std::ptrdiff_t stride, bool second) {
  const std::uint64_t c = row[0];
  if (c == 0) return 0;
  const std::uint64_t* up = row - stride;
  const std::uint64_t* dn = row + stride;
  const std::uint64_t x[8] = {EastOf(row), EastOf(up), up[0], WestOf(up), WestOf(row), WestOf(dn), dn[0], EastOf(dn)};
  return ZhangSuenVerdict(c, x, second);
}

void RemoveStaircaseCells(InkBits& t, std::uint64_t* rowScratch) {
  const int rows = t.Rows(), words = t.WordsPerRow();
  std::uint64_t* prev = rowScratch;  // row i-1 as it was, with guards
  std::uint64_t* marks = rowScratch + static_cast<std::ptrdiff_t>(words) + 2;
  std::memset(prev, 0, sizeof(std::uint64_t) * (static_cast<std::size_t>(words) + 2));
  for (int i = 1; i <= rows - 2; ++i) {
    std::uint64_t* cur = t.Row(i);
    const std::uint64_t* dn = t.Row(i + 1);
    const std::uint64_t* up = prev + 1;
    for (int w = 0; w < words; ++w) {
      const std::uint64_t cn = cur[w] & up[w];
      if (cn == 0) {
        marks[w] = 0;
        continue;
      }
      const std::uint64_t e = EastOf(cur + w), we = WestOf(cur + w), s = dn[w];
      const std::uint64_t ne = EastOf(up + w), nw = WestOf(up + w), se = EastOf(dn + w), sw = WestOf(dn + w);
      marks[w] = cn & ((e & ~ne & ~sw & ~(we & s)) | (we & ~nw & ~se & ~(e & s)));
    }
    std::memcpy(prev, cur - 1, sizeof(std::uint64_t) * (static_cast<std::size_t>(words) + 2));
    for (int w = 0; w < words; ++w) cur[w] &= ~marks[w];
  }
}

bool ThinZhangSuen(InkBits& t, int* iterations) {
  BlockGrid g;
  g.rows = (static_cast<std::size_t>(t.Rows()) + 7) / 8 + 2;
  g.cols = static_cast<std::size_t>(t.WordsPerRow()) * 8 + 2;
  const std::size_t total = g.rows * g.cols;
  if (total >= (std::size_t{1} << 32)) return false;
  // The blocks, the blocks that held ink at the start, the blocks to evaluate, and for the
  // current and the last two sub-passes the blocks changed with their deleted bits.
  GatedArray<std::uint64_t> blocks, deleted[3], scratch;
  GatedArray<std::uint32_t> initial, candidates, changed[3], stamps;
  if (!blocks.Allocate(total, false) || !deleted[0].Allocate(total, false) || !deleted[1].Allocate(total, false) ||
      !deleted[2].Allocate(total, false) || !initial.Allocate(total, false) || !candidates.Allocate(total, false) ||
      !changed[0].Allocate(total, false) || !changed[1].Allocate(total, false) || !changed[2].Allocate(total, false) ||
      !stamps.Allocate(total, true) || !scratch.Allocate(2 * (static_cast<std::size_t>(t.WordsPerRow()) + 2), false))
    return false;
  g.b = blocks.data;
  ToBlocks(t, g);
  std::uint64_t* b = g.b;
  const std::size_t cols = g.cols;

  std::size_t initialCount = 0;
  for (std::size_t id = 0; id < total; ++id)
    if (b[id] != 0) initial.data[initialCount++] = static_cast<std::uint32_t>(id);

  // A cell's verdict in a sub-pass depends only on its eight neighbours, so a block needs
  // evaluating again only when a cell next to one of its cells changed since the last
  // sub-pass of the same kind: in the previous two sub-passes. The first A and B see every
  // block with ink.
  const std::uint32_t* evalList = initial.data;
  std::size_t evalCount = initialCount;
  std::size_t changedCount[3] = {0, 0, 0};
  int aPasses = 0;
  for (std::uint32_t pass = 1;; ++pass) {
    const bool second = (pass % 2) == 0;
    std::uint32_t* markIds = changed[pass % 3].data;
    std::uint64_t* markBits = deleted[pass % 3].data;
    std::size_t marked = 0;
    for (std::size_t k = 0; k < evalCount; ++k) {
      const std::uint32_t id = evalList[k];
      const std::uint64_t m = BlockMarks(b, id, cols, second);
      if (m) {
        markIds[marked] = id;
        markBits[marked] = m;
        ++marked;
      }
    }
    if (!second) ++aPasses;
    if (!second && marked == 0) break;
    for (std::size_t k = 0; k < marked; ++k) b[markIds[k]] &= ~markBits[k];
    changedCount[pass % 3] = marked;

    if (pass == 1) continue;  // the first sub-pass B evaluates every block with ink again
    const std::uint32_t next = pass + 1;
    std::size_t count = 0;
    std::uint32_t* const stamp = stamps.data;
    std::uint32_t* const list = candidates.data;
    auto add = [ b, stamp, list, next, &count ](std::size_t id) __attribute__((always_inline)) {
      if (b[id] == 0 || stamp[id] == next) return;
      stamp[id] = next;
      list[count++] = static_cast<std::uint32_t>(id);
    };
    for (std::uint32_t back = 0; back < 2; ++back) {
      const std::uint32_t slot = (pass - back) % 3;
      const std::uint32_t* ids = changed[slot].data;
      const std::uint64_t* bitsOf = deleted[slot].data;
      for (std::size_t k = 0; k < changedCount[slot]; ++k) {
        const std::size_t id = ids[k];
        const std::uint64_t m = bitsOf[k];
        // A deleted cell on a block's edge changes the neighbourhood of cells next door.
        add(id);
        if (m & 0xffu) add(id - cols);
        if (m >> 56) add(id + cols);
        if (m & kCol0) add(id - 1);
        if (m & kCol7) add(id + 1);
        if (m & 1u) add(id - cols - 1);
        if (m & 0x80u) add(id - cols + 1);
        if (m & (std::uint64_t{1} << 56)) add(id + cols - 1);
        if (m >> 63) add(id + cols + 1);
      }
    }
    evalList = candidates.data;
    evalCount = count;
  }
  if (iterations) *iterations = aPasses;
  FromBlocks(g, t);
  RemoveStaircaseCells(t, scratch.data);
  return true;
}

bool ThinInkBits(InkBits& t) {
  InkBits marks;
  if (!marks.Allocate(t.Rows(), t.Cols())) return false;
  RemoveLineSpurs(t);
  DeepenNotches(t, marks);
  return ThinZhangSuen(t);
}

}  // namespace imaging

namespace {

// Ink bits of `count` bytes (bit k set where bytes[k] == 0), count <= 64.
std::uint64_t PackZeroBytes(const std::uint8_t* bytes, int count) {
  std::uint64_t v = 0;
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= count; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)));
    v |= static_cast<std::uint64_t>(mask) << k;
  }
#endif
  for (; k < count; ++k)
    if (bytes[k] == 0) v |= std::uint64_t{1} << k;
  return v;
}

}  // namespace

int ThinLineMatrix(ByteMatrix* m) {
  if (!m) return 0;
  const int rows = m->Rows(), cols = m->Cols();
  if (rows > 0x7ffffffd || cols > 0x7ffffffd) return 0;
  imaging::InkBits t;
  if (!t.Allocate(rows + 2, cols + 2)) return 0;
  for (int i = 0; i < rows; ++i) {
    const std::uint8_t* src = m->rows[i];
    std::uint64_t* dst = t.Row(i + 1);
    for (int j = 0, w = 0; j < cols; j += 64, ++w) {
      const int n = cols - j < 64 ? cols - j : 64;
      const std::uint64_t v = PackZeroBytes(src + j, n);
      dst[w] |= v << 1;  // input column j sits at padded column j + 1
      dst[w + 1] |= v >> 63;
    }
  }
  if (!imaging::ThinInkBits(t)) return 0;
  for (int i = 0; i < rows; ++i) {
    std::uint8_t* out = m->rows[i];
    const std::uint64_t* row = t.Row(i + 1);
    for (int j = 0, w = 0; j < cols; j += 64, ++w) {
      const std::uint64_t v = imaging::EastOf(row + w);  // bit b = padded column j + b + 1
      const int n = cols - j < 64 ? cols - j : 64;
      for (int b = 0; b < n; ++b) out[j + b] = ((v >> b) & 1u) ? 0 : 255;
    }
  }
  return 1;
}
