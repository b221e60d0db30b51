#!/usr/bin/env bash
# Builds the libFuzzer tree (clang, address and undefined-behaviour sanitizers) and runs
# every *_fuzz target for the given number of seconds, seeded from tests/fuzz/corpus/<name>/
# and from the picture corpus when it is present.
#
#   tests/fuzz/run.sh <seconds> [target ...]
#
# Undefined behaviour stops a target like a crash (the tree is built so, and UBSAN_OPTIONS
# says so too): its input is saved and the target counts as failed.
#
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (targets run at once,
# default 1), FUZZ_BUILD_JOBS (compile jobs, default 3), KORVALIS_CORPUS (picture corpus,
# default ../shared/corpus from the project). ccache is used for the build when installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

seconds=${1:?usage: tests/fuzz/run.sh <seconds> [target ...]}
shift
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-1}
corpus=${KORVALIS_CORPUS:-$root/../shared/corpus}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIS_FUZZ=ON -DKORVALIS_GUI=OFF -DKORVALIS_BENCH=OFF "${launcher[@]}" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]}"

mkdir -p "$build/fuzz-runs"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
run_one() {
  local name=$1
  local work="$build/fuzz-runs/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds+=("tests/fuzz/corpus/$name")
  [ -d "$corpus/img" ] && seeds+=("$corpus/img")
  echo "== $name: ${seconds}s"
  local status=0
  "$build/bin/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" >"$work/log.txt" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR: |SUMMARY:|runtime error:" "$work/log.txt" |
    sed "s/^/   $name: /" || true
  # A finding that did not stop the run (a tree built without the halting flags) still fails.
  if [ $status -eq 0 ] && grep -q "runtime error:" "$work/log.txt"; then status=1; fi
  if [ $status -ne 0 ]; then
    echo "   $name: FAILED (status $status); artifacts in $work/artifacts, log $work/log.txt"
    return 1
  fi
  echo "   $name: ok"
}
export -f run_one
export build seconds corpus

failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || failed=1
exit $failed
