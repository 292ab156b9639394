#!/usr/bin/env bash
# Builds the benchmarks and runs them against a throwaway cluster: scripts/bench.sh [ARGS...]
# (ARGS go to every benchmark program, e.g. --benchmark_filter=...). QUIV_BENCH_BUILD names the
# build folder (build-bench, a Release build, unless set; an existing one keeps its own settings
# and gets the benchmarks turned on). Every program runs without a display; the list benchmarks,
# whose stalls a display lengthens, run once more on a private Xvfb where there is one. At the
# end one table gives every ratio and every figure with a goal, with its least, median and most,
# beside its goal (scripts/bench-table.py). The start-up timing of both programs has its own
# script: benchmarks/startup.sh.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
# shellcheck source=scripts/pgcluster.sh
source scripts/pgcluster.sh
build=${QUIV_BENCH_BUILD:-build-bench}
if [[ -f $build/build.ninja ]]; then
  cmake "$build" -DQUIV_BUILD_BENCHMARKS=ON -DQUIV_BUILD_TESTS=ON -DQUIV_WERROR=ON >/dev/null
else
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIV_BUILD_BENCHMARKS=ON \
    -DQUIV_BUILD_TESTS=ON -DQUIV_WERROR=ON >/dev/null
fi
export QT_QPA_PLATFORM=offscreen
cmake --build "$build" --target dataserver_bench totals_bench stock_bench foodbox_bench list_bench \
  list_window_bench order_line_bench user_query_bench recall_scan_bench engine_bench quivengine \
  maintenance_bench weborders_bench phyinv_bench recurring_bench order_stock_bench monthend_bench \
  grant_bench mealconnect_bench
results=$(mktemp -d -t quiv-bench.XXXXXX)
xvfb_pid=
finish() {
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
  pg_throwaway_down
  rm -rf "$results"
}
trap finish EXIT
pg_throwaway_up
# Each program with the machine's load beside its name (the figures of a shared machine are read
# with it); one that fails is named and the rest still run, the script then failing at the end.
failed=()
# Each program's figures also go to a file of their own for the table; NAME_SUFFIX (such as
# @xvfb) tells a second run of a program apart.
run() {
  local name=${1##*/}
  [[ $name == on-session-bus.sh ]] && name=${3##*/}
  name+=${NAME_SUFFIX-}
  echo "== $name: $(date -u +%H:%M:%S) load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  "$@" --benchmark_out="$results/$name.json" --benchmark_out_format=json || failed+=("$name")
}
run "$build"/benchmarks/dataserver_bench "$@"
run "$build"/benchmarks/totals_bench "$@"
run "$build"/benchmarks/stock_bench "$@"
run "$build"/benchmarks/foodbox_bench "$@"
run "$build"/benchmarks/list_bench "$@"
run "$build"/benchmarks/list_window_bench "$@"
run "$build"/benchmarks/order_line_bench "$@"
run "$build"/benchmarks/user_query_bench "$@"
run "$build"/benchmarks/recall_scan_bench "$@"
run "$build"/benchmarks/weborders_bench "$@"
run "$build"/benchmarks/recurring_bench "$@"
run tests/engine/on-session-bus.sh "$build"/engine/quivengine "$build"/benchmarks/engine_bench "$@"
run "$build"/benchmarks/maintenance_bench "$@"
run "$build"/benchmarks/phyinv_bench "$@"
run "$build"/benchmarks/order_stock_bench "$@"
run "$build"/benchmarks/monthend_bench "$@"
run "$build"/benchmarks/grant_bench "$@"
run "$build"/benchmarks/mealconnect_bench "$@"
# The list benchmarks again on a display of their own: the stalls an X server adds.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$results/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [[ -s $results/display ]] && break; sleep 0.05; done
  if [[ -s $results/display ]]; then
    display=:$(head -n 1 "$results/display")
    DISPLAY=$display QT_QPA_PLATFORM=xcb NAME_SUFFIX=@xvfb run "$build"/benchmarks/list_bench "$@"
    DISPLAY=$display QT_QPA_PLATFORM=xcb NAME_SUFFIX=@xvfb \
      run "$build"/benchmarks/list_window_bench "$@"
  else
    echo "bench.sh: Xvfb did not start; the list benchmarks ran offscreen only" >&2
  fi
else
  echo "bench.sh: no Xvfb; the list benchmarks ran offscreen only" >&2
fi

echo
python3 scripts/bench-table.py "$results"/*.json
if ((${#failed[@]})); then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
