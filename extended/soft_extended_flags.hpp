#pragma once

// Exception flags and traps of the software extended format, modelled on the
// x87: sticky status bits with the x87 status-word values, and a trap hook
// for the exceptions the program unmasks. The state belongs to the thread,
// as the x87 status and control words do.

#include <cstdint>

namespace softfp {

// x87 status-word bit values.
enum : unsigned {
    FlagInvalid = 0x01,
    FlagDenormal = 0x02,
    FlagDivideByZero = 0x04,
    FlagOverflow = 0x08,
    FlagUnderflow = 0x10,
    FlagInexact = 0x20,
};

// The flags raised since the last clear.
unsigned ExceptionFlags();
void ClearExceptionFlags();

// A trap: called at once when an operation raises an exception whose bit is
// in `enabled` (the program enables Invalid | DivideByZero | Overflow), with
// that one bit (Invalid before DivideByZero before Overflow before the
// others) and the place: the return address of the out-of-line function that
// detected it, an address in the code of the operation's caller. The hook
// normally does not return; if it does, the operation returns the result it
// gives with the exception masked. The flags are raised before the call.
using TrapHook = void (*)(unsigned flag, const void* place);

// nullptr: no traps, only flags.
void SetTrapHook(TrapHook hook, unsigned enabled);

namespace detail {

// Raises `flags` and traps for an enabled one; `place` as for TrapHook.
void Raise(unsigned flags, const void* place);

}  // namespace detail
}  // namespace softfp
