# The folders of the client programs and the composition roots among their files, sourced by the
# checks that keep program-wide values and state in the roots (program-values.sh,
# program-state.sh): desk/main.cpp and console/main.cpp, with desk/windows/ProgramServices and
# console/core/ProgramServices, which test programs link too.
folders=(desk console client)
roots=(desk/main.cpp desk/windows/ProgramServices.cpp desk/windows/ProgramServices.h console/main.cpp
       console/core/ProgramServices.cpp console/core/ProgramServices.h)
. scripts/ratchet.sh

# The check of one PATTERN in every file outside the roots: each file's count may only go down
# from what scripts/NAME.counts allows (see ratchet); WHAT is counted, HOW to mend a file over
# its count; the check's own arguments ("--list" or none) last.
#
# usage: roots_ratchet NAME PATTERN WHAT HOW "$@"
roots_ratchet() {
  local name=$1 pattern=$2 what=$3 how=$4 list hits
  shift 4
  list=$(ratchet_list "$@")
  hits=$(ratchet_hits "$pattern")
  ratchet "$name" "scripts/$name.counts" "$list" "$what" "$how"
}
