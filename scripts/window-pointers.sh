#!/usr/bin/env bash
# Keeps the windows of both programs owned, not reached through pointers of their own: under
# desk/, console/ and the client library they share (client/), no window pointer at namespace
# scope (QPointer<frmX> g_list;, frmX *g_x;, a smart pointer to a window), none among the
# program-wide values of a program's Globals (QMainWindow *mainWindow;) and no QPointer kept in
# a function's static. A window kept one of a kind belongs to its program's kept windows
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
. scripts/ratchet.sh
list=$(ratchet_list "$@")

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

# A window pointer among a program's program-wide values (a member of its Globals) is as
# program-wide as one at namespace scope.
member='^[[:space:]]+(QPointer[[:space:]]*<[^;()]*>|(std::unique_ptr|std::shared_ptr|QScopedPointer)[[:space:]]*<([A-Za-z_][A-Za-z0-9_]*::)*'"$window"'>|([A-Za-z_][A-Za-z0-9_]*::)*'"$window"'[[:space:]]*\*)[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(=[^;]*|\{[^;]*\})?;'
globals() { find "${folders[@]}" -type f -name 'Globals.h' -print0 | sort -z; }

# Every line that keeps one.
hits=$(
  {
    for p in "${patterns[@]}"; do
      sources | { xargs -0 -r grep -HnE "$p" || true; }
    done
    globals | { xargs -0 -r grep -HnE "$member" || true; }
  } | sort -u
)

ratchet window-pointers "$counts_file" "$list" "window pointers" \
  "To mend it: keep the window in the program's kept windows (client::KeptWindows: the desk's
services.keptWindows(), the console's WindowHost::keptWindows(); .keep<frmX>(name, make)), or
register an entry form with SingleWindow, which owns its one window for the run."
