# Cross-building the big-endian 64-bit PowerPC Linux program, with Debian's
# g++-powerpc64-linux-gnu. Its programs run under qemu's user-mode emulator (Debian: qemu-user)
# with the target's loader and libraries from the cross toolchain's tree: CTest, GoogleTest's
# test discovery and the end-to-end tests start every target program through it.
#   cmake -S . -B build-powerpc64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-powerpc64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(CMAKE_C_COMPILER powerpc64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64-linux-gnu-g++)
set(PARTITIONS_TARGET_ROOT /usr/powerpc64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${PARTITIONS_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64 -L ${PARTITIONS_TARGET_ROOT})
