# Cross build of the riscv64 Linux program with Debian's cross compiler
# (package g++-riscv64-linux-gnu):
#
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/riscv64-linux-gnu.cmake
#   cmake --build build-riscv64
#   cd <some directory> && qemu-riscv64-static <path>/build-riscv64/hopscotch
#
# long double is IEEE binary128 there; the software extended type computes.

set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CROSS_TRIPLET riscv64-linux-gnu)
set(CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
