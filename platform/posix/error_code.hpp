#pragma once

#include <cstdint>

namespace platform::posix {

// Maps an errno value to the code the Windows program reports for the same
// situation, so that scripts see the same exit codes on both systems.
std::int32_t ErrorCodeFromErrno(int error);

}  // namespace platform::posix
