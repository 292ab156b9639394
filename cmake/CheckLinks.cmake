# Fails when a library links one it must not: cmake -DTARGET=name -DLINKS=a,b,...
# -DFORBIDDEN=x,y -P CheckLinks.cmake, where LINKS is everything the target links, directly or
# through the libraries it links (tests/CMakeLists.txt reads it from the targets' properties).
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" links "${LINKS}")
string(REPLACE "," ";" forbidden "${FORBIDDEN}")
set(found)
foreach(lib IN LISTS forbidden)
  if(lib IN_LIST links)
    list(APPEND found ${lib})
  endif()
endforeach()
if(found)
  list(JOIN found ", " found)
  message(FATAL_ERROR "${TARGET} links ${found}; what it needs of them belongs in a library "
                      "below it, or in a table made at build time")
endif()
list(LENGTH links count)
message(STATUS "${TARGET} links ${count} libraries, none of ${FORBIDDEN}")
