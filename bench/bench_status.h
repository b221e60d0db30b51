// A benchmark's set-up stops at the first step that fails: a figure measured on a picture
// that was never made would look fine and mean nothing.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void MustSucceed(int status, const char* what) {
  if (status == 0) return;
  std::fprintf(stderr, "benchmark set-up failed: %s (status %d)\n", what, status);
  std::abort();
}
