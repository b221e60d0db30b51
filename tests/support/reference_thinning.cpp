// Literal reference of the thinning chain. Deliberately naive: no candidate lists, no
// bit tricks; every pass visits every cell in row order exactly as the algorithm reads.
#include "reference_thinning.h"

namespace thinref {
namespace {

// Neighbour values in the order E, NE, N, NW, W, SW, S, SE.
void Neighbours(const ByteMatrix* t, int i, int j, int v[8]) {
  // i is the row and j the column, so i - 1 is north. The caller must keep (i, j) at least one
  // cell from every edge.
  v[0] = t->rows[i][j + 1];
  v[1] = t->rows[i - 1][j + 1];
  v[2] = t->rows[i - 1][j];
  v[3] = t->rows[i - 1][j - 1];
  v[4] = t->rows[i][j - 1];
  v[5] = t->rows[i + 1][j - 1];
  v[6] = t->rows[i + 1][j];
  v[7] = t->rows[i + 1][j + 1];
}

// Templates as rows -2..+2, each five characters for columns -2..+2.
const char* const kNotchTemplates[10][5] = {
    {"00100", "00100", "00000", "00000", "x000x"},  // up 1
    {"01100", "00100", "00000", "00000", "x000x"},  // up 2
    {"00110", "00100", "00000", "00000", "x000x"},  // up 3
    {"01100", "01100", "00000", "00000", "x000x"},  // up 4
    {"00110", "00110", "00000", "00000", "x000x"},  // up 5
    {"x000x", "00000", "00000", "00100", "00100"},  // down 1
    {"x000x", "00000", "00000", "00100", "01100"},  // down 2
    {"x000x", "00000", "00000", "00100", "00110"},  // down 3
    {"x000x", "00000", "00000", "01100", "01100"},  // down 4
    {"x000x", "00000", "00000", "00110", "00110"},  // down 5
};

// '0' and '1' must match exactly and 'x' matches anything. A cell already marked 2 matches neither
// '0' nor '1'.
bool Matches(const ByteMatrix* t, int i, int j, const char* const rows[5]) {
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      const char want = rows[r][c];
      if (want == 'x') continue;
      const int v = t->rows[i + r - 2][j + c - 2];
      if (want == '0' && v != 0) return false;
      if (want == '1' && v != 1) return false;
    }
  }
  return true;
}

}  // namespace

int CountClearNeighbours(const ByteMatrix* t, int i, int j) {
  int v[8];
  Neighbours(t, i, j, v);
  int n = 0;
  for (int k = 0; k < 8; ++k) n += v[k] == 0 ? 1 : 0;
  return n;
}

int CountSetNeighbours(const ByteMatrix* t, int i, int j) { return 8 - CountClearNeighbours(t, i, j); }

// Counts the changes from set to clear going round the ring, including SE back to E, so a single
// arc of set neighbours gives 1.
int CountTransitions(const ByteMatrix* t, int i, int j) {
  int v[8];
  Neighbours(t, i, j, v);
  int n = 0;
  for (int k = 0; k < 8; ++k) {
    if (v[k] != 0 && v[(k + 1) % 8] == 0) ++n;
  }
  return n;
}

// x[1..8] hold E to SE, and x[9] repeats E. Each of E, N, W and S counts if it is set and the two
// cells after it are not both set. E alone gives 1; E and W give 2.
int ConnectivityNumber(const ByteMatrix* t, int i, int j) {
  int v[8];
  Neighbours(t, i, j, v);
  int x[10];
  for (int k = 0; k < 8; ++k) x[k + 1] = v[k] != 0 ? 1 : 0;
  x[9] = x[1];
  int sum = 0;
  for (int k = 1; k <= 7; k += 2) sum += x[k] * (1 - x[k + 1] * x[k + 2 > 9 ? 1 : k + 2]);
  return sum;
}

// In the padded copy 0 is ink and 1 is paper. An ink cell with at most two ink neighbours and a
// connectivity under 2 becomes paper. Marking it 2 first keeps this pass's removals from changing
// the later tests in the same pass.
void RemoveLineSpurs(ByteMatrix* t) {
  const int rows = t->Rows(), cols = t->Cols();
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (t->rows[i][j] != 0) continue;
      // Only ink cells get here, and ink never sits on the border of the padded copy.
      if (CountClearNeighbours(t, i, j) <= 2 && ConnectivityNumber(t, i, j) < 2) t->rows[i][j] = 2;
    }
  }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      if (t->rows[i][j] == 2) t->rows[i][j] = 1;
}

// In the templates '0' is ink and '1' is paper. n limits which template numbers (1 to 5) may
// apply, and the first match marks the cell 2.
bool MatchNotchTemplates(ByteMatrix* t, int i, int j, int n) {
  for (int k = 0; k < 10; ++k) {
    const int number = k % 5 + 1;
    if (number > n) continue;
    if (Matches(t, i, j, kNotchTemplates[k])) {
      t->rows[i][j] = 2;
      return true;
    }
  }
  return false;
}

namespace {
int NotchPass(ByteMatrix* t, int n) {
  const int rows = t->Rows(), cols = t->Cols();
  // Cells are kept two in from the edge so the 5 x 5 window stays inside the matrix.
  for (int i = 2; i <= rows - 3; ++i)
    for (int j = 2; j <= cols - 3; ++j)
      if (t->rows[i][j] == 0) MatchNotchTemplates(t, i, j, n);
  int changed = 0;
  for (int i = 2; i <= rows - 3; ++i)
    for (int j = 2; j <= cols - 3; ++j)
      if (t->rows[i][j] == 2) {
        t->rows[i][j] = 1;
        ++changed;
      }
  return changed;
}
}  // namespace

// Passes run with n = 5, 3 and 1, in that order; if the first pass marks nothing, the other two
// are skipped.
int DeepenNotches(ByteMatrix* t) {
  const int first = NotchPass(t, 5);
  if (first == 0) return 0;
  NotchPass(t, 3);
  NotchPass(t, 1);
  return first;
}

// Clears the mark as well, so marks is empty again for the next pass.
void DeleteMarkedCells(ByteMatrix* t, ByteMatrix* marks) {
  for (int i = 1; i <= t->Rows() - 2; ++i)
    for (int j = 1; j <= t->Cols() - 2; ++j)
      if (marks->rows[i][j] != 0) {
        t->rows[i][j] = 0;
        marks->rows[i][j] = 0;
      }
}

// Here nonzero means ink. Every interior mark is rewritten, so no mark left by the thinning passes
// survives into this step.
void MarkStaircaseCells(ByteMatrix* t, ByteMatrix* marks) {
  for (int i = 1; i <= t->Rows() - 2; ++i) {
    for (int j = 1; j <= t->Cols() - 2; ++j) {
      auto ink = [&](int di, int dj) { return t->rows[i + di][j + dj] != 0; };
      bool mark = false;
      if (ink(0, 0) && ink(-1, 0)) {
        const bool east = ink(0, 1) && !ink(-1, 1) && !ink(1, -1) && !(ink(0, -1) && ink(1, 0));
        const bool west = ink(0, -1) && !ink(-1, -1) && !ink(1, 1) && !(ink(0, 1) && ink(1, 0));
        mark = east || west;
      }
      marks->rows[i][j] = mark ? 1 : 0;
    }
  }
}

namespace {
// One Zhang-Suen sub-pass; `second` selects sub-pass B. Returns the number of marks.
int SubPass(ByteMatrix* t, ByteMatrix* marks, bool second) {
  int marked = 0;
  for (int i = 1; i <= t->Rows() - 2; ++i) {
    for (int j = 1; j <= t->Cols() - 2; ++j) {
      if (t->rows[i][j] != 1) continue;
      const int n = t->rows[i - 1][j], e = t->rows[i][j + 1], s = t->rows[i + 1][j], w = t->rows[i][j - 1];
      const int set = CountSetNeighbours(t, i, j);
      if (set < 2 || set > 6 || CountTransitions(t, i, j) != 1) continue;
      const bool ok = second ? (n * e * s == 0 && e * s * w == 0) : (n * e * w == 0 && n * w * s == 0);
      if (ok) {
        marks->rows[i][j] = 1;
        ++marked;
      }
    }
  }
  DeleteMarkedCells(t, marks);
  return marked;
}
}  // namespace

bool ThinZhangSuen(ByteMatrix* t, int* iterations) {
  ByteMatrix* marks = newimage(t->Rows(), t->Cols());
  if (!marks) return false;
  for (int i = 0; i < t->Rows(); ++i)
    for (int j = 0; j < t->Cols(); ++j) {
      // The input has 0 for ink; it is recoded so that ink is 1.
      t->rows[i][j] = t->rows[i][j] == 0 ? 1 : 0;
      marks->rows[i][j] = 0;
    }
  int count = 0;
  for (;;) {
    ++count;
    // Sub-pass B runs only after an A that marked something. count includes the final A that
    // marked nothing, so a picture that is already thin gives 1.
    if (SubPass(t, marks, false) == 0) break;
    SubPass(t, marks, true);
  }
  if (iterations) *iterations = count;
  MarkStaircaseCells(t, marks);
  DeleteMarkedCells(t, marks);
  // Only interior cells are recoded to 0 for ink and 255 for paper, and ThinLineMatrix copies back
  // only the interior.
  for (int i = 1; i <= t->Rows() - 2; ++i)
    for (int j = 1; j <= t->Cols() - 2; ++j) t->rows[i][j] = t->rows[i][j] != 0 ? 0 : 255;
  freeimage(marks);
  return true;
}

// Pads the picture with one cell of paper all round, so neighbour reads at the picture's edge stay
// in bounds. If either allocation fails, 0 is returned and m is left unchanged.
int ThinLineMatrix(ByteMatrix* m) {
  const int rows = m->Rows(), cols = m->Cols();
  const int r = rows + 2, c = cols + 2;
  ByteMatrix* t = newimage(r, c);
  if (!t) return 0;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) t->rows[i + 1][j + 1] = m->rows[i][j] != 0 ? 1 : 0;
  for (int i = 0; i < r; ++i) t->rows[i][0] = t->rows[i][c - 1] = 1;
  for (int j = 0; j < c; ++j) t->rows[0][j] = t->rows[r - 1][j] = 1;
  RemoveLineSpurs(t);
  DeepenNotches(t);
  if (!ThinZhangSuen(t)) {
    freeimage(t);
    return 0;
  }
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m->rows[i][j] = t->rows[i + 1][j + 1];
  freeimage(t);
  return 1;
}

}  // namespace thinref
