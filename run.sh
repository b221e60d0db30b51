#!/usr/bin/env bash
# Builds Korvalis (Release) and starts it; a pattern file may be given.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target korvalis program_resources
exec ./build/bin/korvalis "$@"
