#pragma once

// The floating-point environment of the run: extended precision, rounding to
// nearest, invalid operation, division by zero and overflow trapping.
//
// On the x87 (fpu_environment.cpp) that is the unit's control word. With the
// software extended type (fpu_environment_soft.cpp) it is the same policy in
// the type's own state: its flags cleared, and the three exceptions trapping
// at the operation that raises them.

#include <cstdint>

#include "extended/extended.hpp"

// x87 control word: exception masks 0x32 (denormal, underflow, precision
// masked), precision control 3 (64-bit significand), rounding to nearest,
// affine infinity bit set.
inline constexpr std::uint16_t FpuControlWord = 0x1332;

// Resets the x87 unit (flags cleared, register stack emptied), waits, and
// loads FpuControlWord. The SSE unit gets the same policy: invalid, zero
// divide and overflow unmasked, the others masked, flags cleared. The
// software type: flags cleared, the same three exceptions trapping.
void ResetFpu();

// The x87 control word now in force; for the software type, the word that
// describes its policy in the same fields.
std::uint16_t CurrentFpuControlWord();

// An x87 exception is raised only at the next waiting floating-point
// instruction, which may run long after the one that failed. FWAIT is such an
// instruction: a trap still pending from earlier work is taken here, before
// anything that must not see that work's results (a record going out to the
// file) goes ahead.
// The software type traps at the failing operation itself: nothing is ever
// pending.
inline void RaisePendingFpuException() {
#if !defined(HOPSCOTCH_SOFT_EXTENDED)
    asm volatile("fwait" : : : "memory");
#endif
}
