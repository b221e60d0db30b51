// Pixel buffers handed out by the kit, and the one size gate every allocation passes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Limits on any picture the kit or CRasterImage allocates. Sizes are computed in 64 bits
// and checked against these before anything is allocated, so a hostile header can neither
// wrap the arithmetic nor ask for an absurd buffer.
struct KitLimits {
  std::uint64_t maxSide = 1'000'000;    // pixels, per side
  std::uint64_t maxBytes = 1ull << 30;  // bytes, per buffer
};
KitLimits GetKitLimits();
void SetKitLimits(const KitLimits& limits);

// Scoped limit change for tests of the failure paths.
class ScopedKitLimits {
public:
  explicit ScopedKitLimits(const KitLimits& limits) : m_saved(GetKitLimits()) { SetKitLimits(limits); }
  ~ScopedKitLimits() { SetKitLimits(m_saved); }
  ScopedKitLimits(const ScopedKitLimits&) = delete;
  ScopedKitLimits& operator=(const ScopedKitLimits&) = delete;

private:
  KitLimits m_saved;
};

// Test hook for the failure paths that a size limit cannot reach (the second of two
// buffers of one size): within the scope the next `succeed` buffers (KitAlloc, and so every
// Scratch, and CRasterImage::Create) are granted and every later one is refused as out of
// memory. Per thread; scopes nest by restoring what they replaced.
class ScopedKitAllocationFailure {
public:
  explicit ScopedKitAllocationFailure(long succeed);
  ~ScopedKitAllocationFailure();
  ScopedKitAllocationFailure(const ScopedKitAllocationFailure&) = delete;
  ScopedKitAllocationFailure& operator=(const ScopedKitAllocationFailure&) = delete;

  // Buffers refused so far within this scope.
  long Refused() const;

private:
  long m_savedBudget;
  long m_savedRefused;
};

// False, with kErrNoMemory set, when the test hook above refuses the next buffer; true
// otherwise (always, outside a test).
[[nodiscard]] bool KitAllocationAllowed();

// Bytes of an unpadded picture (rows of (w+7)/8, w or 3w bytes). Returns false with
// kErrTooLarge when a side or the total is beyond the limits, kErrBadArgument for a
// zero side or a depth other than 1, 8, 24.
[[nodiscard]] bool CheckedImageBytes(std::uint64_t width, std::uint64_t height, int bits, std::size_t* bytes);

// Row length of an unpadded picture of this depth; 0 for unknown depths.
std::size_t RowBytesFor(std::uint64_t width, int bits);

// A kit buffer: `bytes` plus 3 spare bytes (so a 24-bit pixel may be read as one 32-bit
// word), released only with KitFree. Null with kErrNoMemory / kErrTooLarge on failure.
[[nodiscard]] std::uint8_t* KitAlloc(std::size_t bytes);
void KitFree(std::uint8_t* buffer);

// The raw block under KitAlloc and CRasterImage: no limit or test hook, released with
// KitFree. Null when the system has no memory for it. A block of a megabyte or more is
// rounded up to whole 2 MB huge pages; KitFree keeps the last few such blocks (256 MB at
// most) with their pages, and the next block of about their size is one of them, so an
// operation repeated on one picture finds its result's pages already there.
[[nodiscard]] std::uint8_t* AllocatePixelBlock(std::size_t bytes);

// Hands the kept blocks back to the heap (for tests, and before a large block that none of
// them holds, which does so itself).
void ReleaseKeptPixelBlocks();
// Bytes held by the kept blocks now.
std::size_t KeptPixelBlockBytes();

// An owned block from AllocatePixelBlock, its bytes not cleared: for pictures every byte of
// which is written before it is read, where clearing fresh memory first would cost its
// pages twice. Moves, never copies.
class PixelBlock {
public:
  PixelBlock() = default;
  PixelBlock(PixelBlock&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
    other.m_data = nullptr;
    other.m_size = other.m_capacity = 0;
  }
  PixelBlock& operator=(PixelBlock&& other) noexcept {
    if (this != &other) {
      KitFree(m_data);
      m_data = other.m_data;
      m_size = other.m_size;
      m_capacity = other.m_capacity;
      other.m_data = nullptr;
      other.m_size = other.m_capacity = 0;
    }
    return *this;
  }
  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;
  ~PixelBlock() { KitFree(m_data); }

  // `bytes` bytes whose contents are undefined; the memory is kept when the size shrinks
  // (and the bytes with it). Throws std::bad_alloc without the memory, as a container would.
  void resize(std::size_t bytes);
  std::uint8_t* data() { return m_data; }
  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  std::uint8_t& operator[](std::size_t i) { return m_data[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return m_data[i]; }

private:
  std::uint8_t* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// memcpy of pixel blocks; one of many megabytes is copied in parts on a few threads.
void CopyPixelBlock(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);

}  // namespace kit
