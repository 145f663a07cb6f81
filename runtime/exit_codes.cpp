#include "runtime/exit_codes.hpp"

#include "platform/platform.hpp"

bool EndsARunAsAFault(std::uint8_t code) {
    if (code == MaskedFaultExitCode) return false;
    for (const std::uint8_t fault : FaultExitCodes)
        if (code == fault) return true;
    return false;
}

std::uint8_t FileErrorExitCode(std::int32_t error) {
    if (error == ErrorUserMappedFile) return ErrorSharingViolation;
    // Windows' own codes run far past 255: 1224 would end the run as a
    // division by zero (200), 256 as a success.
    const auto code = static_cast<std::uint8_t>(error & 0xFF);
    if (code == 0 || EndsARunAsAFault(code)) return platform::ErrorUnlisted;
    return code;
}
