// ByteMatrix allocation. A row that cannot be had is not fatal: the rows already made are
// released and the caller gets null, so a large print or a Pattern Details run on a big
// picture reports a failure instead of ending the program with unsaved work.
#include "imaging/byte_matrix.h"

#include <cstdio>
#include <cstdlib>

namespace {

// -1: no failure injected. Otherwise the number of allocations still allowed.
thread_local long t_allocationBudget = -1;
thread_local long t_refused = 0;

void* GatedMalloc(std::size_t bytes) {
  if (!imaging::ThinningAllocationAllowed()) return nullptr;
  // malloc(0) may return null legitimately; a matrix without cells still needs its blocks.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

namespace imaging {

bool ThinningAllocationAllowed() {
  if (t_allocationBudget < 0) return true;
  if (t_allocationBudget == 0) {
    ++t_refused;
    return false;
  }
  --t_allocationBudget;
  return true;
}

ScopedThinningAllocationFailure::ScopedThinningAllocationFailure(long succeed)
    : m_savedBudget(t_allocationBudget), m_savedRefused(t_refused) {
  t_allocationBudget = succeed < 0 ? 0 : succeed;
  t_refused = 0;
}

ScopedThinningAllocationFailure::~ScopedThinningAllocationFailure() {
  t_allocationBudget = m_savedBudget;
  t_refused = m_savedRefused;
}

long ScopedThinningAllocationFailure::Refused() const { return t_refused; }

}  // namespace imaging

ByteMatrix* newimage(int rows, int cols) {
  if (rows < 0 || cols < 0) {
    std::printf("Error: Bad image size (%d,%d)\n", rows, cols);
    return nullptr;
  }
  auto* m = static_cast<ByteMatrix*>(GatedMalloc(sizeof(ByteMatrix)));
  auto* dims = static_cast<std::int32_t*>(GatedMalloc(2 * sizeof(std::int32_t)));
  auto* rowPointers = static_cast<std::uint8_t**>(GatedMalloc(static_cast<std::size_t>(rows) * sizeof(std::uint8_t*)));
  if (!m || !dims || !rowPointers) {
    std::fprintf(stderr, "Out of storage in NEWIMAGE.\n");
    std::free(rowPointers);
    std::free(dims);
    std::free(m);
    return nullptr;
  }
  m->dimensions = dims;
  m->rows = rowPointers;
  dims[0] = rows;
  dims[1] = cols;
  for (int i = 0; i < rows; ++i) {
    rowPointers[i] = static_cast<std::uint8_t*>(GatedMalloc(static_cast<std::size_t>(cols)));
    if (!rowPointers[i]) {
      std::fprintf(stderr, "Out of storage. Newimage - row %d\n", i);
      dims[0] = i;  // release exactly the rows made so far
      freeimage(m);
      return nullptr;
    }
  }
  return m;
}

void freeimage(ByteMatrix* m) {
  if (!m) return;
  if (m->rows && m->dimensions) {
    for (std::int32_t i = 0; i < m->dimensions[0]; ++i) std::free(m->rows[i]);
  }
  std::free(m->dimensions);
  std::free(m->rows);
  std::free(m);
}
