# Cross build of the arm64 Linux program with Debian's cross compiler
# (package g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build-arm64
#   cd <some directory> && qemu-aarch64-static <path>/build-arm64/hopscotch
#
# long double is IEEE binary128 there; the software extended type computes.

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
