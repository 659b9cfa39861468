# Cross-building the 64-bit ARM Linux program (arm64), with Debian's g++-aarch64-linux-gnu; its
# programs run under qemu-aarch64.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PARTITIONS_TARGET aarch64-linux-gnu)
set(PARTITIONS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
