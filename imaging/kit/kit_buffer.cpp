#include "imaging/kit/kit_buffer.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "imaging/kit/kit_error.h"

namespace kit {
namespace {
KitLimits g_limits;
// -1: no failure injected. Otherwise the number of buffers still granted.
thread_local long t_allocationBudget = -1;
thread_local long t_refused = 0;
}  // namespace

KitLimits GetKitLimits() { return g_limits; }
void SetKitLimits(const KitLimits& limits) { g_limits = limits; }

std::size_t RowBytesFor(std::uint64_t width, int bits) {
  switch (bits) {
    case 1: return static_cast<std::size_t>((width + 7) / 8);
    case 8: return static_cast<std::size_t>(width);
    case 24: return static_cast<std::size_t>(width * 3);
    default: return 0;
  }
}

bool CheckedImageBytes(std::uint64_t width, std::uint64_t height, int bits, std::size_t* bytes) {
  if (width == 0 || height == 0 || (bits != 1 && bits != 8 && bits != 24))
    return Fail(kErrBadArgument, "empty picture or unknown depth");
  if (width > g_limits.maxSide || height > g_limits.maxSide) return Fail(kErrTooLarge, "picture side beyond the limit");
  // Both sides are at most 10^6 here, so the product fits comfortably in 64 bits.
  const std::uint64_t total = static_cast<std::uint64_t>(RowBytesFor(width, bits)) * height;
  if (total > g_limits.maxBytes) return Fail(kErrTooLarge, "picture beyond the size limit");
  if (bytes) *bytes = static_cast<std::size_t>(total);
  return true;
}

bool KitAllocationAllowed() {
  if (t_allocationBudget < 0) return true;
  if (t_allocationBudget == 0) {
    ++t_refused;
    return Fail(kErrNoMemory, "out of memory (refused by the test hook)");
  }
  --t_allocationBudget;
  return true;
}

ScopedKitAllocationFailure::ScopedKitAllocationFailure(long succeed)
    : m_savedBudget(t_allocationBudget), m_savedRefused(t_refused) {
  t_allocationBudget = succeed < 0 ? 0 : succeed;
  t_refused = 0;
}

ScopedKitAllocationFailure::~ScopedKitAllocationFailure() {
  t_allocationBudget = m_savedBudget;
  t_refused = m_savedRefused;
}

long ScopedKitAllocationFailure::Refused() const { return t_refused; }

std::uint8_t* KitAlloc(std::size_t bytes) {
  if (bytes > g_limits.maxBytes) {
    Fail(kErrTooLarge, "buffer beyond the size limit");
    return nullptr;
  }
  if (!KitAllocationAllowed()) return nullptr;
  auto* p = static_cast<std::uint8_t*>(std::malloc(bytes + 3));
  if (!p) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  AdviseLargeBlock(p, bytes + 3);
  return p;
}

void AdviseLargeBlock(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1), to = (start + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

void KitFree(std::uint8_t* buffer) { std::free(buffer); }

}  // namespace kit
