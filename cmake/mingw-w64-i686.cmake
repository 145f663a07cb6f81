# Cross build of the 32-bit Windows console program with Debian's mingw-w64
# i686 compiler (package g++-mingw-w64-i686):
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#   cmake --build build-win32
#
# The result, hopscotch.exe, is a PE32 console program for i386 that needs no
# DLL beyond the system's: libgcc and libstdc++ are linked statically. The
# top-level build adds -msse2 -mfpmath=sse for this target, so double never
# carries excess precision while long double stays on the x87.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MINGW_TRIPLET i686-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
