/*
 * Draws two-level test pictures into InkPicture grids and converts them to and from ByteMatrix.
 * Disc, ThickLine and Rect are the drawing primitives, with Set clipping writes to the grid so
 * discs and lines may run off the edges. LinePictureTable builds fixed named shapes for the
 * thinning comparison, and ScanLikePicture draws random strokes, discs and ragged edges from a
 * seeded mt19937.
 */
#include "line_pictures.h"

#include <cmath>
#include <random>

namespace testpics {

// Inks every cell whose centre lies within radius of (ci, cj), scanning the bounding square
// widened by one cell on each side to cover truncation toward zero; Set drops cells outside the
// grid.
void InkPicture::Disc(double ci, double cj, double radius) {
  for (int i = static_cast<int>(ci - radius) - 1; i <= static_cast<int>(ci + radius) + 1; ++i)
    for (int j = static_cast<int>(cj - radius) - 1; j <= static_cast<int>(cj + radius) + 1; ++j)
      if ((i - ci) * (i - ci) + (j - cj) * (j - cj) <= radius * radius) Set(i, j);
}

void InkPicture::ThickLine(double i0, double j0, double i1, double j1, double width) {
  // Stamps discs of diameter width along the segment at about half-cell spacing: a length of 10
  // gives 21 steps and 22 discs, both ends included.
  const double len = std::hypot(i1 - i0, j1 - j0);
  const int steps = static_cast<int>(len * 2) + 1;
  for (int k = 0; k <= steps; ++k) {
    const double f = static_cast<double>(k) / steps;
    Disc(i0 + (i1 - i0) * f, j0 + (j1 - j0) * f, width / 2);
  }
}

// Rect writes through At, not Set, so both corners must lie inside the grid.
void InkPicture::Rect(int i0, int j0, int i1, int j1) {
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) Set(i, j);
}

InkPicture FromText(const std::vector<std::string>& lines) {
  // Rows come from the number of strings and columns from the first string, so every string must
  // be at least that long.
  InkPicture pic(static_cast<int>(lines.size()), lines.empty() ? 0 : static_cast<int>(lines[0].size()));
  for (int i = 0; i < pic.rows; ++i)
    for (int j = 0; j < pic.cols; ++j)
      if (lines[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == '#') pic.At(i, j) = 1;
  return pic;
}

ByteMatrix* ToMatrix(const InkPicture& pic) {
  // Ink becomes 0 and paper 255; a null matrix from newimage is passed on as nullptr.
  ByteMatrix* m = newimage(pic.rows, pic.cols);
  if (!m) return nullptr;
  for (int i = 0; i < pic.rows; ++i)
    for (int j = 0; j < pic.cols; ++j)
      m->rows[i][j] =
          pic.ink[static_cast<std::size_t>(i) * static_cast<std::size_t>(pic.cols) + static_cast<std::size_t>(j)] ? 0
                                                                                                                  : 255;
  return m;
}

// Flattens the matrix row by row into one vector for comparing against expected cells.
std::vector<std::uint8_t> MatrixCells(const ByteMatrix* m) {
  std::vector<std::uint8_t> cells;
  for (int i = 0; i < m->Rows(); ++i)
    for (int j = 0; j < m->Cols(); ++j) cells.push_back(m->rows[i][j]);
  return cells;
}

// Each entry exercises a different case for thinning: solid bars, a thick ring, one-cell loops and
// lines, shapes touching the border, crossings, checkerboard blocks and notched edges.
std::vector<NamedPicture> LinePictureTable() {
  std::vector<NamedPicture> table;
  {
    InkPicture p(41, 53);
    p.Rect(18, 2, 22, 50);
    p.Rect(2, 24, 38, 28);
    table.push_back({"cross", p});
  }
  {
    InkPicture p(60, 60);
    for (int i = 0; i < 60; ++i)
      for (int j = 0; j < 60; ++j) {
        const double d = std::hypot(i - 29.5, j - 29.5);
        // Cells whose distance from the centre (29.5, 29.5) lies between 15 and 22 form a ring
        // about 8 cells thick.
        if (d >= 15 && d <= 22) p.At(i, j) = 1;
      }
    table.push_back({"thick_ring", p});
  }
  {
    InkPicture p(20, 20);
    for (int k = 3; k <= 16; ++k) {
      p.Set(3, k);
      p.Set(16, k);
      p.Set(k, 3);
      p.Set(k, 16);
    }
    table.push_back({"one_cell_square_loop", p});
  }
  {
    InkPicture p(70, 90);
    p.Disc(30, 35, 24);
    p.Rect(50, 50, 68, 88);
    table.push_back({"thick_blobs", p});
  }
  {
    InkPicture p(40, 40);
    for (int k = 0; k < 36; ++k) {
      p.Set(2 + k, 2 + k);
      p.Set(2 + k, 3 + k);  // a two-cell diagonal staircase
    }
    for (int k = 0; k < 15; ++k) {
      // A second staircase with two vertically adjacent cells per column, running down and to the
      // left from (3, 30).
      p.Set(3 + 2 * k, 30 - k);
      p.Set(4 + 2 * k, 30 - k);
    }
    table.push_back({"diagonal_staircases", p});
  }
  {
    InkPicture p(30, 50);
    for (int j = 2; j < 48; ++j) p.Set(5, j);
    for (int i = 8; i < 28; ++i) p.Set(i, 10);
    for (int k = 0; k < 15; ++k) p.Set(10 + k, 20 + k);
    for (int k = 0; k < 15; ++k) p.Set(24 - k, 30 + k);
    table.push_back({"one_cell_lines", p});
  }
  {
    InkPicture p(25, 31);
    p.Rect(0, 0, 24, 3);
    p.Rect(0, 0, 4, 30);
    p.Rect(20, 10, 24, 30);
    p.Rect(8, 26, 24, 30);
    table.push_back({"touching_borders", p});
  }
  {
    InkPicture p(36, 36);
    p.ThickLine(4, 4, 31, 31, 5);
    p.ThickLine(4, 31, 31, 4, 7);
    p.ThickLine(18, 2, 18, 34, 3);
    table.push_back({"thick_diagonal_crossing", p});
  }
  {
    InkPicture p(33, 33);
    for (int i = 0; i < 33; ++i)
      for (int j = 0; j < 33; ++j)
        if ((i / 4 + j / 4) % 2 == 0) p.At(i, j) = 1;
    table.push_back({"checker_blocks", p});
  }
  {
    InkPicture p(48, 48);
    p.Rect(5, 5, 42, 42);
    for (int i = 5; i <= 42; i += 3) p.At(i, 20) = 0;  // notches into a solid block
    for (int j = 8; j <= 40; j += 4) {
      p.At(5, j) = 0;
      p.At(6, j) = 0;
      p.At(42, j) = 0;
      p.At(41, j) = 0;
      p.At(41, j + 1) = 0;
    }
    table.push_back({"notched_block", p});
  }
  return table;
}

InkPicture ScanLikePicture(int rows, int cols, std::uint32_t seed) {
  InkPicture p(rows, cols);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // One stroke per 25 rows plus columns: 200 x 300 gives 20 strokes, each a chain of 3 to 10
  // segments whose angle drifts by up to 0.6 radians per segment.
  const int lines = (rows + cols) / 25;
  for (int k = 0; k < lines; ++k) {
    double i = u(rng) * rows, j = u(rng) * cols;
    double angle = u(rng) * 6.283;
    const double width = 3 + u(rng) * 6;
    const int segments = 3 + static_cast<int>(u(rng) * 8);
    for (int s = 0; s < segments; ++s) {
      angle += (u(rng) - 0.5) * 1.2;
      const double len = 15 + u(rng) * 60;
      const double ni = i + std::sin(angle) * len, nj = j + std::cos(angle) * len;
      // Each segment starts where the last ended and may leave the grid; Set clips it.
      p.ThickLine(i, j, ni, nj, width);
      i = ni;
      j = nj;
    }
  }
  for (int k = 0; k < 3; ++k) p.Disc(u(rng) * rows, u(rng) * cols, 10 + u(rng) * 25);
  // Ragged edges: flip a few cells next to ink.
  for (int k = 0; k < rows * cols / 200; ++k) {
    const int i = static_cast<int>(u(rng) * rows), j = static_cast<int>(u(rng) * cols);
    // A cell is toggled only when the cell above is ink, so flips stay next to strokes and row 0
    // is never touched.
    if (i > 0 && p.At(i - 1, j)) p.At(i, j) ^= 1;
  }
  return p;
}

}  // namespace testpics
