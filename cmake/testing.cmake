# Whether the tests are built, GoogleTest for them, and partitions_test(), which turns one test
# source into one CTest entry per case. The program itself needs no test framework:
# -DBUILD_TESTING=ON asks for the tests and fails without GoogleTest, OFF leaves them out, and
# when neither is given the tests are built where GoogleTest is found and otherwise left out, with
# one line that says so. A BUILD_TESTING not given stays out of the cache, so that a configure
# after GoogleTest is installed builds the tests.
if(DEFINED CACHE{BUILD_TESTING})
  set(testing_asked "${BUILD_TESTING}")
else()
  set(testing_asked "")
  set(BUILD_TESTING ON)
endif()

# GoogleTest as installed for the target first (Debian: libgtest-dev, or libgtest-dev:arm64 for a
# distribution's cross build), then built from its sources (Debian: googletest), as the cross
# builds of the presets do, whose toolchains find none installed. Its own build asks for
# warnings, and some cross compilers find one in gtest.cc: not ours to fail on, nor to show, so
# that the build's output speaks only of this project.
set(PARTITIONS_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built when no GoogleTest is installed for the target")
set(PARTITIONS_GTEST_LIBRARIES "")
if(BUILD_TESTING)
  find_package(GTest QUIET)
  if(TARGET GTest::gtest_main)
    set(PARTITIONS_GTEST_LIBRARIES GTest::gtest GTest::gtest_main)
  elseif(TARGET GTest::Main)  # the names of CMake's own FindGTest before 3.20
    set(PARTITIONS_GTEST_LIBRARIES GTest::GTest GTest::Main)
  elseif(EXISTS ${PARTITIONS_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${PARTITIONS_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    foreach(target gtest gtest_main)
      set_target_properties(${target} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
      target_compile_options(${target} PRIVATE -w)
    endforeach()
    set(PARTITIONS_GTEST_LIBRARIES gtest gtest_main)
  else()
    string(CONCAT missing "GoogleTest is not installed (Debian, Ubuntu: libgtest-dev; Fedora: "
           "gtest-devel; Alpine: gtest-dev; Arch: gtest; Homebrew: googletest; FreeBSD: googletest)")
    if(testing_asked)
      message(FATAL_ERROR "partitions: the tests were asked for (BUILD_TESTING), but ${missing}; "
                          "-DBUILD_TESTING=OFF builds the program alone")
    endif()
    message(STATUS "partitions: the tests are off: ${missing}")
    set(BUILD_TESTING OFF)
  endif()
endif()
include(CTest)
if(NOT BUILD_TESTING)
  return()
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
  target_link_libraries(${name} PRIVATE partitions_common ${ARG_LIBS}
                        ${PARTITIONS_GTEST_LIBRARIES})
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
