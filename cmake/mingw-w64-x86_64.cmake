# Cross build of the 64-bit Windows console program with Debian's mingw-w64
# x86-64 compiler (package g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win64
#
# The result, hopscotch.exe, is a PE32+ console program for x86-64 that needs
# no DLL beyond the system's: libgcc and libstdc++ are linked statically.
# long double is the x87 extended format here too, and double arithmetic is
# SSE2 as on every x86-64 target, so it computes the same bits as the 32-bit
# program.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(MINGW_TRIPLET x86_64-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
