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
"$build"/benchmarks/dataserver_bench "$@"
"$build"/benchmarks/totals_bench "$@"
"$build"/benchmarks/stock_bench "$@"
"$build"/benchmarks/foodbox_bench "$@"
"$build"/benchmarks/list_bench "$@"
"$build"/benchmarks/list_window_bench "$@"
"$build"/benchmarks/order_line_bench "$@"
"$build"/benchmarks/user_query_bench "$@"
"$build"/benchmarks/recall_scan_bench "$@"
"$build"/benchmarks/weborders_bench "$@"
"$build"/benchmarks/recurring_bench "$@"
tests/engine/on-session-bus.sh "$build"/engine/quivengine "$build"/benchmarks/engine_bench "$@"
"$build"/benchmarks/maintenance_bench "$@"
"$build"/benchmarks/phyinv_bench "$@"
"$build"/benchmarks/order_stock_bench "$@"
"$build"/benchmarks/monthend_bench "$@"
"$build"/benchmarks/grant_bench "$@"
"$build"/benchmarks/mealconnect_bench "$@"
