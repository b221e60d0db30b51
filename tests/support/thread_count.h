// How many threads this process runs, for tests that check every thread a piece of code
// started has ended.
#pragma once

namespace testthreads {

// The threads of this process now, the caller's included (Linux: /proc/self/task).
int Running();

// Running(), once it has come down to `expected` or a second has passed: a joined thread
// can still be listed for a moment after its join returns.
int RunningSettled(int expected);

}  // namespace testthreads
