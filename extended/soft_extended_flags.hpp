#pragma once

// Exception flags and traps of SoftExtended, modelled on the x87: sticky
// status bits (the x87 status-word values of format.hpp), and a trap hook for
// the exceptions the program unmasks. The state belongs to the thread, as the
// x87 status and control words do.

#include "extended/format.hpp"

namespace extended {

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
}  // namespace extended
