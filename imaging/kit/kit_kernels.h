// Which form of the kit's resampling and turning kernels runs. Each has a portable loop and
// a hand-written AVX2 form that gives the same bytes; the vector form is used when the
// processor has AVX2 (checked once). Tests narrow the choice to hold both forms to the
// literal references, and benches time them side by side: on the 4000 x 5000 scan
// (imaging_bench, one core) an area shrink to 45 % takes 29 ms against 80, bilinear 9.5
// against 33, bicubic to 50 % 41 against 81, a smooth turn of 1.5 degrees 300 against 930.
#pragma once

namespace kit {

enum class KitKernels { Portable, Vector };

// Chooses the form for every thread. Vector falls back to portable on a processor
// without AVX2.
void UseKitKernels(KitKernels set);

// True when the vector form is chosen and the processor has it.
bool VectorKernelsOn();

}  // namespace kit
