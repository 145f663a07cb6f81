#pragma once

// The floating-point environment of the run: extended precision, rounding to
// nearest, invalid operation, division by zero and overflow trapping.

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the computation needs the x87 extended format (64-bit significand)");

// x87 control word: exception masks 0x32 (denormal, underflow, precision
// masked), precision control 3 (64-bit significand), rounding to nearest,
// affine infinity bit set.
inline constexpr std::uint16_t FpuControlWord = 0x1332;

// Resets the x87 unit (flags cleared, register stack emptied), waits, and
// loads FpuControlWord. The SSE unit gets the same policy: invalid, zero
// divide and overflow unmasked, the others masked, flags cleared.
void ResetFpu();

// The x87 control word now in force.
std::uint16_t CurrentFpuControlWord();

// An x87 exception is raised only at the next waiting floating-point
// instruction, which may run long after the one that failed. FWAIT is such an
// instruction: a trap still pending from earlier work is taken here, before
// anything that must not see that work's results (a record going out to the
// file) goes ahead.
inline void RaisePendingFpuException() { asm volatile("fwait" : : : "memory"); }
