// ByteMatrix: a matrix of bytes addressed through row pointers, the working type of the
// line thinning. Made by newimage, released by freeimage; every block (header, dimension
// pair, row-pointer array, each row) is its own block of the C heap.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteMatrix {
  std::int32_t* dimensions = nullptr;  // [0] rows, [1] columns
  std::uint8_t** rows = nullptr;       // one pointer per row, each to `columns` bytes

  std::int32_t Rows() const { return dimensions[0]; }
  std::int32_t Cols() const { return dimensions[1]; }
};

// A matrix of rows x cols cells, left uninitialised, or null. Zero for either size is a
// matrix without cells. Negative sizes print "Error: Bad image size (r,c)" and return
// null; when any block cannot be had the blocks already made are released, a message goes
// to stderr and the result is null (the process goes on: the callers report the failure).
[[nodiscard]] ByteMatrix* newimage(int rows, int cols);

// Releases every row, then the dimensions, the row pointers and the header. Null is ignored.
void freeimage(ByteMatrix* m);

namespace imaging {

// Working memory of the thinning (and the thickening's record of what it painted) goes
// through this gate, so that a test can make the n-th allocation fail. Returns false when
// the allocation must be refused.
bool ThinningAllocationAllowed();

// Test hook: the next `succeed` allocations through the gate succeed, every later one
// fails, until the scope ends. Per thread; scopes nest by restoring what they replaced.
class ScopedThinningAllocationFailure {
public:
  explicit ScopedThinningAllocationFailure(long succeed);
  ~ScopedThinningAllocationFailure();
  ScopedThinningAllocationFailure(const ScopedThinningAllocationFailure&) = delete;
  ScopedThinningAllocationFailure& operator=(const ScopedThinningAllocationFailure&) = delete;

  // Allocations refused so far within this scope.
  long Refused() const;

private:
  long m_savedBudget;
  long m_savedRefused;
};

}  // namespace imaging
