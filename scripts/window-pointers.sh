#!/usr/bin/env bash
# Keeps the windows of both programs owned, not reached through pointers of their own: under
# desk/, console/ and the client library they share (client/), no window pointer at namespace
# scope (QPointer<frmX> g_list;, frmX *g_x;, a smart pointer to a window) and no QPointer kept
# in a function's static. A window kept one of a kind belongs to its program's kept windows
# (client/KeptWindows.h) or, for an entry form of the desk, to its SingleWindow registration.
#
# What the tree still had when the check came is listed in scripts/window-pointers.counts, per
# file; a count may only go down (lower its line, or drop it at 0, with the change that mends
# it). Exits 1 when a file has more than its line allows (a file with no line allows none), and
# says where.
#
# usage: scripts/window-pointers.sh [--list]
#   --list   print every file's count now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

counts_file=scripts/window-pointers.counts
folders=(desk console client)
list=0
while (($#)); do
  case $1 in
    --list) list=1; shift ;;
    *) echo "usage: scripts/window-pointers.sh [--list]" >&2; exit 2 ;;
  esac
done

# A window class: a form (frm...), or one of Qt's window widgets.
window='(frm[A-Za-z0-9_]*|QWidget|QMainWindow|QMdiSubWindow|QDialog)'
# Namespace scope is column 0 in this tree (namespaces are not indented); a function's static
# is indented.
patterns=(
  '^(static[[:space:]]+|inline[[:space:]]+)?(const[[:space:]]+)?QPointer[[:space:]]*<[^;()]*>[[:space:]]*&?[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^;]*|\{[^;]*\})?;'
  '^(static[[:space:]]+|inline[[:space:]]+)?([A-Za-z_][A-Za-z0-9_]*::)*'"$window"'[[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^;]*)?;'
  '^(static[[:space:]]+|inline[[:space:]]+)?(std::unique_ptr|std::shared_ptr|QScopedPointer)[[:space:]]*<([A-Za-z_][A-Za-z0-9_]*::)*'"$window"'>[[:space:]]*[A-Za-z_][A-Za-z0-9_]*'
  '^[[:space:]]+static[[:space:]]+(const[[:space:]]+)?QPointer[[:space:]]*<'
)

sources() { find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z; }

# "count file" for every file with a count above 0, and the lines themselves.
hits=$(
  for p in "${patterns[@]}"; do
    sources | { xargs -0 -r grep -HnE "$p" || true; }
  done | sort -u
)
current=$(
  [[ -n $hits ]] && awk -F: '{ n[$1]++ } END { for (f in n) print n[f], f }' <<<"$hits" | sort -k2,2
  true
)

if ((list)); then
  [[ -n $current ]] && echo "$current"
  exit 0
fi

allowed=$(grep -vE '^[[:space:]]*(#|$)' "$counts_file" 2>/dev/null || true)

status=0
over=$(
  awk 'NR == FNR { if (NF == 2) allowed[$2] = $1; next }
       NF == 2 { a = ($2 in allowed) ? allowed[$2] : 0; if ($1 > a) print $2, $1, a }' \
    <(echo "$allowed") <(echo "$current")
)
if [[ -n $over ]]; then
  echo "window-pointers: more than $counts_file allows:"
  while read -r file n a; do
    echo "  $file: $n window pointers, $a allowed"
    grep "^$file:" <<<"$hits" | sed 's/^/    /'
  done <<<"$over"
  cat <<'HOW'
To mend it: keep the window in the program's kept windows (client::KeptWindows: the desk's
services.keptWindows(), the console's WindowHost::keptWindows(); .keep<frmX>(name, make)), or
register an entry form with SingleWindow, which owns its one window for the run.
HOW
  status=1
fi
below=$(
  awk 'NR == FNR { if (NF == 2) now[$2] = $1; next }
       NF == 2 { n = ($2 in now) ? now[$2] : 0; if (n < $1) print $2, n, $1 }' \
    <(echo "$current") <(echo "$allowed")
)
if [[ -n $below ]]; then
  echo "window-pointers: lower than the list; lower its line in $counts_file:"
  while read -r file n a; do
    echo "  $file: $n window pointers, $a allowed"
  done <<<"$below"
fi
total=$(awk '{ t += $1 } END { print t + 0 }' <<<"$current")
echo "window-pointers: $total window pointers in all"
exit "$status"
