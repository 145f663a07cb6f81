# How every program of the WebAssembly build is linked and started
# (included by platform/CMakeLists.txt when building with emscripten).
#
# Link options, for every program that links the platform layer:
# - NODERAWFS: the program's files are node's, the real ones: ds.dat lands in
#   the current directory and every failure is the system's own (a directory
#   named ds.dat, a read-only file, a full disk, the file-size limit).
# - ENVIRONMENT=node and WASM_ASYNC_COMPILATION=0: the module is read and
#   compiled synchronously from the .wasm file beside the .js. The loader's
#   other path would fetch() it, which a node that has fetch (18 and later)
#   cannot do for a file name, so the program runs under any node without
#   flags.
# - USE_OFFSET_CONVERTER: __builtin_return_address gives the byte offset in
#   the .wasm file of the calling instruction (from node's stack trace), the
#   place of a failure report.
# - -O1 at the link: clang has optimized every object; binaryen's optimizer
#   (-O2 and up) would inline out-of-line functions that have one caller,
#   and a return address would then name the wrong function.
# - --profiling-funcs: the function names stay in the .wasm file, for
#   stack traces and llvm-objdump.
# - --stack-first: the stack lies below the program's data and grows towards
#   address 0, so that an overflow traps at once instead of overwriting the
#   data.
# - runtime_traps.js: a trap of the WebAssembly engine ends the run with the
#   report and code of the same fault elsewhere (platform/wasm/traps.cpp).
set(HOPSCOTCH_WASM_RUNTIME_TRAPS ${PROJECT_SOURCE_DIR}/platform/wasm/runtime_traps.js)
set(HOPSCOTCH_WASM_LINK_OPTIONS
  -O1 --profiling-funcs -Wl,--stack-first
  -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sUSE_OFFSET_CONVERTER=1
  "SHELL:--pre-js ${HOPSCOTCH_WASM_RUNTIME_TRAPS}")

# Node.js runs the programs: the build's own tests (if any) through
# CMAKE_CROSSCOMPILING_EMULATOR, the user and the test drivers through a
# launcher beside each program.
find_program(HOPSCOTCH_NODE NAMES node nodejs REQUIRED)

# A launcher `<name>` beside every `<name>.js`: a shell script that starts
# the program with node, wherever the three files are copied together.
function(hopscotch_node_launchers directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>
        CONTENT "#!/bin/sh\n# Starts $<TARGET_FILE_NAME:${target}> (WebAssembly) with Node.js.\nexec '${HOPSCOTCH_NODE}' \"$(dirname \"$0\")/$<TARGET_FILE_NAME:${target}>\" \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    hopscotch_node_launchers(${subdirectory})
  endforeach()
endfunction()

# Once every directory has added its programs.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL hopscotch_node_launchers ${PROJECT_SOURCE_DIR})
