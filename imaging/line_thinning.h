// Line thinning: reduces the ink strokes of a two-level matrix to lines one cell wide.
//
// The chain is fixed: on a copy with a one-cell paper border, (1) spur removal, (2) notch
// deepening with ten 5 x 5 templates, (3) Zhang-Suen thinning with two sub-passes per
// iteration until a first sub-pass finds nothing, then (4) one staircase-removal pass.
// The result is exactly that of the plain full-matrix iteration of every step; the steps
// below reach it on a bit matrix (64 cells per word), and the Zhang-Suen loop, run on 8 x 8
// blocks, only revisits blocks next to cells deleted in the last two sub-passes. On a
// 4000 x 5000 scan-like page with 330 iterations the chain takes about 0.1 s against 28 s
// for the plain iteration (lines_bench).
#pragma once

#include <cstdint>

#include "imaging/byte_matrix.h"
#include "imaging/ink_bits.h"

// Thins m in place (input: 0 ink, any other value paper). Returns 1 with m coded 0 ink /
// 255 paper, or 0 when working memory cannot be had, m then unchanged.
[[nodiscard]] int ThinLineMatrix(ByteMatrix* m);

namespace imaging {

// True when an ink cell whose neighbours have the given NeighbourCode (1 = ink) is a spur
// end: at most two ink neighbours and connectivity number below 2.
bool IsSpurCode(unsigned code);

// The steps, on the padded bit copy (ink = 1 throughout; the coding changes of the
// byte formulation are only names for the same two states here).
void RemoveLineSpurs(InkBits& t);
// `marks` must have t's size and be all paper; it is left all paper. Returns the number of
// cells the n = 5 pass took (0: the later passes were not run).
int DeepenNotches(InkBits& t, InkBits& marks);
// True when the ink cell (i, j) matches one of the templates numbered up to n, given the
// cells already taken in this pass (`marks`).
bool MatchNotchTemplates(const InkBits& t, const InkBits& marks, int i, int j, int n);
// The cells of one row word that a Zhang-Suen sub-pass deletes (`second` = sub-pass B),
// judged on the matrix as it stands; `row` points into an InkBits row, whose neighbours
// above and below are read at +-stride. The loop itself uses the same verdict on blocks.
std::uint64_t ZhangSuenMarks(const std::uint64_t* row, std::ptrdiff_t stride, bool second);
// The Zhang-Suen loop, then the staircase pass. False only when its working memory
// cannot be had; t is then as it was. Counts the sub-pass A runs in `iterations`.
[[nodiscard]] bool ThinZhangSuen(InkBits& t, int* iterations = nullptr);
// Staircase elbows (vertical arm up) removed, all decided on t before any deletion.
// `rowScratch` must hold 2 * (WordsPerRow() + 2) words.
void RemoveStaircaseCells(InkBits& t, std::uint64_t* rowScratch);

// The whole chain on a filled padded copy. False when working memory cannot be had; t is
// then of no use, and the caller's own picture or matrix has not been touched.
[[nodiscard]] bool ThinInkBits(InkBits& t);

}  // namespace imaging
