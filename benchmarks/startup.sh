#!/usr/bin/env bash
# Cold start of both programs, the desk program and the administration program, to their sign-in
# windows, against the least Qt program that shows one dialog, timed the same way in the same
# run: each is started under this run's own Xvfb display and the time runs until its window is
# mapped. The three alternate round by round; each program's ratio is the median of the rounds'
# own ratios to the dialog of the same round. The goal: at most 1.3 for each.
#
#   benchmarks/startup.sh [BUILD_DIR] [ROUNDS]     (BUILD_DIR configured with benchmarks on)
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
build=${1:-build-bench}
rounds=${2:-15}
# shellcheck source=scripts/pgcluster.sh
source scripts/pgcluster.sh

if [[ ! -f $build/build.ninja ]]; then
  cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIV_BUILD_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" --target quivconsole quivdesk minimal_dialog >/dev/null

work=$(mktemp -d -t quiv-startup.XXXXXX)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  pg_throwaway_down
  rm -rf "$work"
}
trap cleanup EXIT
pg_throwaway_up

# A copy of the program with its files, so that its connection file is this run's own; a site
# made by its first run; settings, state and the single-instance lock in this run's folders.
app=$work/program
mkdir -p "$app"
cp -r "$build/console/quivconsole" "$build/console/querytool" "$build"/console/FADonor*.txt "$app/"
cp "$build/desk/quivdesk" "$app/"
cp "$build/benchmarks/minimal_dialog" "$app/"
printf '%s\n' "Data Source=$PGHOST;port=$PGPORT;User ID=$PGUSER;dbname=$PGDATABASE;Initial Catalog=quivsystem" \
  >"$app/quivconsole.ini"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$app/quivconsole" --first-run </dev/null >/dev/null

# A display of this run's own: Xvfb picks a free number and tells it.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")

# time_to_window TITLE PROGRAM: milliseconds from the start of PROGRAM until a window named
# TITLE is mapped.
time_to_window() {
  local title=$1 program=$2 start now pid
  start=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "quiv: $program ended before its window showed" >&2
      return 1
    fi
    sleep 0.002
  done
  now=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(((now - start) / 1000000))
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# One untimed start of each, so that all begin with the same warm file cache.
time_to_window Minimal "$app/minimal_dialog" >/dev/null
time_to_window Login "$app/quivconsole" >/dev/null
time_to_window "Orvindale Login" "$app/quivdesk" >/dev/null

minimal=() console=() desk=() console_x=() desk_x=()
for _ in $(seq "$rounds"); do
  m=$(time_to_window Minimal "$app/minimal_dialog")
  c=$(time_to_window Login "$app/quivconsole")
  d=$(time_to_window "Orvindale Login" "$app/quivdesk")
  minimal+=("$m") console+=("$c") desk+=("$d")
  console_x+=("$(awk -v a="$c" -v b="$m" 'BEGIN {printf "%.4f", a / b}')")
  desk_x+=("$(awk -v a="$d" -v b="$m" 'BEGIN {printf "%.4f", a / b}')")
done
median_of() { printf '%s\n' "$@" | median; }
echo "minimal Qt dialog:        ${minimal[*]} ms (median $(median_of "${minimal[@]}"))"
echo "quivconsole to sign-in:   ${console[*]} ms (median $(median_of "${console[@]}"))"
echo "quivdesk to sign-in:      ${desk[*]} ms (median $(median_of "${desk[@]}"))"
printf 'quivconsole ratio: %.2f (goal: at most 1.3)\n' "$(median_of "${console_x[@]}")"
printf 'quivdesk ratio:    %.2f (goal: at most 1.3)\n' "$(median_of "${desk_x[@]}")"
# Other work on the machine stretches every start alike but not evenly: the figures with their
# load.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
