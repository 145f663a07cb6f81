/*
 * Sticky exception flags and trap settings are kept per thread; Raise accumulates flags and, when
 * any raised flag is enabled, calls the hook once.
 */
#include "extended/soft_extended_flags.hpp"

namespace extended {

namespace {

thread_local unsigned tFlags = 0;
thread_local TrapHook tHook = nullptr;
thread_local unsigned tEnabled = 0;

}  // namespace

unsigned ExceptionFlags() { return tFlags; }

void ClearExceptionFlags() { tFlags = 0; }

void SetTrapHook(TrapHook hook, unsigned enabled) {
    tHook = hook;
    // A null hook zeroes the enabled mask, so Raise never calls a null hook.
    tEnabled = hook != nullptr ? enabled : 0u;
}

namespace detail {

void Raise(unsigned flags, const void* place) {
    tFlags |= flags;
    const unsigned trapping = flags & tEnabled;
    if (trapping == 0) return;
    // Only the first enabled match traps: invalid with inexact reports invalid alone.
    constexpr unsigned kPriority[] = {FlagInvalid,  FlagDivideByZero, FlagOverflow,
                                      FlagDenormal, FlagUnderflow,    FlagInexact};
    for (const unsigned flag : kPriority) {
        if ((trapping & flag) != 0) {
            tHook(flag, place);
            return;
        }
    }
}

}  // namespace detail
}  // namespace extended
