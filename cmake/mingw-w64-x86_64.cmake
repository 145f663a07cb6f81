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

# The win32 thread model needs no winpthread library; the plain name is the
# alternative Debian points at one of the two variants.
find_program(MINGW_CXX NAMES ${MINGW_TRIPLET}-g++-win32 ${MINGW_TRIPLET}-g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
find_program(MINGW_WINDRES NAMES ${MINGW_TRIPLET}-windres)
if(MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${MINGW_WINDRES})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A program that runs alone: the compiler's run-time libraries go into the
# executable. -static also keeps any library pulled in later from becoming a
# DLL dependency.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

