// Working buffers of the kit's pixel operations. They go through the same size gate and
// allocator as picture buffers, so a lowered limit makes every operation fail cleanly
// (that is how the failure paths are tested) and no exception leaves the kit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

namespace kit {

template <typename T>
class Scratch {
public:
  Scratch() = default;
  ~Scratch() { KitFree(reinterpret_cast<std::uint8_t*>(m_data)); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // False with the kit error set when `count` elements cannot be had.
  bool Allocate(std::uint64_t count) {
    KitFree(reinterpret_cast<std::uint8_t*>(m_data));
    m_data = nullptr;
    if (count == 0) count = 1;
    if (count > SIZE_MAX / sizeof(T)) return Fail(kErrTooLarge, "working buffer beyond the size limit");
    m_data = reinterpret_cast<T*>(KitAlloc(static_cast<std::size_t>(count) * sizeof(T)));
    return m_data != nullptr;
  }
  T* Get() { return m_data; }
  T& operator[](std::size_t i) { return m_data[i]; }
  const T& operator[](std::size_t i) const { return m_data[i]; }

private:
  T* m_data = nullptr;
};

}  // namespace kit
