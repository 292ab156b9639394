#!/usr/bin/env bash
# quivengine --register as a user runs it: it writes the session's activation file and user
# unit for a program of the user's own; for a program that the system's activation file names
# already (the installed package's) it writes nothing and removes what an earlier --register
# wrote for that program, so that no file of the user's names it once the package is gone.
# usage: register.sh QUIVENGINE
set -euo pipefail
engine=$(readlink -f "$1")
dir=$(mktemp -d -t quiv-register.XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_DATA_DIRS=$dir/system
service=$XDG_DATA_HOME/dbus-1/services/org.quiv.Engine.service
unit=$XDG_CONFIG_HOME/systemd/user/quivengine.service
register() { out=$("$engine" --register) || fail "--register: $out"; }

# A program of the user's own: both files, naming it.
register
grep -qx "Exec=$engine" "$service" || fail "activation file: $(cat "$service")"
grep -qx "ExecStart=$engine" "$unit" || fail "user unit: $(cat "$unit")"

# The system names the program: the user's files for it go, and none is written again.
mkdir -p "$dir/system/dbus-1/services"
printf '[D-BUS Service]\nName=org.quiv.Engine\nExec=%s\n' "$engine" \
  >"$dir/system/dbus-1/services/org.quiv.Engine.service"
register
[[ ! -e $service && ! -e $unit ]] || fail "the user's files stayed beside the system's"
grep -qF "removed $service" <<<"$out" || fail "no word of the removed file: $out"
register
[[ ! -e $service && ! -e $unit ]] || fail "a second --register wrote files"
grep -qF "names this program" <<<"$out" || fail "no word of the system's file: $out"

# Files of the user's for another program are the user's own: they stay.
mkdir -p "$(dirname "$service")" "$(dirname "$unit")"
printf '[D-BUS Service]\nName=org.quiv.Engine\nExec=/opt/own/quivengine\n' >"$service"
printf '[Service]\nExecStart=/opt/own/quivengine\n' >"$unit"
register
grep -qx "Exec=/opt/own/quivengine" "$service" || fail "another program's file was changed"
grep -qx "ExecStart=/opt/own/quivengine" "$unit" || fail "another program's unit was changed"
echo "register test passed"
