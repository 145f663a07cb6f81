// Process exit and code places in WebAssembly under Node.js.

#include <unistd.h>

#include <cstdint>

#include "platform/platform.hpp"

namespace platform {

// emscripten's _exit ends node's process with the code at once; nothing
// else runs after it.
void ExitProcess(std::uint32_t code) { ::_exit(static_cast<int>(code)); }

// Code has no address in a WebAssembly module's memory. A code place here is
// what __builtin_return_address gives under emscripten: the byte offset of an
// instruction in the program's .wasm file, the number node shows for a
// WebAssembly frame in a stack trace (wasm-function[N]:0xOFFSET). It is
// already relative to the program's own image, and the same in every run.
std::uint32_t ImageOffset(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}

}  // namespace platform
