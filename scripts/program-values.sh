#!/usr/bin/env bash
# Keeps the program-wide values read in one place per program: under desk/, console/ and the
# client library they share (client/), the running client's services are built from its
# program-wide values (fromGlobals(), searchServicesFromGlobals(), ...) only by the composition
# roots, desk/main.cpp and console/main.cpp (with desk/windows/ProgramServices and
# console/core/ProgramServices, which test programs link too). Every other file is handed a
# common::ClientContext (desk/common/ClientContext.h), a console::ClientContext
# (console/core/ClientContext.h) or what is made from it.
#
# What the tree still had when the check came is listed in scripts/program-values.counts, per
# file; a count may only go down (lower its line, or drop it at 0, with the change that mends
# it). Exits 1 when a file has more than its line allows (a file with no line allows none), and
# says where.
#
# usage: scripts/program-values.sh [--list]
#   --list   print every file's count now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

. scripts/composition-roots.sh

# A call, a declaration or an address of fromGlobals() or of a helper built on it
# (xServicesFromGlobals): a registration handed &xServicesFromGlobals reads them as well.
pattern='[fF]romGlobals\b'

# Every line that names one, outside the roots.
roots_ratchet program-values "$pattern" "lines outside the composition roots" \
  "To mend it: take a common::ClientContext & (or the services made from it) from whoever makes
the window or runs the command, as the registrations are given one by desk/main.cpp, and ask it
with context.services() where the values of the moment are needed." "$@"
