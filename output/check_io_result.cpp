#include "output/io_result.hpp"
#include "output/result_file.hpp"
#include "platform/platform.hpp"
#include "runtime/exit_codes.hpp"
#include "runtime/failure.hpp"

// Kept out of line: the return address names the check site in the caller,
// so every call site reports a place of its own. The place is one byte
// before the return address, inside the call instruction itself, so that
// addr2line names the line of the check and not whatever follows it.
[[gnu::noinline]] void CheckIoResult() {
    if (IoResult == 0) return;
    const auto* site = static_cast<const char*>(__builtin_return_address(0)) - 1;
    const std::uint32_t place = platform::ImageOffset(site);
    HaltWithError(FileErrorExitCode(IoResult), place != 0 ? place : 1);
}
