// Process exit and image addresses on Windows.

#include <windows.h>

#include <cstdint>

#include "platform/platform.hpp"

// The DOS header at the start of the program's own image, provided by the
// linker; its address is the image base whatever the load address.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace platform {

void ExitProcess(std::uint32_t code) { ::ExitProcess(code); }

std::uint32_t ImageOffset(const void* address) {
    const auto base = reinterpret_cast<std::uintptr_t>(&__ImageBase);
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    return static_cast<std::uint32_t>(where - base);
}

}  // namespace platform
