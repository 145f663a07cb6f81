// Process exit and image addresses on POSIX systems.

#include <unistd.h>

#include <cstdint>

#include "platform/platform.hpp"
#include "platform/posix/layer.hpp"

#if HOPSCOTCH_LINUX_LAYER
#include <elf.h>
#include <link.h>

// The ELF header at the start of the program's own image, provided by the
// linker (GNU ld, gold and lld alike).
extern "C" const ElfW(Ehdr) __ehdr_start;
#else
#include <dlfcn.h>
#endif

namespace platform {

namespace posix {

#if HOPSCOTCH_LINUX_LAYER
// A position-independent program (ELF type ET_DYN) is numbered from its load
// address, which addr2line knows as 0; a fixed one (ET_EXEC, the static
// cross builds at 0x400000) by its addresses themselves, which is what
// addr2line takes for it.
std::uintptr_t ImageBase() {
    return __ehdr_start.e_type == ET_DYN ? reinterpret_cast<std::uintptr_t>(&__ehdr_start) : 0;
}
#else
// dladdr is not safe inside a signal handler, so the base is found once,
// before the trap handler is installed.
std::uintptr_t ImageBase() {
    static std::uintptr_t base = [] {
        Dl_info info{};
        const auto* self = reinterpret_cast<const void*>(&ImageBase);
        return ::dladdr(self, &info) != 0 ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : std::uintptr_t{0};
    }();
    return base;
}
#endif

}  // namespace posix

void ExitProcess(std::uint32_t code) { ::_exit(static_cast<int>(code)); }

std::uint32_t ImageOffset(const void* address) {
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    return static_cast<std::uint32_t>(where - posix::ImageBase());
}

}  // namespace platform
