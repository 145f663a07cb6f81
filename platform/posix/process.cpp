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

#include <cstring>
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
namespace {

// Whether the image at `base` is an ELF program linked for a fixed address
// (type ET_EXEC). The header's first bytes are the same in the 32-bit and the
// 64-bit format: the magic number, then e_type at byte 16 in the machine's
// own byte order. An image of another format (no magic number) counts as
// position-independent.
bool IsFixedAddressElf(std::uintptr_t base) {
    const auto* header = reinterpret_cast<const unsigned char*>(base);
    const unsigned char magic[4] = {0x7f, 'E', 'L', 'F'};
    if (std::memcmp(header, magic, sizeof magic) != 0) return false;
    constexpr std::uint16_t ExecutableType = 2;  // ET_EXEC
    std::uint16_t type = 0;
    std::memcpy(&type, header + 16, sizeof type);
    return type == ExecutableType;
}

}  // namespace

// The base dladdr gives is where the image's first page lies: the load
// address of a position-independent program, which addr2line knows as 0,
// but the link address itself (0x400000, say) of one linked for a fixed
// address, whose addresses are what addr2line takes. dladdr is not safe
// inside a signal handler, so the base is found once, before the trap
// handler is installed.
std::uintptr_t ImageBase() {
    static std::uintptr_t base = [] {
        Dl_info info{};
        const auto* self = reinterpret_cast<const void*>(&ImageBase);
        if (::dladdr(self, &info) == 0 || info.dli_fbase == nullptr) return std::uintptr_t{0};
        const auto found = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        return IsFixedAddressElf(found) ? std::uintptr_t{0} : found;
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
