#pragma once

// Which run-time error code a fault signal stands for on POSIX systems: the
// code the Windows build gives for the same kind of fault.

#include <signal.h>

#include <cstdint>

namespace platform::posix {

// x86 exception vectors, as the kernel reports them in the signal context.
inline constexpr long TrapIntegerOverflow = 4;  // INTO
inline constexpr long TrapBoundRange = 5;       // BOUND
inline constexpr long TrapGeneralProtection = 13;
inline constexpr long TrapX87 = 16;  // x87 floating-point error (#MF)

// What the handler knows about one fault.
struct FaultFacts {
    int signal;
    int code;            // si_code
    long trapNumber;     // x86 exception vector; -1 when not known
    bool stackOverflow;  // a SIGSEGV whose address is in or just below the stack
    bool privileged;     // the instruction is one user code may not execute
};

constexpr std::uint8_t TrapCodeFor(const FaultFacts& fault) {
    switch (fault.signal) {
        case SIGFPE:
            switch (fault.code) {
                case FPE_FLTINV:  // invalid operation, x87 register stack fault
                case FPE_FLTRES:  // inexact result
                    return 207;
                case FPE_FLTDIV:
                case FPE_INTDIV:
                    return 200;
                case FPE_FLTOVF:
                    return 205;
                case FPE_FLTUND:  // underflow, denormal operand
                    return 206;
                case FPE_INTOVF:
                    return 215;
                case FPE_FLTSUB:
                    return 201;
                default:
                    return 255;
            }
        case SIGSEGV:
            // INTO and BOUND arrive as SIGSEGV, told apart by their vector.
            if (fault.trapNumber == TrapIntegerOverflow) return 215;
            if (fault.trapNumber == TrapBoundRange) return 201;
            if (fault.privileged) return 218;
            if (fault.stackOverflow) return 202;
            return 216;  // access violation
        case SIGILL:
            return fault.code == ILL_PRVOPC || fault.code == ILL_PRVREG ? 218 : 255;
        case SIGBUS:  // a bad memory access, like an access violation
            return 216;
        default:
            return 255;
    }
}

}  // namespace platform::posix
