# Cross-building the big-endian 64-bit PowerPC Linux program, with Debian's
# g++-powerpc64-linux-gnu; its programs run under qemu-ppc64.
#   cmake -S . -B build-powerpc64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-powerpc64.cmake
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(PARTITIONS_TARGET powerpc64-linux-gnu)
set(PARTITIONS_QEMU qemu-ppc64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
