#pragma once

// Which POSIX layer this build has. On Linux it reads what Linux gives beyond
// POSIX: the interrupted code's registers in the signal context, the kernel's
// trap number, the linker's symbol for the image's ELF header, path-only
// descriptors. Everywhere else, and on Linux when the build asks for it
// (HOPSCOTCH_POSIX_FALLBACKS, so that the fallbacks are built and tested
// here), it uses POSIX alone: the signal's own address (si_addr), dladdr for
// the image's base, the stack's size limit.

#if defined(__linux__) && !defined(HOPSCOTCH_POSIX_FALLBACKS)
#define HOPSCOTCH_LINUX_LAYER 1
#else
#define HOPSCOTCH_LINUX_LAYER 0
#endif

#include <cstdint>

namespace platform::posix {

// What ImageOffset subtracts from an address: the image's load address in a
// position-independent program, 0 in one linked for a fixed address. The
// Linux layer reads the type from the ELF header the linker names; the
// fallbacks take the base dladdr gives for the program's own code and read
// the type from the ELF header there (0 where dladdr gives none). Found on
// the first call; InstallTrapHandler makes that call, so that the signal
// handler never does.
std::uintptr_t ImageBase();

}  // namespace platform::posix
