# What every cross build for another Linux architecture shares, included by its toolchain file
# after it sets CMAKE_SYSTEM_PROCESSOR, PARTITIONS_TARGET (Debian's triple, which names the cross
# compilers and the target's tree) and, for a target this machine cannot run, PARTITIONS_QEMU
# (qemu's user-mode emulator for it, Debian: qemu-user). The emulator runs the target's programs
# with the target's loader and libraries from the cross toolchain's tree: CTest, GoogleTest's test
# discovery and the end-to-end tests start every target program through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PARTITIONS_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${PARTITIONS_TARGET}-g++)
set(PARTITIONS_TARGET_ROOT /usr/${PARTITIONS_TARGET})
set(CMAKE_FIND_ROOT_PATH ${PARTITIONS_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(PARTITIONS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PARTITIONS_QEMU} -L ${PARTITIONS_TARGET_ROOT})
endif()
