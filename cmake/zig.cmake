# Cross-building with the clang, libc++ and C libraries that Zig's toolchain carries (Zig 0.11:
# musl 1.2.4, the macOS 11 to 13 headers and a Mach-O linker), as CI builds for musl and macOS:
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=cmake/zig.cmake -DPARTITIONS_ZIG=/path/to/zig
#         -DPARTITIONS_ZIG_TARGET=x86_64-linux-musl        (or aarch64-macos, x86_64-macos)
# CMake takes one program per compiler, so `zig cc` and `zig c++` for the target are wrapped in
# scripts of their own, made beside Zig; so is Zig's cache (never in the home folder). A musl
# build's programs are linked statically and run here; a macOS build's can only be built.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARTITIONS_ZIG PARTITIONS_ZIG_TARGET)
if(NOT PARTITIONS_ZIG OR NOT PARTITIONS_ZIG_TARGET)
  message(FATAL_ERROR "cmake/zig.cmake needs PARTITIONS_ZIG (Zig's program) and "
                      "PARTITIONS_ZIG_TARGET (x86_64-linux-musl, aarch64-macos, x86_64-macos)")
endif()

string(REPLACE "-" ";" target_parts "${PARTITIONS_ZIG_TARGET}")
list(GET target_parts 0 zig_arch)
list(GET target_parts 1 zig_os)
if(zig_os STREQUAL "macos")
  set(CMAKE_SYSTEM_NAME Darwin)
  string(REPLACE "aarch64" "arm64" zig_arch "${zig_arch}")
elseif(zig_os STREQUAL "linux")
  set(CMAKE_SYSTEM_NAME Linux)
else()
  message(FATAL_ERROR "cmake/zig.cmake: no system for the target ${PARTITIONS_ZIG_TARGET}")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${zig_arch})

get_filename_component(zig_dir "${PARTITIONS_ZIG}" DIRECTORY)
set(wrappers ${zig_dir}/wrappers/${PARTITIONS_ZIG_TARGET})
# Writes the program `name`, a shell script of `text`, into the wrappers' folder.
function(zig_script name text)
  file(WRITE ${wrappers}/new/${name} "#!/bin/sh\n${text}")
  file(COPY ${wrappers}/new/${name} DESTINATION ${wrappers}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endfunction()
# Writes the program `name`, which runs Zig with `words` and the arguments it is given, but for
# -Wl,-v: CMake asks a macOS linker for its version so, to learn the compiler's ABI, and Zig's
# linker refuses the option.
function(zig_wrapper name words)
  zig_script(${name} "for arg do shift; [ \"$arg\" = -Wl,-v ] || set -- \"$@\" \"$arg\"; done
ZIG_GLOBAL_CACHE_DIR='${zig_dir}/cache' ZIG_LOCAL_CACHE_DIR='${zig_dir}/cache' \\
  exec '${PARTITIONS_ZIG}' ${words} \"$@\"
")
endfunction()
zig_wrapper(cc "cc -target ${PARTITIONS_ZIG_TARGET}")
zig_wrapper(c++ "c++ -target ${PARTITIONS_ZIG_TARGET}")
zig_wrapper(ar "ar")
# Zig's archiver writes the index itself, and its linker sets the names install_name_tool would.
zig_script(nothing "exit 0\n")

set(CMAKE_C_COMPILER ${wrappers}/cc)
set(CMAKE_CXX_COMPILER ${wrappers}/c++)
set(CMAKE_AR ${wrappers}/ar CACHE FILEPATH "Zig's archiver")
set(CMAKE_RANLIB ${wrappers}/nothing CACHE FILEPATH "Nothing: Zig's archiver writes the index")
set(CMAKE_INSTALL_NAME_TOOL ${wrappers}/nothing CACHE FILEPATH "Nothing, for Zig's linker")
# Only the target's own libraries and headers: GoogleTest is built from its sources
# (PARTITIONS_GTEST_SOURCE), never taken from this machine's.
set(CMAKE_FIND_ROOT_PATH ${wrappers})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
