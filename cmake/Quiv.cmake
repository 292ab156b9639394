# Keeps every folder's CMakeLists.txt a declaration.

set(QUIV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# quiv_add_library(name SOURCES ... [DEPENDS ...] [PRIVATE_DEPENDS ...])
function(quiv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUIV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
endfunction()

# quiv_add_executable(name SOURCES ... [DEPENDS ...])
function(quiv_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
endfunction()

# quiv_add_test(name [NO_MAIN] SOURCES ... [DEPENDS ...]): one GoogleTest executable, each case
# its own ctest entry so that ctest -j spreads them over the cores. NO_MAIN: the sources bring
# their own main() (form tests need a QApplication).
function(quiv_add_test name)
  cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUIV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} quiv_test_fixtures GTest::gtest GTest::gmock)
  if(NOT ARG_NO_MAIN)
    target_link_libraries(${name} PRIVATE quiv_test_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
