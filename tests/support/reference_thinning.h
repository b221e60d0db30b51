// A slow, literal implementation of the line thinning chain, kept only for the tests: every
// step is the plain full-matrix iteration on ByteMatrix cells, one cell at a time, so the
// fast thinning can be compared with it cell for cell.
#pragma once

#include "imaging/byte_matrix.h"

namespace thinref {

int CountClearNeighbours(const ByteMatrix* t, int i, int j);
int CountSetNeighbours(const ByteMatrix* t, int i, int j);
int CountTransitions(const ByteMatrix* t, int i, int j);
int ConnectivityNumber(const ByteMatrix* t, int i, int j);

void RemoveLineSpurs(ByteMatrix* t);
// Returns true when the cell was marked (set to 2).
bool MatchNotchTemplates(ByteMatrix* t, int i, int j, int n);
// Returns the number of cells marked by the pass with n = 5 (0 means no further passes).
int DeepenNotches(ByteMatrix* t);
void DeleteMarkedCells(ByteMatrix* t, ByteMatrix* marks);
void MarkStaircaseCells(ByteMatrix* t, ByteMatrix* marks);
// Counts the Zhang-Suen iterations run (sub-pass A evaluations) when `iterations` is given.
bool ThinZhangSuen(ByteMatrix* t, int* iterations = nullptr);

// The whole chain on m (0 ink, nonzero paper); 1 on success with m coded 0 / 255.
int ThinLineMatrix(ByteMatrix* m);

}  // namespace thinref
