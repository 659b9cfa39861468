# Cross-building the 32-bit x86 Linux program, with Debian's g++-i686-linux-gnu. An x86-64 host
# runs it natively (with libc6-i386 and lib32stdc++6 for its loader and libraries), so the tests
# need no emulator. Still a cross build to CMake, which finds no GoogleTest installed for the
# target: it is built from its sources.
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PARTITIONS_TARGET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
