/*
 * Checks the bit-packed line thinning (ThinLineMatrix and its separate steps in imaging) against
 * the literal byte-matrix versions in thinref, cell for cell. Pictures start as InkPicture text,
 * shapes or random cells. Whole-chain tests turn them into a ByteMatrix (ink 0, any nonzero value
 * paper) and thin it in place. Step tests build a padded copy with a one-cell paper border as
 * InkBits (ink true) and as a ByteMatrix (ink 0, paper 1), so both sides start from the same
 * state. Allocation tests use ScopedThinningAllocationFailure to refuse allocations after a given
 * count, then check return codes, messages and that the input is unchanged.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "imaging/byte_matrix.h"
#include "imaging/ink_bits.h"
#include "imaging/line_thinning.h"
#include "support/line_pictures.h"
#include "support/reference_thinning.h"

namespace {

using testpics::InkPicture;

// Owns a ByteMatrix for the length of a test.
struct Matrix {
  // Owned matrix: the destructor releases it with freeimage, the same call the allocation test
  // makes on nullptr.
  ByteMatrix* m;
  explicit Matrix(ByteMatrix* p) : m(p) {}
  ~Matrix() { freeimage(m); }
  // Copying is deleted so that each matrix is freed exactly once.
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
};

// Thins a text picture in place and reads it back as '#' for 0 and '.' for any other value, so the
// output has the same rows and columns as the input.
std::vector<std::string> ThinText(const std::vector<std::string>& text) {
  const InkPicture pic = testpics::FromText(text);
  Matrix m(testpics::ToMatrix(pic));
  EXPECT_EQ(ThinLineMatrix(m.m), 1);
  std::vector<std::string> out;
  for (int i = 0; i < pic.rows; ++i) {
    std::string line;
    for (int j = 0; j < pic.cols; ++j) line += m.m->rows[i][j] == 0 ? '#' : '.';
    out.push_back(line);
  }
  return out;
}

// Fast and literal thinning of the same picture, compared cell for cell.
void ExpectSameAsReference(const InkPicture& pic, const std::string& name) {
  // Two separate matrices are needed because both thinning routines overwrite their input.
  Matrix fast(testpics::ToMatrix(pic));
  Matrix slow(testpics::ToMatrix(pic));
  ASSERT_EQ(ThinLineMatrix(fast.m), 1) << name;
  ASSERT_EQ(thinref::ThinLineMatrix(slow.m), 1) << name;
  const auto a = testpics::MatrixCells(fast.m), b = testpics::MatrixCells(slow.m);
  // firstDiff starts at a.size() to mean "no mismatch yet", so only the first differing index is
  // kept.
  std::size_t differ = 0, firstDiff = a.size();
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] != b[k]) {
      ++differ;
      if (firstDiff == a.size()) firstDiff = k;
    }
  }
  // The flat index becomes row and column by dividing by cols, e.g. cols 40 and firstDiff 85 give
  // row 2, col 5; the guard avoids dividing by zero for pictures with no columns.
  EXPECT_EQ(differ, 0u) << name << " (" << pic.rows << " x " << pic.cols << "), first at row "
                        << (pic.cols ? firstDiff / static_cast<std::size_t>(pic.cols) : 0) << " col "
                        << (pic.cols ? firstDiff % static_cast<std::size_t>(pic.cols) : 0);
  // The output must be two-level (0 or 255), and every 0 must have been ink in the input, because
  // thinning only removes ink.
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_TRUE(a[k] == 0 || a[k] == 255) << name;
    if (a[k] == 0) {
      ASSERT_TRUE(pic.ink[k]) << name << ": output ink must be input ink";
    }
  }
}

// A padded copy as the thinning steps see it, from text ('#' ink), border included.
imaging::InkBits BitsFromText(const std::vector<std::string>& text) {
  // No border is added: the text's outer rows and columns become the padded border, so callers
  // must draw it themselves. The width is taken from the first row.
  imaging::InkBits t;
  EXPECT_TRUE(t.Allocate(static_cast<int>(text.size()), static_cast<int>(text[0].size())));
  for (int i = 0; i < t.Rows(); ++i)
    for (int j = 0; j < t.Cols(); ++j)
      t.Set(i, j, text[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == '#');
  return t;
}

// Inverse of BitsFromText, covering every row and column including the border.
std::vector<std::string> TextFromBits(const imaging::InkBits& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.Rows(); ++i) {
    std::string line;
    for (int j = 0; j < t.Cols(); ++j) line += t.Get(i, j) ? '#' : '.';
    out.push_back(line);
  }
  return out;
}

// ---- degenerate matrices ----

TEST(ThinLineMatrix, AllPaperComesBackAs255) {
  // No cell is set, so the picture has no ink at all.
  InkPicture pic(7, 9);
  Matrix m(testpics::ToMatrix(pic));
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 9; ++j)
      m.m->rows[i][j] = static_cast<std::uint8_t>(1 + (i * 9 + j) % 254);  // any nonzero is paper
  ASSERT_EQ(ThinLineMatrix(m.m), 1);
  for (auto v : testpics::MatrixCells(m.m)) EXPECT_EQ(v, 255);
}

TEST(ThinLineMatrix, MatrixWithoutCellsIsAcceptedAndUnchanged) {
  // Zero rows, zero columns, or both.
  for (auto [rows, cols] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    Matrix m(newimage(rows, cols));
    ASSERT_NE(m.m, nullptr);
    EXPECT_EQ(ThinLineMatrix(m.m), 1);
    EXPECT_EQ(m.m->Rows(), rows);
    EXPECT_EQ(m.m->Cols(), cols);
  }
}

// An isolated cell goes, including the only cell of a 1 x 1 picture.
TEST(ThinLineMatrix, SingleInkCellIsRemoved) {
  EXPECT_EQ(ThinText({"#"}), std::vector<std::string>({"."}));
  EXPECT_EQ(ThinText({".....", "..#..", "....."}), std::vector<std::string>({".....", ".....", "....."}));
}

// ---- spur removal ----

TEST(ThinLineMatrix, OneCellOpenLinesVanishCompletely) {
  // The spur scan removes a line's first end, which makes the next cell an end for the
  // rest of the same scan: a one-cell-thick open line is gone after one scan.
  for (int length : {2, 3, 50}) {
    for (int kind = 0; kind < 4; ++kind) {
      // Two spare rows and columns on each side keep every line away from the picture's edge.
      InkPicture pic(length + 4, length + 4);
      for (int k = 0; k < length; ++k) {
        if (kind == 0) pic.Set(2, 2 + k);               // horizontal
        if (kind == 1) pic.Set(2 + k, 2);               // vertical
        if (kind == 2) pic.Set(2 + k, 2 + k);           // falling diagonal
        // Rising diagonal: for length 3 the cells are (4,2), (3,3), (2,4).
        if (kind == 3) pic.Set(1 + length - k, 2 + k);  // rising diagonal
      }
      Matrix m(testpics::ToMatrix(pic));
      ASSERT_EQ(ThinLineMatrix(m.m), 1);
      // ASSERT stops at the first surviving ink cell, so a failure reports once per picture.
      for (auto v : testpics::MatrixCells(m.m)) ASSERT_EQ(v, 255) << "length " << length << " kind " << kind;
    }
  }
}

// The corner cells go and the four edge middles stay.
TEST(ThinLineMatrix, OneCellSquareRingBecomesItsEdgeMiddles) {
  EXPECT_EQ(ThinText({".....", ".###.", ".#.#.", ".###.", "....."}),
            std::vector<std::string>({".....", "..#..", ".#.#.", "..#..", "....."}));
}

TEST(ThinLineMatrix, OneCellLoopStaysClosed) {
  const auto out = ThinText(
      {"..........", ".########.", ".#......#.", ".#......#.", ".#......#.", ".#......#.", ".########.", ".........."});
  // Every remaining ink cell has exactly two ink neighbours: still one closed loop.
  int cells = 0;
  // Border rows and columns are skipped so every neighbour index stays in range; the border is
  // paper in the input anyway.
  for (int i = 1; i + 1 < static_cast<int>(out.size()); ++i)
    for (int j = 1; j + 1 < static_cast<int>(out[0].size()); ++j) {
      if (out[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != '#') continue;
      ++cells;
      int n = 0;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          if ((di || dj) && out[static_cast<std::size_t>(i + di)][static_cast<std::size_t>(j + dj)] == '#') ++n;
      EXPECT_EQ(n, 2) << "at " << i << "," << j;
    }
  // The input loop has 24 cells (8 on top, 8 on the bottom, 4 on each side); at least 20 must
  // remain.
  EXPECT_GE(cells, 20);
}

TEST(RemoveLineSpurs, ScanOrderDecidesCellsWithTwoSeparateNeighbours) {
  // The apex of a caret comes before its legs in the scan: with two ink neighbours that do
  // not touch it is kept, then the legs go. The apex of a V comes after its legs, which
  // are removed first, so it goes too.
  auto caret = BitsFromText({".......", ".......", "...#...", "..#.#..", ".......", ".......", "......."});
  // RemoveLineSpurs works on the padded bits directly, with the text's outer ring as border.
  imaging::RemoveLineSpurs(caret);
  EXPECT_EQ(TextFromBits(caret),
            std::vector<std::string>({".......", ".......", "...#...", ".......", ".......", ".......", "......."}));
  auto vee = BitsFromText({".......", ".......", "..#.#..", "...#...", ".......", ".......", "......."});
  imaging::RemoveLineSpurs(vee);
  EXPECT_EQ(TextFromBits(vee), std::vector<std::string>(7, "......."));
  // Through the whole chain: the caret keeps its apex, the V vanishes.
  EXPECT_EQ(ThinText({".....", "..#..", ".#.#.", "....."}),
            std::vector<std::string>({".....", "..#..", ".....", "....."}));
  // The V leaves no ink at all, so the whole 4 x 5 picture comes back as paper.
  EXPECT_EQ(ThinText({".....", ".#.#.", "..#..", "....."}), std::vector<std::string>(4, "....."));
}

TEST(RemoveLineSpurs, DecisionMatchesTheCellMeasuresForEveryNeighbourhood) {
  // For all 256 neighbourhoods of an ink centre: the fast table against the literal
  // measures (ink 0, paper 1 in the padded byte coding).
  for (unsigned code = 0; code < 256; ++code) {
    // di/dj list the eight neighbours from east going counter-clockwise (E, NE, N, NW, W, SW, S,
    // SE); bit k of code makes neighbour k ink (0). Code 5 sets bits 0 and 2, so east and north
    // are ink.
    Matrix t(newimage(3, 3));
    const int di[8] = {0, -1, -1, -1, 0, 1, 1, 1}, dj[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    t.m->rows[1][1] = 0;
    for (int k = 0; k < 8; ++k) t.m->rows[1 + di[k]][1 + dj[k]] = ((code >> k) & 1u) ? 0 : 1;
    // The literal verdict is built from thinref's clear-neighbour count and connectivity number on
    // the same 3 x 3 neighbourhood.
    const bool expected = thinref::CountClearNeighbours(t.m, 1, 1) <= 2 && thinref::ConnectivityNumber(t.m, 1, 1) < 2;
    EXPECT_EQ(imaging::IsSpurCode(code), expected) << "code " << code;
  }
}

// ---- notch templates ----

const char* const kTemplates[10][5] = {
    {"00100", "00100", "00000", "00000", "x000x"}, {"01100", "00100", "00000", "00000", "x000x"},
    {"00110", "00100", "00000", "00000", "x000x"}, {"01100", "01100", "00000", "00000", "x000x"},
    {"00110", "00110", "00000", "00000", "x000x"}, {"x000x", "00000", "00000", "00100", "00100"},
    {"x000x", "00000", "00000", "00100", "01100"}, {"x000x", "00000", "00000", "00100", "00110"},
    {"x000x", "00000", "00000", "01100", "01100"}, {"x000x", "00000", "00000", "00110", "00110"},
};

// A 9 x 9 padded copy holding a 5 x 5 window at the centre (4, 4): 0 ink, 1 paper,
// 2 taken earlier in the pass; the rest paper.
struct Window {
  // Indexed [row][column].
  int v[5][5];
};

// The window goes into rows and columns 2 to 6 of a 9 x 9 copy, so its centre is (4, 4) with two
// paper cells around it. Value 0 sets an ink bit and value 2 sets only a mark bit, so a taken cell
// is paper in t but flagged in marks.
bool FastMatch(const Window& w, int n) {
  imaging::InkBits t, marks;
  EXPECT_TRUE(t.Allocate(9, 9));
  EXPECT_TRUE(marks.Allocate(9, 9));
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      t.Set(2 + r, 2 + c, w.v[r][c] == 0);
      marks.Set(2 + r, 2 + c, w.v[r][c] == 2);
    }
  return imaging::MatchNotchTemplates(t, marks, 4, 4, n);
}

// The literal matcher sees the raw 0, 1 and 2 values, with paper (1) filling the rest of the 9 x 9
// copy.
bool ReferenceMatch(const Window& w, int n) {
  Matrix t(newimage(9, 9));
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) t.m->rows[i][j] = 1;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) t.m->rows[2 + r][2 + c] = static_cast<std::uint8_t>(w.v[r][c]);
  return thinref::MatchNotchTemplates(t.m, 4, 4, n);
}

TEST(MatchNotchTemplates, EachTemplateFiresOnItsPatternFromItsPassOn) {
  // Templates 0 to 4 and 5 to 9 are each numbered 1 to 5, and a template numbered m must fire for
  // every pass n >= m. For example, k = 7 gives number 3, which must fire at n = 3 and n = 5.
  for (int k = 0; k < 10; ++k) {
    const int number = k % 5 + 1;
    // Bit 0 of xs sets the left 'x' cell and bit 1 sets the right one, so the four values cover
    // every combination of ink and paper.
    for (int xs = 0; xs < 4; ++xs) {  // the two untested corners of the far row, either way
      Window w{};
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
          const char ch = kTemplates[k][r][c];
          // '1' becomes paper (1); '0' and 'x' start as ink (0), and 'x' is then overwritten from
          // xs.
          w.v[r][c] = ch == '1' ? 1 : 0;
          if (ch == 'x') w.v[r][c] = ((xs >> (c == 0 ? 0 : 1)) & 1) ? 1 : 0;
        }
      for (int n : {1, 3, 5}) {
        if (n >= number) {
          EXPECT_TRUE(FastMatch(w, n)) << "template " << k << " n " << n;
        }
        // Agreement is checked on every pass, including passes below the template's number, where
        // the fast matcher must also stay silent whenever the literal one does.
        EXPECT_EQ(FastMatch(w, n), ReferenceMatch(w, n)) << "template " << k << " n " << n << " xs " << xs;
      }
    }
  }
}

TEST(MatchNotchTemplates, AnyChangedCellOrTakenCellAgreesWithLiteralMatching) {
  // Flip every tested cell of every template to the other value, or to "taken in this
  // pass" (which matches neither ink nor paper): the fast matcher must agree with the
  // literal one on all of them, for each pass's template subset.
  int stillMatching = 0, checked = 0;
  for (int k = 0; k < 10; ++k) {
    for (int cell = 0; cell < 25; ++cell) {
      // to = 0, 1 or 2 sets the cell to ink, paper or taken; when to equals the template's value
      // the window is unchanged, so exact template matches are checked again.
      for (int to = 0; to < 3; ++to) {
        Window w{};
        for (int r = 0; r < 5; ++r)
          for (int c = 0; c < 5; ++c) w.v[r][c] = kTemplates[k][r][c] == '1' ? 1 : 0;
        // The skip comes after the window is built, so only the centre cell (index 12) is left
        // out.
        if (cell == 12) continue;  // the centre is always ink when matching is tried
        w.v[cell / 5][cell % 5] = to;
        for (int n : {1, 3, 5}) {
          const bool fast = FastMatch(w, n);
          EXPECT_EQ(fast, ReferenceMatch(w, n)) << "template " << k << " cell " << cell << " to " << to << " n " << n;
          stillMatching += fast;
          ++checked;
        }
      }
    }
  }
  // Both bounds together ensure the set mixes matches with misses, so agreement between the
  // matchers is not trivial.
  EXPECT_GT(stillMatching, 0);
  EXPECT_LT(stillMatching, checked);
}

// ---- Zhang-Suen and staircase ----

TEST(ZhangSuen, SubPassVerdictMatchesTheCellMeasuresForEveryNeighbourhood) {
  // second selects which of the two sub-passes' product conditions is tested.
  for (int second = 0; second < 2; ++second) {
    for (unsigned code = 0; code < 256; ++code) {
      imaging::InkBits t;
      ASSERT_TRUE(t.Allocate(5, 5));
      const int di[8] = {0, -1, -1, -1, 0, 1, 1, 1}, dj[8] = {1, 1, 0, -1, -1, -1, 0, 1};
      // In the reference matrix 1 means ink here, unlike the padded coding, because
      // CountSetNeighbours and CountTransitions are fed directly with these values.
      t.Set(2, 2, true);
      Matrix ref(newimage(3, 3));
      ref.m->rows[1][1] = 1;
      for (int k = 0; k < 8; ++k) {
        const bool ink = (code >> k) & 1u;
        t.Set(2 + di[k], 2 + dj[k], ink);
        ref.m->rows[1 + di[k]][1 + dj[k]] = ink ? 1 : 0;
      }
      const int n = ref.m->rows[0][1], e = ref.m->rows[1][2], s = ref.m->rows[2][1], w = ref.m->rows[1][0];
      const int set = thinref::CountSetNeighbours(ref.m, 1, 1);
      // The first sub-pass needs one of N, E, W and one of N, W, S to be paper; the second needs
      // one of N, E, S and one of E, S, W.
      const bool products = second ? (n * e * s == 0 && e * s * w == 0) : (n * e * w == 0 && n * w * s == 0);
      const bool expected = set >= 2 && set <= 6 && thinref::CountTransitions(ref.m, 1, 1) == 1 && products;
      // ZhangSuenMarks returns one bit per column of row 2's word; bit 2 is the centre cell (2,
      // 2).
      const std::uint64_t marks = imaging::ZhangSuenMarks(t.Row(2), t.Stride(), second != 0);
      EXPECT_EQ(((marks >> 2) & 1u) != 0, expected) << "code " << code << " second " << second;
    }
  }
}

TEST(ZhangSuen, IterationCountMatchesTheFullScanLoop) {
  for (const auto& named : testpics::LinePictureTable()) {
    // Build the padded copies after the first two steps, as both implementations see them.
    const InkPicture& pic = named.picture;
    // Both copies get a one-cell paper border, as the earlier steps of the chain would leave them.
    Matrix ref(newimage(pic.rows + 2, pic.cols + 2));
    imaging::InkBits fast;
    ASSERT_TRUE(fast.Allocate(pic.rows + 2, pic.cols + 2));
    for (int i = 0; i < pic.rows + 2; ++i)
      for (int j = 0; j < pic.cols + 2; ++j) {
        const bool inside = i >= 1 && j >= 1 && i <= pic.rows && j <= pic.cols;
        const bool ink = inside && pic.ink[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(pic.cols) +
                                           static_cast<std::size_t>(j - 1)];
        ref.m->rows[i][j] = ink ? 0 : 1;
        fast.Set(i, j, ink);
      }
    int refIterations = 0, fastIterations = 0;
    // Each implementation reports its iteration count through the out parameter, and the counts
    // must agree.
    ASSERT_TRUE(thinref::ThinZhangSuen(ref.m, &refIterations));
    ASSERT_TRUE(imaging::ThinZhangSuen(fast, &fastIterations));
    EXPECT_EQ(fastIterations, refIterations) << named.name;
    EXPECT_GE(fastIterations, 1) << named.name;
    // Only interior cells are compared; the border is left out.
    for (int i = 1; i <= pic.rows; ++i)
      for (int j = 1; j <= pic.cols; ++j)
        ASSERT_EQ(fast.Get(i, j), ref.m->rows[i][j] == 0) << named.name << " " << i << "," << j;
  }
}

TEST(ZhangSuen, SolidSquareAndPlusAgreeWithLiteralLoop) {
  InkPicture square(11, 11);
  square.Rect(2, 2, 8, 8);
  ExpectSameAsReference(square, "7x7 square");
  InkPicture plus(15, 15);
  plus.Rect(6, 1, 8, 13);
  plus.Rect(1, 6, 13, 8);
  ExpectSameAsReference(plus, "plus");
  // An asymmetric shape: the two sub-passes' product conditions differ.
  InkPicture ell(16, 14);
  ell.Rect(1, 1, 14, 4);
  ell.Rect(11, 1, 14, 12);
  ExpectSameAsReference(ell, "ell");
}

TEST(ZhangSuen, ChangesAcrossABlockCornerAreSeenByTheDiagonalBlock) {
  // Found by search: a deletion at a corner cell of an 8 x 8 block later makes the cell
  // diagonally across the corner deletable, while nothing else next to that cell's block
  // changed in between; the block must be revisited for the corner alone.
  const std::vector<std::vector<std::string>> cases = {
      {"....................", "....................", "....................", "....................",
       ".......#####........", ".......#####........", "......###..#........", "......#####.........",
       "........##.#........", "......#####.........", "....................", "...................."},
      {"....................", "....................", "....................", ".....#..#####.......",
       ".....########.......", "......######........", "......###.###.......", ".....########.......",
       "........###.........", ".....#####.##.......", "......#.#####.......", "...................."},
      {"....................", "....................", "....########.#......", "....##########......",
       "....##########......", "....####.#####......", "....######.###......", "....##########......",
       "....#########.......", "....#.###.####......", "....##########......", "....###.######......",
       "...................."},
      {"....................", "....................", "....................", "....................",
       "....................", "....................", ".......#.##.######..", ".......######.####..",
       ".......##.###.###.#.", "..........##.#.#.##.", ".......###########..", ".......#.#.#.##..##.",
       ".......#.#.####.##..", ".......##.#..####...", ".......####.#..####.", ".........##.#######.",
       ".........###..##....", "........#.########..", "...................."},
  };
  // The texts already include their paper border, so the bits and the byte matrix have the same
  // size and the same coordinates.
  for (const auto& text : cases) {
    auto fast = BitsFromText(text);
    Matrix ref(newimage(static_cast<int>(text.size()), static_cast<int>(text[0].size())));
    for (int i = 0; i < ref.m->Rows(); ++i)
      for (int j = 0; j < ref.m->Cols(); ++j)
        ref.m->rows[i][j] = text[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == '#' ? 0 : 1;
    ASSERT_TRUE(imaging::ThinZhangSuen(fast));
    ASSERT_TRUE(thinref::ThinZhangSuen(ref.m));
    // Only interior cells are compared.
    for (int i = 1; i + 1 < ref.m->Rows(); ++i)
      for (int j = 1; j + 1 < ref.m->Cols(); ++j) EXPECT_EQ(fast.Get(i, j), ref.m->rows[i][j] == 0) << i << "," << j;
  }
}

TEST(RemoveStaircaseCells, ElbowWithArmUpGoesArmDownStays) {
  // Fixed scratch space of eight words for RemoveStaircaseCells.
  std::uint64_t scratch[8];
  struct Case {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"......", "...#..", "...##.", "......", "......", "......"},
       {"......", "...#..", "....#.", "......", "......", "......"}},  // arm up, east arm
      {{"......", "...#..", "..##..", "......", "......", "......"},
       {"......", "...#..", "..#...", "......", "......", "......"}},  // arm up, west arm
      {{"......", "......", "...##.", "...#..", "......", "......"},
       {"......", "......", "...##.", "...#..", "......", "......"}},  // arm down: kept
      {{"......", "......", "..##..", "...#..", "......", "......"},
       {"......", "......", "..##..", "...#..", "......", "......"}},  // arm down, mirrored: kept
  };
  for (const auto& c : cases) {
    auto t = BitsFromText(c.in);
    // The 6-column pictures must fit the fixed scratch under this size rule before the call is
    // made.
    ASSERT_LE(2 * (t.WordsPerRow() + 2), 8);
    imaging::RemoveStaircaseCells(t, scratch);
    EXPECT_EQ(TextFromBits(t), c.out);
  }
}

TEST(ThinLineMatrix, SolidBarsBecomeOneCentreLineShorterThanTheBar) {
  for (int thickness : {2, 3, 6}) {
    InkPicture pic(thickness + 8, 40);
    // The bar covers rows 4 to 3 + thickness and columns 5 to 34, with 4 rows of paper on each
    // side.
    pic.Rect(4, 5, 3 + thickness, 34);
    ExpectSameAsReference(pic, "bar " + std::to_string(thickness));
    Matrix m(testpics::ToMatrix(pic));
    ASSERT_EQ(ThinLineMatrix(m.m), 1);
    int first = -1, last = -1;
    for (int j = 0; j < 40; ++j) {
      int inkInColumn = 0;
      for (int i = 0; i < pic.rows; ++i)
        if (m.m->rows[i][j] == 0) {
          ++inkInColumn;
          EXPECT_TRUE(i >= 4 && i <= 3 + thickness) << "thickness " << thickness;
        }
      EXPECT_LE(inkInColumn, 1) << "thickness " << thickness << " column " << j;
      if (inkInColumn) {
        if (first < 0) first = j;
        last = j;
      }
    }
    // The line stays strictly inside the bar's column range but still spans more than 20 columns.
    EXPECT_GT(first, 5) << thickness;
    EXPECT_LT(last, 34) << thickness;
    EXPECT_GT(last - first, 20) << thickness;
  }
}

// ---- fast against literal ----

TEST(ThinLineMatrix, GeneratedLinePicturesMatchTheLiteralChain) {
  for (const auto& named : testpics::LinePictureTable()) ExpectSameAsReference(named.picture, named.name);
}

TEST(ThinLineMatrix, RandomMatricesOfManySizesMatchTheLiteralChain) {
  // Fixed seeds keep the random pictures the same on every run, so any failure can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> side(1, 40);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int run = 0; run < 500; ++run) {
    const int rows = side(rng), cols = side(rng);
    // Ink density lies between 0.1 and 0.9.
    const double density = 0.1 + 0.8 * u(rng);
    InkPicture pic(rows, cols);
    for (auto& v : pic.ink) v = u(rng) < density;
    ExpectSameAsReference(pic, "random " + std::to_string(run));
    // Stops at the first failing picture so that one fault does not produce hundreds of reports.
    if (HasFailure()) return;
  }
}

TEST(ThinLineMatrix, WideRandomMatricesMatchTheLiteralChainAcrossWordEdges) {
  // Dense random ink over widths spanning two or three 64-cell words puts notch windows,
  // spur neighbourhoods and sub-pass words on every word edge.
  std::mt19937 rng(777);
  // Widths from 60 to 200 cover one to four 64-cell words.
  std::uniform_int_distribution<int> rowsOf(3, 24), colsOf(60, 200);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int run = 0; run < 150; ++run) {
    InkPicture pic(rowsOf(rng), colsOf(rng));
    const double density = 0.5 + 0.45 * u(rng);
    for (auto& v : pic.ink) v = u(rng) < density;
    ExpectSameAsReference(pic, "wide random " + std::to_string(run));
    if (HasFailure()) return;
  }
}

// Each step on its own, fast against literal, on the same padded copy.
void ExpectStepsSameAsReference(const InkPicture& pic, const std::string& name) {
  // Padded size: one border cell on each side.
  const int rows = pic.rows + 2, cols = pic.cols + 2;
  Matrix ref(newimage(rows, cols));
  imaging::InkBits fast, marks;
  ASSERT_TRUE(fast.Allocate(rows, cols));
  ASSERT_TRUE(marks.Allocate(rows, cols));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const bool inside = i >= 1 && j >= 1 && i <= pic.rows && j <= pic.cols;
      const bool ink = inside && pic.ink[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(pic.cols) +
                                         static_cast<std::size_t>(j - 1)];
      ref.m->rows[i][j] = ink ? 0 : 1;
      fast.Set(i, j, ink);
    }
  // inkIsZero selects how a reference cell maps to an ink bit; every call here passes true.
  auto same = [&](const char* step, bool inkIsZero) {
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        ASSERT_EQ(fast.Get(i, j), (ref.m->rows[i][j] == 0) == inkIsZero)
            << name << " after " << step << " at " << i << "," << j;
  };
  imaging::RemoveLineSpurs(fast);
  thinref::RemoveLineSpurs(ref.m);
  same("spur removal", true);
  // Both notch passes must report the same count as well as leave the same cells.
  EXPECT_EQ(imaging::DeepenNotches(fast, marks), thinref::DeepenNotches(ref.m)) << name;
  same("notch deepening", true);
  // After deepening, every mark bit must be clear again, with nothing left over.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) ASSERT_FALSE(marks.Get(i, j)) << name;
  ASSERT_TRUE(imaging::ThinZhangSuen(fast));
  ASSERT_TRUE(thinref::ThinZhangSuen(ref.m));
  for (int i = 1; i + 1 < rows; ++i)
    for (int j = 1; j + 1 < cols; ++j)
      ASSERT_EQ(fast.Get(i, j), ref.m->rows[i][j] == 0) << name << " after Zhang-Suen at " << i << "," << j;
}

TEST(ThinningSteps, EachStepMatchesTheLiteralStepOnRandomMatrices) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int notchPasses = 0;
  for (int run = 0; run < 300; ++run) {
    // Odd runs use wide pictures that cross word edges; even runs use narrow ones.
    const bool wide = run % 2 == 1;
    InkPicture pic(3 + static_cast<int>(u(rng) * 30),
                   wide ? 60 + static_cast<int>(u(rng) * 140) : 1 + static_cast<int>(u(rng) * 40));
    const double density = 0.4 + 0.58 * u(rng);
    for (auto& v : pic.ink) v = u(rng) < density;
    ExpectStepsSameAsReference(pic, "random " + std::to_string(run));
    if (HasFailure()) return;
    // Count the runs where the notch pass had work, so the comparison is known to bite.
    Matrix t(newimage(pic.rows + 2, pic.cols + 2));
    for (int i = 0; i < pic.rows + 2; ++i)
      for (int j = 0; j < pic.cols + 2; ++j) {
        const bool inside = i >= 1 && j >= 1 && i <= pic.rows && j <= pic.cols;
        t.m->rows[i][j] = inside && pic.ink[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(pic.cols) +
                                            static_cast<std::size_t>(j - 1)]
                              ? 0
                              : 1;
      }
    thinref::RemoveLineSpurs(t.m);
    notchPasses += thinref::DeepenNotches(t.m) > 0;
  }
  // More than 30 of the 300 runs must have given the notch pass something to do.
  EXPECT_GT(notchPasses, 30);
}

TEST(ThinningSteps, EachStepMatchesTheLiteralStepOnLinePictures) {
  for (const auto& named : testpics::LinePictureTable()) ExpectStepsSameAsReference(named.picture, named.name);
  ExpectStepsSameAsReference(testpics::ScanLikePicture(300, 333, 99), "scan-like 300 x 333");
}

TEST(ThinLineMatrix, WidthsAroundWordEdgesMatchTheLiteralChain) {
  // Strokes crossing the 64-cell word edges of the bit matrix, at widths around them.
  for (int cols : {62, 63, 64, 65, 66, 126, 127, 128, 129, 130}) {
    InkPicture pic(30, cols);
    pic.ThickLine(3, 1, 26, cols - 2, 4);
    pic.ThickLine(26, 2, 3, cols - 3, 3);
    pic.Rect(10, cols - 9, 20, cols - 1);
    // The rectangle's right edge is clipped for narrow widths: with cols 62 it ends at column 61.
    pic.Rect(2, 60, 8, 68 < cols ? 68 : cols - 1);
    ExpectSameAsReference(pic, "cols " + std::to_string(cols));
  }
}

TEST(ThinLineMatrix, ScanLikePictureMatchesTheLiteralChain) {
  const InkPicture pic = testpics::ScanLikePicture(600, 800, 7);
  ExpectSameAsReference(pic, "scan-like 600 x 800");
}

// ---- allocation ----

TEST(ByteMatrix, NegativeSizesAreRefusedWithAMessage) {
  // newimage writes its size errors to stdout, one line per refused call.
  testing::internal::CaptureStdout();
  EXPECT_EQ(newimage(-1, 4), nullptr);
  EXPECT_EQ(newimage(3, -2), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Error: Bad image size (-1,4)\nError: Bad image size (3,-2)\n");
  // A null matrix must be accepted by freeimage.
  freeimage(nullptr);
}

TEST(ByteMatrix, EveryFailedBlockGivesNullWithoutEndingTheProcess) {
  // Header, dimensions, row pointers, then 4 rows: the 1st to 7th allocation each fail once.
  for (long ok = 0; ok < 7; ++ok) {
    testing::internal::CaptureStderr();
    ByteMatrix* m = nullptr;
    {
      imaging::ScopedThinningAllocationFailure fail(ok);
      m = newimage(4, 6);
      EXPECT_GE(fail.Refused(), 1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m, nullptr) << ok;
    // Rows are counted from 0 after the three leading blocks: ok = 3 fails row 0, and ok = 6 fails
    // row 3.
    if (ok >= 3)
      EXPECT_EQ(err, "Out of storage. Newimage - row " + std::to_string(ok - 3) + "\n");
    else
      EXPECT_EQ(err, "Out of storage in NEWIMAGE.\n");
  }
  // With seven allocations allowed, all of them succeed.
  imaging::ScopedThinningAllocationFailure none(7);
  Matrix m(newimage(4, 6));
  EXPECT_NE(m.m, nullptr);
}

TEST(ThinLineMatrix, FailedWorkingMemoryLeavesTheMatrixUnchanged) {
  InkPicture pic(20, 30);
  pic.Rect(3, 3, 15, 25);
  bool succeeded = false;
  // The number of allocations allowed grows until none is refused, so each point of failure in the
  // chain is tried; 40 is the cap.
  for (long ok = 0; ok < 40 && !succeeded; ++ok) {
    Matrix m(testpics::ToMatrix(pic));
    // The output coding would turn 7 into 255, so any partial write to the matrix would show up in
    // the comparison.
    for (int i = 0; i < 20; ++i) m.m->rows[i][0] = 7;  // a paper value that the output would recode
    const auto before = testpics::MatrixCells(m.m);
    int result = -1;
    {
      imaging::ScopedThinningAllocationFailure fail(ok);
      result = ThinLineMatrix(m.m);
      succeeded = fail.Refused() == 0;
    }
    if (succeeded) {
      EXPECT_EQ(result, 1);
    } else {
      // A failed run returns 0 instead of 1.
      EXPECT_EQ(result, 0) << ok;
      EXPECT_EQ(testpics::MatrixCells(m.m), before) << ok;
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
