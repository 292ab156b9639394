#!/usr/bin/env bash
# Keeps the program-wide state read in one place per program: under desk/, console/ and the
# client library they share (client/), the globals (g()) and the one-of-a-kind objects
# (X::instance()) are reached only by the composition roots, desk/main.cpp and console/main.cpp
# (with desk/windows/ProgramServices and console/core/ProgramServices). Every other file is
# handed what it needs by whoever makes it.
#
# What the tree still has is listed in scripts/program-state.counts, per file; a count may only
# go down (lower its line, or drop it at 0, with the change that mends it). Exits 1 when a file
# has more lines naming them than its line allows (a file with no line allows none), and says
# where.
#
# usage: scripts/program-state.sh [--list]
#   --list   print every file's count now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

. scripts/composition-roots.sh

# A call of the globals' accessor g() or of a one-of-a-kind object's instance().
pattern='(^|[^[:alnum:]_.>])g\(\)|::instance\(\)'

# Every line that names one, outside the roots.
roots_ratchet program-state "$pattern" "lines reaching program-wide state" \
  "To mend it: take what the file needs (a common::ClientContext &, the services made from it, or
the object itself) from whoever makes the window or runs the command, as the registrations are
given one by desk/main.cpp." "$@"
