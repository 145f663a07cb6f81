# Cross build of the s390x Linux program, a big-endian machine, with Debian's
# cross compiler (package g++-s390x-linux-gnu):
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
#   cmake --build build-s390x
#   cd <some directory> && qemu-s390x-static <path>/build-s390x/hopscotch
#
# long double is IEEE binary128 there; the software extended type computes.
# The result file is little-endian all the same: the writer turns each
# double's bytes round.

set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLET s390x-linux-gnu)
set(CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
