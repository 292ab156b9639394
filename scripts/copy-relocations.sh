#!/usr/bin/env bash
# Checks that a program carries no copy of a shared library's variable (a copy relocation): the
# libraries it loads at their first use bind to their own dependencies first, and would read the
# library's own variable where the rest of the program reads the copy.
#
# usage: scripts/copy-relocations.sh PROGRAM...
# Exits 1 when a program has one, and names the variables.
set -euo pipefail
found=0
for program in "$@"; do
  copies=$(readelf -rW "$program" | awk '$3 ~ /_COPY$/ {print $5}')
  if [[ -n $copies ]]; then
    echo "quiv: $(basename "$program") copies $(tr '\n' ' ' <<<"$copies")from a library;" \
      "reach it through a function instead" >&2
    found=1
  fi
done
exit "$found"
