# Keeps every folder's CMakeLists.txt a declaration.

set(QUIV_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-unused-parameter)
# Warnings are errors in every build: ./quiv's, scripts/bench.sh's and CI's. A build folder of
# one's own may turn it off (-DQUIV_WERROR=OFF) to see all of a new compiler's warnings at once.
option(QUIV_WERROR "Treat compiler warnings as errors" ON)
if(QUIV_WERROR)
  list(APPEND QUIV_WARNINGS -Werror)
endif()

# quiv_target_defaults(name scope): a target of ours includes from the top of the tree (`scope`
# PUBLIC: so does whatever links it) and compiles with the house warnings.
function(quiv_target_defaults name scope)
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUIV_WARNINGS})
endfunction()

# quiv_add_library(name SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
function(quiv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  quiv_target_defaults(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# quiv_add_executable(name SOURCES ... [DEPENDS ...])
function(quiv_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quiv_target_defaults(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
endfunction()

# quiv_add_test(name [NO_MAIN|GUI] [SERIAL] SOURCES ... [DEPENDS ...]): one GoogleTest
# executable, each case its own ctest entry so that ctest -j spreads them over the cores. NO_MAIN:
# the sources bring their own main(); GUI: a main() with a QApplication, for tests that drive
# windows; SERIAL: its cases run while no other test does.
function(quiv_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN;GUI;SERIAL" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quiv_target_defaults(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} quiv_test_fixtures GTest::gtest GTest::gmock)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE quiv_test_gui_main)
  elseif(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE quiv_test_main)
  endif()
  # Every test copies the template databases that the quiv_templates test builds first.
  # SERIAL: tests that measure the server, which other tests' work at the same time would blur.
  set(serial)
  if(ARG_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  FIXTURES_REQUIRED quiv_templates ${serial})
endfunction()

# quiv_add_test_library(name SOURCES ... [DEPENDS ...]): fixtures that several test programs
# share, compiled once; quiv_add_test links quiv_test_fixtures to every test already.
function(quiv_add_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  quiv_target_defaults(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} quiv_test_fixtures GTest::gtest)
endfunction()

# quiv_add_subfolders(): adds every immediate subfolder that has a CMakeLists.txt. Targets link
# by name, so the order does not matter.
function(quiv_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# quiv_add_desk_library(name SOURCES ... [DEPENDS ...]): a library of the staff client. quivdesk
# links every one of them; its main() calls their registration functions.
function(quiv_add_desk_library name)
  quiv_add_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUIV_DESK_LIBRARIES ${name})
endfunction()

# quiv_toolkit_first(target): the toolkit's own libraries are the first a program names, so that
# the loader, which looks every symbol of the program and of the toolkit's libraries up through
# the libraries in the order the program names them, finds the toolkit's before it tries the few
# libraries of printing, the serial port or XML.
# They go in ahead of the program's own objects, where --as-needed would drop them, hence named
# as needed outright: the program needs all three.
function(quiv_toolkit_first target)
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
                      $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Core>
                      "LINKER:--pop-state")
endfunction()

# quiv_client_library_on_demand(target): the program loads libpq with its first session, not at
# its start (dataserver/ClientLibraryOnDemand.cpp defines the libpq functions it calls), and the
# linker keeps only the libraries the program calls into, so libpq is not among them.
function(quiv_client_library_on_demand target)
  target_link_libraries(${target} PRIVATE quiv_client_library_on_demand)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()

# quiv_crypto_library_on_demand(target): the same for libsodium, loaded with the first password
# hashed or checked or secret sealed or opened (platform/loading/CryptoLibraryOnDemand.cpp).
function(quiv_crypto_library_on_demand target)
  target_link_libraries(${target} PRIVATE quiv_crypto_library_on_demand)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()
