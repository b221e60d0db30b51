#include "platform/memory_tuning.h"

#include <malloc.h>

void TuneAllocatorForLargeImages() {
  // By default glibc maps every allocation above 32 MB straight from the system and unmaps
  // it on free, so each picture temporary faults in all its pages again. The mmap threshold
  // cannot be raised past 32 MB, so large blocks are taken from the heap instead (no mmap)
  // and the heap is only trimmed when more than 512 MB lies free at its top.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}
