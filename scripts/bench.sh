#!/usr/bin/env bash
# Builds the benchmarks and runs them against a throwaway cluster: scripts/bench.sh [ARGS...]
# (ARGS go to every benchmark program, e.g. --benchmark_filter=...). QUIV_BENCH_BUILD names the
# build folder (build-bench, a Release build, unless set; an existing one keeps its own settings
# and gets the benchmarks turned on). Every program runs without a display. The start-up timing
# of both programs has its own script: benchmarks/startup.sh.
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
trap pg_throwaway_down EXIT
pg_throwaway_up
# Each program with the machine's load beside its name (the figures of a shared machine are read
# with it); one that fails is named and the rest still run, the script then failing at the end.
failed=()
run() {
  local name=${1##*/}
  [[ $name == on-session-bus.sh ]] && name=${3##*/}
  echo "== $name: $(date -u +%H:%M:%S) load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
  "$@" || failed+=("$name")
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
if ((${#failed[@]})); then
  echo "bench.sh: failed: ${failed[*]}" >&2
  exit 1
fi
