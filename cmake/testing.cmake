# GoogleTest, and partitions_test(), which turns one test source into one CTest entry per case.
# GoogleTest as installed for the target first (Debian: libgtest-dev, or libgtest-dev:arm64 for a
# distribution's cross build), then built from its sources (Debian: googletest), as the cross
# builds of the presets do, whose toolchains find none installed. Its own build asks for
# warnings, and some cross compilers find one in gtest.cc: not ours to fail on, nor to show, so
# that the build's output speaks only of this project.
set(PARTITIONS_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built when no GoogleTest is installed for the target")
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  if(NOT EXISTS ${PARTITIONS_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "partitions: the tests need GoogleTest, installed for the target (Debian: "
                        "libgtest-dev) or as sources in PARTITIONS_GTEST_SOURCE (Debian: "
                        "googletest); -DBUILD_TESTING=OFF builds without the tests")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${PARTITIONS_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest
  foreach(target gtest gtest_main)
    set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
endif()
include(GoogleTest)

# Tests that need over 100 MB of memory or disk are the cases of suites whose names end in
# "Heavy"; they carry the label heavy, and a build machine with little room can leave them out of
# the test list.
option(PARTITIONS_HEAVY_TESTS "List the tests that need over 100 MB of memory or disk (label heavy)"
       ON)

# partitions_test(NAME SOURCES... LIBS libs... [PROPERTIES name value...] [NO_DISCOVERY]): one
# GoogleTest binary, each case a CTest test with the PROPERTIES given, heavy ones with the label
# heavy. The cases are listed when CTest runs them, not when the binary is built: a build runs no
# program of its target (a cross build's would need its emulator, Wine say, with the settings
# that only the test command gives). NO_DISCOVERY builds the binary alone, for cases registered
# by name.
function(partitions_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_DISCOVERY" "" "LIBS;PROPERTIES")
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE partitions_common ${ARG_LIBS} GTest::gtest
                        GTest::gtest_main)
  if(ARG_NO_DISCOVERY)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_FILTER "-*Heavy.*" PROPERTIES ${ARG_PROPERTIES})
  if(PARTITIONS_HEAVY_TESTS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_FILTER "*Heavy.*" PROPERTIES LABELS heavy ${ARG_PROPERTIES})
  endif()
endfunction()

# partitions_program_test(NAME [partitions_test arguments...]): a test of NAME.cc that runs the
# built program (PARTITIONS_PROGRAM), and may read the sources (PARTITIONS_SOURCE_DIR) and the
# sample input (PARTITIONS_SAMPLE_DIR).
function(partitions_program_test name)
  partitions_test(${name} ${name}.cc LIBS test_support ${ARGN})
  target_compile_definitions(${name} PRIVATE
    PARTITIONS_PROGRAM="$<TARGET_FILE:partitions>"
    PARTITIONS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PARTITIONS_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample")
  add_dependencies(${name} partitions)
endfunction()
