#!/usr/bin/env bash
# Cold start of both programs, the desk program and the administration program, to their sign-in
# windows, against the least Qt program that shows one dialog, timed the same way in the same
# run: each is started under this run's own Xvfb display and the time runs until its window is
# mapped. The three alternate round by round; each program's ratio is the median of the rounds'
# own ratios to the dialog of the same round, shown with the least and the most of them. The
# goal: at most 1.3 for each.
#
#   benchmarks/startup.sh [BUILD_DIR] [ROUNDS] [BASELINE_BUILD_DIR]
#
# BUILD_DIR is configured with benchmarks on. With BASELINE_BUILD_DIR, an earlier build (its
# programs built, of the same version) runs in the same rounds too, after each program of
# BUILD_DIR, and gets its ratios beside them: a change measured against what it changes.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
build=${1:-build-bench}
rounds=${2:-15}
baseline=${3:-}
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
if [[ -n $baseline ]]; then
  mkdir -p "$app/baseline"
  cp -r "$baseline/console/quivconsole" "$baseline/console/querytool" "$baseline"/console/FADonor*.txt \
    "$baseline/desk/quivdesk" "$app/baseline/"
fi
printf '%s\n' "Data Source=$PGHOST;port=$PGPORT;User ID=$PGUSER;dbname=$PGDATABASE;Initial Catalog=quivsystem" \
  >"$app/quivconsole.ini"
[[ -z $baseline ]] || cp "$app/quivconsole.ini" "$app/baseline/"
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
# TITLE is mapped. A start that the display turned away (a loaded machine's Xvfb, now and then)
# is made again, up to three times; any other end before the window is a failure, shown with
# what the program said.
time_to_window() {
  local title=$1 program=$2 start now pid
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$program" >/dev/null 2>"$work/stderr" &
    pid=$!
    until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null || true
        grep -q 'could not connect to display' "$work/stderr" && continue 2
        echo "quiv: $program ended before its window showed" >&2
        tail -n 5 "$work/stderr" >&2
        return 1
      fi
      sleep 0.002
    done
    now=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((now - start) / 1000000))
    return 0
  done
  echo "quiv: the display refused $program three times" >&2
  return 1
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# One untimed start of each, so that all begin with the same warm file cache.
time_to_window Minimal "$app/minimal_dialog" >/dev/null
time_to_window Login "$app/quivconsole" >/dev/null
time_to_window "Orvindale Login" "$app/quivdesk" >/dev/null
if [[ -n $baseline ]]; then
  time_to_window Login "$app/baseline/quivconsole" >/dev/null
  time_to_window "Orvindale Login" "$app/baseline/quivdesk" >/dev/null
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.4f", a / b}'; }
minimal=() console=() desk=() console_x=() desk_x=()
old_console=() old_desk=() old_console_x=() old_desk_x=()
for _ in $(seq "$rounds"); do
  m=$(time_to_window Minimal "$app/minimal_dialog")
  c=$(time_to_window Login "$app/quivconsole")
  [[ -z $baseline ]] || oc=$(time_to_window Login "$app/baseline/quivconsole")
  d=$(time_to_window "Orvindale Login" "$app/quivdesk")
  [[ -z $baseline ]] || od=$(time_to_window "Orvindale Login" "$app/baseline/quivdesk")
  minimal+=("$m") console+=("$c") desk+=("$d")
  console_x+=("$(ratio "$c" "$m")") desk_x+=("$(ratio "$d" "$m")")
  if [[ -n $baseline ]]; then
    old_console+=("$oc") old_desk+=("$od")
    old_console_x+=("$(ratio "$oc" "$m")") old_desk_x+=("$(ratio "$od" "$m")")
  fi
done
median_of() { printf '%s\n' "$@" | median; }
# spread_of RATIO...: the rounds' least and most ratio.
spread_of() {
  printf '%s\n' "$@" | sort -n | awk 'NR == 1 {a = $1} {b = $1} END {printf "least %.2f, most %.2f", a, b}'
}
echo "minimal Qt dialog:        ${minimal[*]} ms (median $(median_of "${minimal[@]}"))"
echo "quivconsole to sign-in:   ${console[*]} ms (median $(median_of "${console[@]}"))"
echo "quivdesk to sign-in:      ${desk[*]} ms (median $(median_of "${desk[@]}"))"
if [[ -n $baseline ]]; then
  echo "baseline quivconsole:     ${old_console[*]} ms (median $(median_of "${old_console[@]}"))"
  echo "baseline quivdesk:        ${old_desk[*]} ms (median $(median_of "${old_desk[@]}"))"
  printf 'baseline quivconsole ratio: %.2f\n' "$(median_of "${old_console_x[@]}")"
  printf 'baseline quivdesk ratio:    %.2f\n' "$(median_of "${old_desk_x[@]}")"
fi
printf 'quivconsole ratio: %.2f (%s; goal: at most 1.3)\n' "$(median_of "${console_x[@]}")" \
  "$(spread_of "${console_x[@]}")"
printf 'quivdesk ratio:    %.2f (%s; goal: at most 1.3)\n' "$(median_of "${desk_x[@]}")" \
  "$(spread_of "${desk_x[@]}")"
# Other work on the machine stretches every start alike but not evenly: the figures with their
# load.
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
