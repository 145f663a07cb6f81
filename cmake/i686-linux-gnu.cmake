# Cross build of the i686 (32-bit x86) Linux program with Debian's cross
# compiler (package g++-i686-linux-gnu):
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake -DBUILD_TESTING=OFF
#   cmake --build build-i686
#   cd <some directory> && qemu-i386-static <path>/build-i686/hopscotch
#
# An x87 build, like the 32-bit Windows program: long double is the x87
# extended format and the x87 does the extended arithmetic; double arithmetic
# goes to SSE2 (-msse2 -mfpmath=sse, added for every 32-bit x86 build).

set(CMAKE_SYSTEM_PROCESSOR i686)
set(CROSS_TRIPLET i686-linux-gnu)
set(CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
