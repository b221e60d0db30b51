// A test program linked with failing_new.cpp has its own global operator new, which grants a
// number of allocations on one thread and refuses (std::bad_alloc) every later one, so a
// test walks every point where memory can run out, as ScopedKitAllocationFailure does for
// the kit's own buffers.
#pragma once

#include <ostream>

#include "imaging/kit/kit_buffer.h"

namespace testalloc {

// While one lives, `granted` more operator new calls succeed on this thread and every later
// one on this thread throws std::bad_alloc. Other threads allocate as usual.
class ScopedNewFailure {
public:
  explicit ScopedNewFailure(long granted);
  ~ScopedNewFailure();
  ScopedNewFailure(const ScopedNewFailure&) = delete;
  ScopedNewFailure& operator=(const ScopedNewFailure&) = delete;

  // Calls refused so far: none means the code under test had every allocation it asked for.
  long Refused() const;

private:
  long m_savedBudget;
  long m_savedRefused;
};

// The two ways memory runs out: the kit's own buffers, and operator new.
enum class Refuse { KitBuffers, New };
inline const char* Name(Refuse kind) { return kind == Refuse::KitBuffers ? "kit buffers" : "operator new"; }

// What a walk over every granted count came to, for the test's output.
struct Outcomes {
  long cleanFailures = 0;  // a failure status, nothing made
  long exceptions = 0;     // std::bad_alloc thrown to the caller
  long successes = 0;
  long allGranted = 0;  // the granted count from which nothing was refused
};

inline std::ostream& operator<<(std::ostream& os, const Outcomes& o) {
  return os << o.cleanFailures << " clean failures, " << o.exceptions << " out-of-memory exceptions, " << o.successes
            << " successes, all granted from " << o.allGranted;
}

// Runs fn() with `granted` allocations of the kind granted on this thread and the later ones
// refused; returns how many were refused.
template <typename Fn>
long RunRefusing(Refuse kind, long granted, Fn&& fn) {
  if (kind == Refuse::KitBuffers) {
    kit::ScopedKitAllocationFailure gate(granted);
    fn();
    return gate.Refused();
  }
  ScopedNewFailure gate(granted);
  fn();
  return gate.Refused();
}

}  // namespace testalloc
