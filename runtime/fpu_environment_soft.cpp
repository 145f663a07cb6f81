// The floating-point environment of the software extended type: the policy
// of FpuControlWord in the type's own state. An operation that raises
// invalid, division by zero or overflow (a value too large to store as a
// double included) calls OnSoftTrap at once, from the code of the operation;
// the place of the trap is that code's address in the image.

#include "runtime/fpu_environment.hpp"

#include "runtime/trap_handler.hpp"
#include "platform/platform.hpp"
#include "extended/soft_extended_flags.hpp"

namespace {

constexpr unsigned TrappingExceptions = extended::FlagInvalid | extended::FlagDivideByZero | extended::FlagOverflow;

// The exceptions that trap now: none until ResetFpu.
unsigned trapping = 0;

// The run-time error codes of the x87 traps of the same kinds. `place` is
// the return address of the call that detected the exception; one byte
// before it lies inside that call, in the line of the operation, which is
// where addr2line should point.
void OnSoftTrap(unsigned flag, const void* place) {
    std::uint8_t code = 207;
    if (flag == extended::FlagDivideByZero) code = 200;
    if (flag == extended::FlagOverflow) code = 205;
    std::uint32_t offset = platform::ImageOffset(static_cast<const char*>(place) - 1);
    if (offset == 0) offset = 1;  // a zero place would suppress the report
    TrapHandler(code, offset);
}

}  // namespace

void ResetFpu() {
    extended::ClearExceptionFlags();
    extended::SetTrapHook(&OnSoftTrap, TrappingExceptions);
    trapping = TrappingExceptions;
}

// Masks in bits 0-5 (a bit set: the exception does not trap), precision
// control 3 and the infinity bit, as the x87 word of the same policy.
std::uint16_t CurrentFpuControlWord() {
    const unsigned masks = ~trapping & 0x3Fu;
    return static_cast<std::uint16_t>(0x1300u | masks);
}
