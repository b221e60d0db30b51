#include "support/alloc/failing_new.h"

#include <cstdlib>
#include <new>

namespace {
// -1: every allocation granted. Otherwise how many more are. Plain thread-local integers, so
// reading them needs no initialisation, however early operator new is called.
thread_local long t_budget = -1;
thread_local long t_refused = 0;

void* Allocate(std::size_t bytes) {
  if (t_budget == 0) {
    ++t_refused;
    throw std::bad_alloc();
  }
  if (t_budget > 0) --t_budget;
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace testalloc {

ScopedNewFailure::ScopedNewFailure(long granted) : m_savedBudget(t_budget), m_savedRefused(t_refused) {
  t_refused = 0;
  t_budget = granted < 0 ? 0 : granted;
}

ScopedNewFailure::~ScopedNewFailure() {
  t_budget = m_savedBudget;
  t_refused = m_savedRefused;
}

long ScopedNewFailure::Refused() const { return t_refused; }

}  // namespace testalloc

// Every form that allocates with malloc is replaced together with every form that frees, so
// the sanitizer's allocation-and-release pairing check sees malloc and free on both sides.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  try {
    return Allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
