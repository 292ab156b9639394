#!/usr/bin/env bash
# Builds the benchmarks and runs them against a throwaway cluster: scripts/bench.sh [ARGS...]
# (ARGS go to every benchmark program, e.g. --benchmark_filter=...). The start-up timing of the
# administration program has its own script: benchmarks/startup.sh.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
# shellcheck source=scripts/pgcluster.sh
source scripts/pgcluster.sh
cmake -G Ninja -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUIV_BUILD_BENCHMARKS=ON \
  -DQUIV_BUILD_TESTS=ON >/dev/null
cmake --build build-bench --target dataserver_bench totals_bench stock_bench foodbox_bench list_bench \
  list_window_bench order_line_bench user_query_bench recall_scan_bench engine_bench quivengine \
  maintenance_bench weborders_bench phyinv_bench recurring_bench order_stock_bench monthend_bench
trap pg_throwaway_down EXIT
pg_throwaway_up
build-bench/benchmarks/dataserver_bench "$@"
build-bench/benchmarks/totals_bench "$@"
build-bench/benchmarks/stock_bench "$@"
build-bench/benchmarks/foodbox_bench "$@"
build-bench/benchmarks/list_bench "$@"
build-bench/benchmarks/list_window_bench "$@"
build-bench/benchmarks/order_line_bench "$@"
build-bench/benchmarks/user_query_bench "$@"
build-bench/benchmarks/recall_scan_bench "$@"
build-bench/benchmarks/weborders_bench "$@"
build-bench/benchmarks/recurring_bench "$@"
tests/engine/on-session-bus.sh build-bench/engine/quivengine build-bench/benchmarks/engine_bench "$@"
build-bench/benchmarks/maintenance_bench "$@"
build-bench/benchmarks/phyinv_bench "$@"
build-bench/benchmarks/order_stock_bench "$@"
build-bench/benchmarks/monthend_bench "$@"
