// Process exit and image addresses on Windows.

#include <windows.h>

#include <cstdint>

#include "platform/platform.hpp"

// The DOS header at the start of the program's own image, provided by the
// linker; its address is where the image was loaded, whatever address the
// system chose.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// The address the program is linked for (the top-level CMakeLists.txt gives
// it to the linker and to this file). Not read from the image's header: the
// loader writes the actual base there when it moves the image.
#ifndef HOPSCOTCH_IMAGE_BASE
#error "HOPSCOTCH_IMAGE_BASE: the image base the Windows programs are linked for"
#endif

namespace platform {

void ExitProcess(std::uint32_t code) { ::ExitProcess(code); }

// The address in the program file: the offset from the image's start plus
// the preferred image base, the same whatever address ASLR loaded it at.
std::uint32_t ImageOffset(const void* address) {
    const auto loaded = reinterpret_cast<std::uintptr_t>(&__ImageBase);
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    return static_cast<std::uint32_t>(where - loaded + std::uintptr_t{HOPSCOTCH_IMAGE_BASE});
}

}  // namespace platform
