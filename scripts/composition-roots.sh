# The folders of the client programs and the composition roots among their files, sourced by the
# checks that keep program-wide values and state in the roots (program-values.sh,
# program-state.sh): desk/main.cpp and console/main.cpp, with desk/windows/ProgramServices and
# console/core/ProgramServices, which test programs link too.
folders=(desk console client)
roots=(desk/main.cpp desk/windows/ProgramServices.cpp desk/windows/ProgramServices.h console/main.cpp
       console/core/ProgramServices.cpp console/core/ProgramServices.h)
. scripts/ratchet.sh
