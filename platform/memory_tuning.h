// Process-wide allocator settings for a program that juggles pictures of tens of megabytes.
#pragma once

// Keeps large freed buffers in the heap for reuse instead of handing them back to the
// system at once: a fresh 60 MB buffer costs more in page faults than most operations on it.
void TuneAllocatorForLargeImages();
