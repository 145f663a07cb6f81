// Process exit and image addresses on POSIX systems.

#include <unistd.h>

#include <cstdint>

#include "platform/platform.hpp"

// Start of the program's own image, provided by the GNU linker.
extern "C" const char __executable_start;

namespace platform {

void ExitProcess(std::uint32_t code) { ::_exit(static_cast<int>(code)); }

std::uint32_t ImageOffset(const void* address) {
    const auto base = reinterpret_cast<std::uintptr_t>(&__executable_start);
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    return static_cast<std::uint32_t>(where - base);
}

}  // namespace platform
