# Cross build of the arm64 Linux program with Debian's cross compiler
# (package g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build-arm64
#   cd <some directory> && qemu-aarch64-static <path>/build-arm64/hopscotch
#
# arm64 has no x87: long double is IEEE binary128 there, so the software
# extended type does the arithmetic and the program writes the same ds.dat as
# everywhere else. The executable is static, so that qemu-aarch64-static
# (package qemu-user-static) runs it on an x86-64 machine without an arm64
# C library.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CROSS_TRIPLET aarch64-linux-gnu)
find_program(CROSS_CXX NAMES ${CROSS_TRIPLET}-g++ ${CROSS_TRIPLET}-g++-12 REQUIRED)
set(CMAKE_CXX_COMPILER ${CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here run under the emulator where the build needs to start
# one.
find_program(QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
endif()
