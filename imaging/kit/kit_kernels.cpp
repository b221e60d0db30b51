/*
 * Keeps one process-wide atomic choice of kernel form, starting at Vector. VectorKernelsOn reports
 * true only when that choice is Vector and the one-time AVX2 probe also succeeds.
 */
#include "imaging/kit/kit_kernels.h"

#include <atomic>

namespace kit {
namespace {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The function-local static runs the CPU probe once per process, and its initialisation is
  // thread-safe.
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
#else
  return false;
#endif
}

std::atomic<KitKernels> g_kernels{KitKernels::Vector};

}  // namespace

void UseKitKernels(KitKernels set) { g_kernels.store(set, std::memory_order_relaxed); }

bool VectorKernelsOn() { return g_kernels.load(std::memory_order_relaxed) == KitKernels::Vector && ProcessorHasAvx2(); }

}  // namespace kit
