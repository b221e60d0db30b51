#!/bin/sh
# Start-up and File Open beside their yardsticks, and the peak memory of both, in one run:
#   bench/app/run_all.sh [build-dir] [runs]
# Each run prints the start-up ratio (Korvalis shown and idle / a bare wx frame), the Open
# ratio (File Open of a 6000 x 8000 JPEG to the view's first paint / decoding it alone), each
# a median of 10, and the peak resident memory idle and after that Open. Compare ratios
# within one run: the machine's load moves both sides alike.
# Needs the targets app_bench_driver, korvalis_bench_app, bare_frame_app and
# program_resources (the palette's textures must sit beside the programs, as installed).
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-1}
bin="$build/bin"
for f in app_bench_driver korvalis_bench_app bare_frame_app "Tinted Glass" "Opal Glass"; do
  if [ ! -e "$bin/$f" ]; then
    echo "missing $bin/$f: ninja -C $build app_bench_driver korvalis_bench_app bare_frame_app program_resources" >&2
    exit 2
  fi
done
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 LANG=C.UTF-8 GTK_OVERLAY_SCROLLING=0
i=1
while [ "$i" -le "$runs" ]; do
  echo "run $i of $runs ($(uptime | sed 's/.*load/load/'))"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/app_bench_driver" "$bin"
  i=$((i + 1))
done
