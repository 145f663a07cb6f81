# WebAssembly build with Debian's emscripten (package emscripten), run by
# Node.js (package nodejs):
#
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
#   cmake --build build-wasm -j2
#   cd <some directory> && <path>/build-wasm/hopscotch
#
# Each program is <name>.js with its <name>.wasm beside it, and a launcher
# <name> (a shell script, generated next to them) that starts it with node.
# WebAssembly has no x87: the software extended type does the arithmetic and
# the program writes the same ds.dat as every other build.
#
# This file includes emscripten's own CMake platform file and runs the
# linker under NODE_PATH with the Debian node modules: emcc starts node for
# its JavaScript optimizer, which needs acorn from /usr/share/nodejs, a path
# that a node not built by Debian does not search. (emscripten's file names
# the processor "x86"; the top-level CMakeLists.txt takes it as wasm32.)

find_file(HOPSCOTCH_EMSCRIPTEN_PLATFORM_FILE Emscripten.cmake
  PATHS /usr/share/emscripten/cmake/Modules/Platform
        $ENV{EMSDK}/upstream/emscripten/cmake/Modules/Platform
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT HOPSCOTCH_EMSCRIPTEN_PLATFORM_FILE)
  message(FATAL_ERROR "emscripten's CMake platform file not found: install Debian's package emscripten")
endif()
include(${HOPSCOTCH_EMSCRIPTEN_PLATFORM_FILE})

# The Debian node modules (acorn and others) for the tools emcc starts.
set(HOPSCOTCH_NODE_MODULES /usr/share/nodejs CACHE PATH "Node modules emcc's JavaScript tools need")
if(EXISTS ${HOPSCOTCH_NODE_MODULES})
  set(node_path ${HOPSCOTCH_NODE_MODULES})
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND node_path ":$ENV{NODE_PATH}")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
  unset(node_path)
endif()

# Programs built here run under node where the build needs to start one.
find_program(HOPSCOTCH_NODE NAMES node nodejs)
if(HOPSCOTCH_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HOPSCOTCH_NODE})
endif()
