# The common body of the Linux cross toolchain files (aarch64, riscv64,
# s390x, i686): Debian's cross compiler for CROSS_TRIPLET, a static program, and
# qemu-user (package qemu-user-static) as the emulator for programs the build
# or the tests start. The including file sets CMAKE_SYSTEM_PROCESSOR,
# CROSS_TRIPLET and CROSS_QEMU (the emulator's name without "-static").
#
# aarch64, riscv64 and s390x have no x87, so the software extended type does
# the arithmetic there; i686 computes on the x87. Every one writes the same
# ds.dat as everywhere else.

set(CMAKE_SYSTEM_NAME Linux)

find_program(CROSS_CXX NAMES ${CROSS_TRIPLET}-g++ ${CROSS_TRIPLET}-g++-12 REQUIRED)
set(CMAKE_CXX_COMPILER ${CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that qemu-user runs it without the target's C library.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(CROSS_EMULATOR NAMES ${CROSS_QEMU}-static ${CROSS_QEMU})
if(CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_EMULATOR})
endif()
