/*
 * Maps a Windows exception code to the program's run-time error code. Fixed codes go through a
 * switch. The two SSE codes, which cover every kind at once, are settled by RunTimeErrorOfSseFault
 * from the faulting context's MXCSR, so that they get the same codes as the matching x87 faults.
 */
#include "platform/windows/exception_codes.hpp"

namespace platform {

namespace {

// The x87 faults and the other processor faults the table names.
constexpr std::uint32_t FloatDenormalOperand = 0xC000008D;
constexpr std::uint32_t FloatDivideByZero = 0xC000008E;
constexpr std::uint32_t FloatInexactResult = 0xC000008F;
constexpr std::uint32_t FloatInvalidOperation = 0xC0000090;
constexpr std::uint32_t FloatOverflow = 0xC0000091;
constexpr std::uint32_t FloatStackCheck = 0xC0000092;
constexpr std::uint32_t FloatUnderflow = 0xC0000093;
constexpr std::uint32_t AccessViolation = 0xC0000005;
constexpr std::uint32_t ArrayBoundsExceeded = 0xC000008C;
constexpr std::uint32_t IntegerDivideByZero = 0xC0000094;
constexpr std::uint32_t IntegerOverflow = 0xC0000095;
constexpr std::uint32_t PrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t StackOverflow = 0xC00000FD;
constexpr std::uint32_t ControlCExit = 0xC000013A;
// SSE faults (#XM): one code for whatever kinds the instruction raised.
constexpr std::uint32_t FloatMultipleFaults = 0xC00002B4;
constexpr std::uint32_t FloatMultipleTraps = 0xC00002B5;

constexpr std::uint8_t InvalidOperationError = 207;
constexpr std::uint8_t DivisionByZeroError = 200;
constexpr std::uint8_t OverflowError = 205;
constexpr std::uint8_t UnderflowError = 206;
constexpr std::uint8_t UnknownFault = 255;

// MXCSR: exception flags in bits 0-5, their masks in bits 7-12, both in the
// order invalid, denormal, zero divide, overflow, underflow, precision.
std::uint8_t RunTimeErrorOfSseFault(std::uint32_t sseControl) {
    // A flag counts only when its mask bit is clear. For example, 0x1D84 has masks 0x3B, leaving
    // zero divide unmasked, and flags 0x04, so raised is 0x04 and the result is 200.
    const std::uint32_t raised = sseControl & ~(sseControl >> 7) & 0x3Fu;
    // When several unmasked flags are set, the first test that matches wins: invalid, then zero
    // divide, overflow, underflow or denormal, precision.
    if (raised & 0x01u) return InvalidOperationError;
    if (raised & 0x04u) return DivisionByZeroError;
    if (raised & 0x08u) return OverflowError;
    // 0x12 is denormal (bit 1) together with underflow (bit 4), as FloatDenormalOperand and
    // FloatUnderflow share 206.
    if (raised & 0x12u) return UnderflowError;
    // Precision gets 207, as FloatInexactResult does below.
    if (raised & 0x20u) return InvalidOperationError;
    // Reached when sseControl is 0 (unknown) or no unmasked flag is set.
    return UnknownFault;
}

}  // namespace

std::uint8_t RunTimeErrorOfException(std::uint32_t exceptionCode, std::uint32_t sseControl) {
    switch (exceptionCode) {
        case FloatInvalidOperation:
        case FloatStackCheck:
        // An inexact result shares the invalid-operation code, like FPE_FLTRES on POSIX.
        case FloatInexactResult:
            return InvalidOperationError;
        case FloatDivideByZero:
        case IntegerDivideByZero:
            return DivisionByZeroError;
        case FloatOverflow:
            return OverflowError;
        case FloatDenormalOperand:
        case FloatUnderflow:
            return UnderflowError;
        case AccessViolation:
            return 216;
        case ArrayBoundsExceeded:
            return 201;
        case IntegerOverflow:
            return 215;
        case PrivilegedInstruction:
            return 218;
        case StackOverflow:
            return 202;
        case ControlCExit:
            return 217;
        case FloatMultipleFaults:
        case FloatMultipleTraps:
            return RunTimeErrorOfSseFault(sseControl);
        default:
            return UnknownFault;
    }
}

}  // namespace platform
