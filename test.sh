#!/usr/bin/env bash
# Builds the three trees and runs every test: display-free tests in the Release and the
# sanitizer tree, the tests of the threaded code in the ThreadSanitizer tree, then the window
# tests under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

JOBS=$(nproc)
# A compiler cache, where there is one, keeps the three trees' builds short.
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}" >/dev/null
cmake --build build -j "$JOBS"
# The sanitizer tree holds the libraries and the display-free tests only: the window side
# is exercised in the Release tree under Xvfb.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIS_SANITIZE=ON -DKORVALIS_GUI=OFF -DKORVALIS_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build build-asan -j "$JOBS"
# The ThreadSanitizer tree (GCC) builds only the display-free tests of the code that starts
# threads; they carry the label tsan and read tests/tsan.supp.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALIS_TSAN=ON -DKORVALIS_GUI=OFF -DKORVALIS_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build build-tsan -j "$JOBS"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:alloc_dealloc_mismatch=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

status=0
# The sources keep one layout (.clang-format); scripts/format.sh rewrites what it lists.
if ! ./scripts/format.sh --check; then
  echo "test.sh: the files above are not formatted; scripts/format.sh formats them" >&2
  status=1
fi

(cd build && ctest -L unit --output-on-failure -j "$JOBS") || status=1
(cd build-asan && ctest -L unit --output-on-failure -j "$JOBS") || status=1
(cd build-tsan && ctest -L tsan --output-on-failure -j "$JOBS") || status=1
(cd build && GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LANG=C.UTF-8 GTK_OVERLAY_SCROLLING=0 \
   xvfb-run -a -s "-screen 0 1280x1024x24" ctest -L gui --output-on-failure) || status=1
exit $status
