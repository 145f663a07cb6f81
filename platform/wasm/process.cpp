// Process exit and code places in WebAssembly under Node.js.

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.hpp"

// Where the code section's contents begin in the program's .wasm file (read
// from the file's section headers on the first call; the module's code is
// that section).
EM_JS(std::uint32_t, ReadCodeSectionStart, (), {
    var bytes = readBinary(wasmBinaryFile);
    var at = 8;  // magic number and version
    function leb() {
        var value = 0;
        for (var shift = 0; at < bytes.length; shift += 7) {
            var b = bytes[at++];
            value += (b & 0x7f) * Math.pow(2, shift);
            if ((b & 0x80) == 0) break;
        }
        return value;
    }
    while (at < bytes.length) {
        var id = bytes[at++];
        var size = leb();
        if (id == 10) return at;
        at += size;
    }
    return 0;
});

namespace platform {

// emscripten's _exit ends node's process with the code at once; nothing
// else runs after it.
void ExitProcess(std::uint32_t code) { ::_exit(static_cast<int>(code)); }

// Code has no address in a WebAssembly module's memory. What
// __builtin_return_address gives under emscripten, and what a trap's stack
// trace names, is the byte offset of an instruction in the program's .wasm
// file (the number node prints as wasm-function[N]:0xOFFSET). The offset in
// the program's image is taken from the start of the code section, as
// llvm-objdump -d and the debug information number the code; the same in
// every run. Needed only on the way to a failure report.
std::uint32_t ImageOffset(const void* address) {
    static const std::uint32_t codeStart = ReadCodeSectionStart();
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)) - codeStart;
}

}  // namespace platform
