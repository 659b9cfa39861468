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
  if(TARGET GTest::gtest)
    set(PARTITIONS_GTEST_LIBRARIES GTest::gtest)
  elseif(TARGET GTest::GTest)  # the name of CMake's own FindGTest before 3.20
    set(PARTITIONS_GTEST_LIBRARIES GTest::GTest)
  elseif(EXISTS ${PARTITIONS_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${PARTITIONS_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
    set_target_properties(gtest PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    target_compile_options(gtest PRIVATE -w)
    set(PARTITIONS_GTEST_LIBRARIES gtest)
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

# Every test is bounded in time, so that a case that loops (a slip in the search, say) fails at
# once rather than after CTest's 25 minutes. The longest case takes seconds in a Release build;
# the bound leaves room for sanitizers and emulators.
set(PARTITIONS_TEST_TIMEOUT 300)

# Every test program's main (testsupport/test_main.cc), with the filter it applies when none is
# given: one for the light cases, one for the heavy ones.
foreach(kind light heavy)
  add_library(test_main_${kind} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/testsupport/test_main.cc)
  target_link_libraries(test_main_${kind} PRIVATE partitions_common ${PARTITIONS_GTEST_LIBRARIES})
endforeach()
target_compile_definitions(test_main_light PRIVATE PARTITIONS_TEST_FILTER="-*Heavy.*")
target_compile_definitions(test_main_heavy PRIVATE PARTITIONS_TEST_FILTER="*Heavy.*")

# partitions_test(NAME SOURCES... [LIBS libs...] [DEFINITIONS definitions...] [DEPENDS targets...]
# [PROPERTIES name value...] [NO_DISCOVERY]): a GoogleTest program, each case a CTest test with the
# PROPERTIES given and PARTITIONS_TEST_TIMEOUT (unless they give a TIMEOUT of their own), passing
# only when GoogleTest's summary says it passed; a case that skips (GTEST_SKIP) shows as skipped, not passed. The cases are
# listed when CTest runs them, not when the program is built: a build runs no program of its
# target (a cross build's would need its emulator, Wine say, with the settings that only the test
# command gives). Where SOURCES define heavy suites, those are a second program, NAME_heavy, of
# the same objects, whose cases carry the label heavy: CMake's test discovery takes a program's
# whole listing, and before CMake 3.22 it cannot filter it. NO_DISCOVERY builds the program alone,
# for cases registered by name.
function(partitions_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_DISCOVERY" "" "LIBS;DEFINITIONS;DEPENDS;PROPERTIES")
  add_library(${name}_cases OBJECT ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name}_cases PUBLIC partitions_common ${ARG_LIBS}
                        ${PARTITIONS_GTEST_LIBRARIES})
  target_compile_definitions(${name}_cases PRIVATE ${ARG_DEFINITIONS})
  set(kinds light)
  foreach(source IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(STRINGS ${source} heavy_suites REGEX "^TEST(_F)?\\([A-Za-z0-9_]*Heavy,")
    if(heavy_suites AND PARTITIONS_HEAVY_TESTS AND NOT ARG_NO_DISCOVERY)
      set(kinds light heavy)
    endif()
  endforeach()
  set(properties TIMEOUT ${PARTITIONS_TEST_TIMEOUT} ${ARG_PROPERTIES})
  foreach(kind IN LISTS kinds)
    set(program ${name})
    if(kind STREQUAL "heavy")
      set(program ${name}_heavy)
      list(APPEND properties LABELS heavy)
    endif()
    add_executable(${program} $<TARGET_OBJECTS:test_main_${kind}>)
    # The libraries again: an object library's objects go only into what links it directly.
    target_link_libraries(${program} PRIVATE ${name}_cases ${ARG_LIBS})
    if(ARG_DEPENDS)
      add_dependencies(${program} ${ARG_DEPENDS})
    endif()
    if(NOT ARG_NO_DISCOVERY)
      gtest_discover_tests(${program} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES ${properties})
      # The discovery gives each case an expression that tells a skip from the output. CMake
      # 3.18's leaves its brackets unescaped, and then matches any output: every case would show
      # as skipped. The right one is set again once the cases are listed, with the one a pass
      # needs (3.18 would drop its backslashes too): GoogleTest's summary that the case passed,
      # so that a test program that dies without it (a Windows program's stack overflow under
      # Wine exits with 0) fails.
      set(skips ${CMAKE_CURRENT_BINARY_DIR}/${program}_skips.cmake)
      file(WRITE ${skips} "if(${program}_TESTS)\n  set_tests_properties(\${${program}_TESTS} "
           "PROPERTIES SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]\n"
           "    PASS_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 1 test]==])\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${skips})
    endif()
  endforeach()
endfunction()

# partitions_program_test(NAME [partitions_test arguments...]): a test of NAME.cc that runs the
# built program (PARTITIONS_PROGRAM), and may read the sources (PARTITIONS_SOURCE_DIR) and the
# sample input (PARTITIONS_SAMPLE_DIR).
function(partitions_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DEFINITIONS;DEPENDS")
  partitions_test(${name} ${name}.cc LIBS test_support ${ARG_UNPARSED_ARGUMENTS}
    DEPENDS partitions ${ARG_DEPENDS}
    DEFINITIONS
      PARTITIONS_PROGRAM="$<TARGET_FILE:partitions>"
      PARTITIONS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      PARTITIONS_SAMPLE_DIR="${PROJECT_SOURCE_DIR}/sample"
      ${ARG_DEFINITIONS})
endfunction()
