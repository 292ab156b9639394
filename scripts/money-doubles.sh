#!/usr/bin/env bash
# Keeps money exact on the order line: under desk/orders/line (the line, its pricing, its misc
# charges), a price, fee, cost, amount, total or charge is a Money (platform/money/Money.h), not
# a double. A line that declares a double of such a name (a variable, a member, a parameter, a
# function's result) is counted.
#
# What the tree still had when the check came is listed in scripts/money-doubles.counts, per
# file; a count may only go down (lower its line, or drop it at 0, with the change that mends
# it). Exits 1 when a file has more than its line allows (a file with no line allows none), and
# says where.
#
# usage: scripts/money-doubles.sh [--list]
#   --list   print every file's count now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

counts_file=scripts/money-doubles.counts
folders=(desk/orders/line)
. scripts/ratchet.sh
list=$(ratchet_list "$@")

# "double" then, before the statement or the parameter ends, a name that holds one of the words
# ("dblOldPCost", "fee", "SumPrice", "miscCost("), comments aside.
words='price|fee|cost|amount|total|charge'
pattern="\\bdouble\\b[^;{}]*[[:space:],&*(]([A-Za-z_][A-Za-z_0-9]*)?($words)[A-Za-z_0-9]*[[:space:]]*[=,;)({]"

sources() { find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z; }

hits=$(
  sources | { xargs -0 -r grep -HniE "$pattern" || true; } |
    { grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' || true; }
)
ratchet money-doubles "$counts_file" "$list" "lines with a double of money" \
  "To mend it: hold the amount as a quiv::Money (platform/money/Money.h), read the box once with
Money::parse and compute with its exact arithmetic and rounding."
