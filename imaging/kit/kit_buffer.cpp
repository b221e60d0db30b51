#include "imaging/kit/kit_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <malloc.h>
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
  std::uint8_t* p = AllocatePixelBlock(bytes + 3);
  if (!p) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  return p;
}

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Under AddressSanitizer freed blocks must really be freed, or a use after free of a
// picture would go unseen.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFreedBlocks = false;
#else
constexpr bool kKeepFreedBlocks = true;
#endif
#else
constexpr bool kKeepFreedBlocks = true;
#endif

// Large blocks freed lately, kept with their pages for the next block of about their size.
// A huge-page block needs 2 MB of slack beside it to be made, which the heap cannot find in
// the space a freed one of the same size leaves: without this every second piece map, turn
// or temporary of the same size was taken from fresh memory, 30 huge pages faulted in anew
// (3 ms each under a virtual machine) while the heap grew by the block until its top was
// trimmed. A fresh block still gets huge pages, where its first touch is the cost (a picture
// opened); one made again and again reuses pages already there. A few blocks suffice: a step
// makes one result and frees one input at a time.
struct KeptBlock {
  void* block;
  std::size_t bytes;
};
constexpr int kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

struct KeptBlocks {
  std::mutex mutex;
  KeptBlock blocks[kKeptBlocks] = {};  // oldest first; null where empty
  std::size_t total = 0;
};

// Never destroyed: pictures held by static objects are freed after main returns.
KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

void RemoveKept(KeptBlocks& k, int i) {
  k.total -= k.blocks[i].bytes;
  for (int j = i; j + 1 < kKeptBlocks; ++j) k.blocks[j] = k.blocks[j + 1];
  k.blocks[kKeptBlocks - 1] = {};
}

// The smallest kept block that holds `bytes` without tying up more than twice as much, or
// null. On a miss every kept block goes back to the heap, where they may join into one
// large enough for the block now asked for.
void* TakeKept(std::size_t bytes) {
  KeptBlocks& k = Kept();
  void* release[kKeptBlocks] = {};
  void* found = nullptr;
  {
    const std::lock_guard<std::mutex> lock(k.mutex);
    int best = -1;
    for (int i = 0; i < kKeptBlocks && k.blocks[i].block; ++i) {
      const std::size_t have = k.blocks[i].bytes;
      if (have >= bytes && have / 2 <= bytes && (best < 0 || have < k.blocks[best].bytes)) best = i;
    }
    if (best >= 0) {
      found = k.blocks[best].block;
      RemoveKept(k, best);
    } else {
      for (int i = 0; i < kKeptBlocks; ++i) release[i] = k.blocks[i].block, k.blocks[i] = {};
      k.total = 0;
    }
  }
  for (void* b : release) std::free(b);
  return found;
}

// True when the block is kept (the caller must not free it).
bool Keep(void* block) {
  // Whole huge pages, as the block was asked for: the heap may give a few bytes more.
  const std::size_t bytes = malloc_usable_size(block) & ~(kHugePage - 1);
  if (bytes < kHugePage || bytes > kKeptBytes) return false;
  KeptBlocks& k = Kept();
  void* release[kKeptBlocks] = {};
  {
    const std::lock_guard<std::mutex> lock(k.mutex);
    // The oldest make way for the newest, the likeliest to be asked for again.
    int n = 0;
    while (n < kKeptBlocks && k.blocks[n].block) ++n;
    int r = 0;
    while (n > 0 && (n == kKeptBlocks || k.total + bytes > kKeptBytes)) {
      release[r++] = k.blocks[0].block;
      RemoveKept(k, 0);
      --n;
    }
    k.blocks[n] = {block, bytes};
    k.total += bytes;
  }
  for (void* b : release) std::free(b);
  return true;
}
#endif

}  // namespace

std::uint8_t* AllocatePixelBlock(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A picture of a megabyte or more gets whole huge pages of its own: under a virtual
  // machine each ordinary page's first touch costs several microseconds, so a 3 MB picture
  // spends milliseconds in 768 faults where two huge pages take two. The rounding costs
  // at most one huge page beyond the picture.
  if (bytes >= (std::size_t{1} << 20) && bytes <= SIZE_MAX - kHugePage) {
    const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    if (kKeepFreedBlocks) {
      if (void* kept = TakeKept(rounded)) return static_cast<std::uint8_t*>(kept);
    }
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, rounded) != 0) return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(block);
  }
#endif
  return static_cast<std::uint8_t*>(std::malloc(bytes));
}

void KitFree(std::uint8_t* buffer) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (kKeepFreedBlocks && buffer && Keep(buffer)) return;
#endif
  std::free(buffer);
}

void ReleaseKeptPixelBlocks() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  (void)TakeKept(SIZE_MAX);
#endif
}

std::size_t KeptPixelBlockBytes() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  KeptBlocks& k = Kept();
  const std::lock_guard<std::mutex> lock(k.mutex);
  return k.total;
#else
  return 0;
#endif
}

void PixelBlock::resize(std::size_t bytes) {
  if (bytes <= m_capacity) {
    m_size = bytes;
    return;
  }
  KitFree(m_data);
  m_data = nullptr;
  m_size = m_capacity = 0;
  m_data = AllocatePixelBlock(bytes);
  if (!m_data) throw std::bad_alloc();
  m_size = m_capacity = bytes;
}

void CopyPixelBlock(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  // A fresh copy's time goes mostly to the system giving it pages, and those faults run in
  // parallel, so a large copy is cut into parts copied side by side.
  constexpr std::size_t kPart = std::size_t{8} << 20;
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t parts = std::min<std::size_t>({bytes / kPart, cores == 0 ? 1 : cores, 4});
  if (parts <= 1) {
    std::memcpy(dst, src, bytes);
    return;
  }
  const std::size_t each = bytes / parts;
  std::vector<std::thread> helpers;
  // Every helper's place is had before the first starts: once one runs, nothing here may
  // throw past it (a running std::thread destroyed is std::terminate).
  try {
    helpers.reserve(parts - 1);
  } catch (const std::bad_alloc&) {
    std::memcpy(dst, src, bytes);
    return;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i + 1 < parts; ++i, from += each) {
    try {
      helpers.emplace_back([=] { std::memcpy(dst + from, src + from, each); });
    } catch (...) {
      // No thread to be had (std::system_error) or no memory for its start (std::bad_alloc):
      // this one copies the part.
      std::memcpy(dst + from, src + from, each);
    }
  }
  std::memcpy(dst + from, src + from, bytes - from);
  for (std::thread& t : helpers) t.join();
}

}  // namespace kit
