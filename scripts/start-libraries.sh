#!/usr/bin/env bash
# Checks that a program does not load the given system libraries when it starts, neither itself
# nor through another library: they are for work a session may never do (mail, letters,
# spreadsheets), and the program loads them when it first needs them.
#
# usage: scripts/start-libraries.sh PROGRAM LIBRARY...   (LIBRARY as its file begins: libzip)
# Exits 1 when the program's start would load one of them, and says which.
set -euo pipefail
program=$1
shift
loaded=$(ldd "$program")
found=0
for library in "$@"; do
  if grep -Eq "^[[:space:]]*${library//./\\.}\.so" <<<"$loaded"; then
    echo "quiv: $(basename "$program") loads $library at its start; load it at its first use" >&2
    found=1
  fi
done
exit "$found"
