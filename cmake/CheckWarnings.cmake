# Fails when a source of the tree compiles without the warnings made errors:
# cmake -DCOMMANDS=compile_commands.json -P CheckWarnings.cmake. Every compile command of the
# build folder (the programs', the tests' and, where built, the benchmarks') is read.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${COMMANDS}" commands REGEX "^  \"command\": ")
set(missing)
list(LENGTH commands count)
foreach(command IN LISTS commands)
  if(NOT command MATCHES " -Werror( |\")")
    string(REGEX REPLACE ".* -c ([^ \"]+).*" "\\1" source "${command}")
    list(APPEND missing "${source}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "compiled without -Werror (give the target QUIV_WARNINGS, as "
                      "quiv_add_library does):\n  ${missing}")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "no compile commands in ${COMMANDS}")
endif()
message(STATUS "${count} compile commands, each with -Werror")
