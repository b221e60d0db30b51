// Limits shared by the picture-reader fuzz targets: small enough that a lying header costs
// milliseconds and a few megabytes, large enough for every real seed.
#pragma once

#include "imaging/kit/kit_buffer.h"

inline void UseFuzzLimits() {
  static const bool once = [] {
    kit::KitLimits limits;
    limits.maxSide = 20000;
    limits.maxBytes = 64ull << 20;
    kit::SetKitLimits(limits);
    return true;
  }();
  (void)once;
}
