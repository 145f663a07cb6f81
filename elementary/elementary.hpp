#pragma once

// Exponential, sine and cosine of the extended type Ext (extended/extended.hpp)
// with an extended result, correctly rounded to nearest for every finite
// argument (sine and cosine take radians, and reduce every argument up to the
// largest finite number). The entries are the same in both builds, and so are
// their results, bit for bit, and the invalid and overflow exceptions they
// raise.
//
// Beneath them runs one ladder of evaluations (Ziv's method): each rung more
// accurate and slower than the one above it, each ending in a rounding test
// [in brackets] that either decides the correctly rounded result or hands the
// argument to the next rung. The rungs and their files:
//
//   first     double-double first path, SSE2 doubles           first*
//   int128    128-bit integer path, on the format's bits       int128*
//   accurate  288-bit fixed-point path, on the format's bits   accurate*
//
// sin and cos reduce modulo pi/2 with the bits of 2/pi in reduction_tables.*
// (the closest an extended number comes to a multiple of pi/2 is stated
// there). Only the first path uses floating point: doubles, with fused
// multiply-adds where the processor has them and the same bits where it has
// not. The others use integer operations alone. The accurate path is certain
// unless a result lies within 2^-270 (on the scale where it is below 2: at
// most 2^-131 of its ulp, that for the argument closest to a multiple of
// pi/2) of a midpoint between two extended numbers; no argument is known to
// come near that (accurate.cpp).
//
// The ladder, in both builds:
//
//   ExtExp(x), 2^-63 <= |x| < 2^9 (x handed over as two doubles)
//       first [rounding test] -> as below
//   ExtExp(x) elsewhere and handed over (Int128Exp, int128_exp.cpp):
//       2^-65 <= |x|, -11354 <= x <= overflow bound:
//           int128 [Int128RoundsToBits] -> accurate
//       subnormal results: accurate
//       NaN, infinities, |x| < 2^-65, overflow, results rounding to +0: at once
//   ExtSinOfDouble(t), ExtCosOfDouble(t), 2^-32 <= |t| < 2^8
//       first [rounding test] -> as below
//   ExtSin(x), ExtCos(x), and the double entries elsewhere and handed over
//   (Int128SinCosRounded, int128_sincos.cpp):
//       2^-32 <= |x|, finite: int128 [Int128RoundsToBits] -> accurate
//       |x| < 2^-32 (sin x = x, cos x = 1), infinities, NaN: at once
//
// The builds differ only in their entries: the x87 build's (x87_ladder.cpp)
// round the first path on the x87 (x87_round.hpp), take the special
// arguments with x87 operations, so that the x87 raises their exceptions, and
// ExtExp is inline (below); the software type's (soft_ladder.cpp) round the
// first path on the bits (soft_round.hpp).
//
// How often each test hands over, on random arguments: the first path's
// about one call in 2^12; the 128-bit path's one in 2^37 to 2^38 (and every
// argument whose remainder modulo pi/2 keeps fewer than 66 bits in it). In the
// program's run the first path decides nearly every call.

#include "extended/extended.hpp"

#if defined(HOPSCOTCH_SOFT_EXTENDED)
Ext ExtExp(Ext x);
#else
#include <cmath>

// exp of any extended x without the first path (ExtExp takes it where the
// first path does not apply).
long double ExtExpGeneral(long double x);
// exp of x = xh + xl for 2^-63 <= |x| < 2^9, xh = x rounded to a double and
// xl = x - xh; the two doubles arrive in registers.
long double ExtExpOfDoubleDouble(double xh, double xl);

// The entry the model calls. A long double argument would be passed through
// a 10-byte store and load; x87 to SSE moves of the two doubles (8-byte
// stores) reach the double-double first path sooner. The range check and
// the conversions (exact for xl; they raise nothing but inexact in that
// range) happen here, the evaluation in the call.
inline long double ExtExp(long double x) {
    const long double ax = __builtin_fabsl(x);
    if (std::isless(ax, 0x1p9L) && std::isgreaterequal(ax, 0x1p-63L)) [[likely]] {
        const double xh = static_cast<double>(x);
        return ExtExpOfDoubleDouble(xh, static_cast<double>(x - xh));
    }
    return ExtExpGeneral(x);
}
#endif
Ext ExtSin(Ext x);
Ext ExtCos(Ext x);

// sin and cos of a double argument: the same results as ExtSin and ExtCos of
// the (exact) extended value; the argument arrives in a register.
Ext ExtSinOfDouble(double x);
Ext ExtCosOfDouble(double x);

// The same calls on n arguments at once (n >= 0): y[k] is the scalar entry's
// result for the k-th argument, bit for bit, with the scalar entry's
// exceptions; nothing is written past y[n - 1], and y may be the argument
// array itself (ExtExpEach). The arguments are independent, so their first
// paths run side by side, in vector lanes where the processor has them;
// every argument the lanes do not decide goes down the scalar ladder.
void ExtExpEach(const Ext* x, Ext* y, int n);
void ExtSinOfDoubleEach(const double* t, Ext* y, int n);
void ExtCosOfDoubleEach(const double* t, Ext* y, int n);
