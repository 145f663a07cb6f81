#pragma once

// Exponential, sine and cosine of the extended type Ext (extended/extended.hpp)
// with an extended result, correctly rounded to nearest for every finite
// argument. Sine and cosine take radians; an argument of magnitude 2^63 or
// more gives 0.0 for both. The entries are the same in both builds, and so
// are their results, bit for bit, and the invalid and overflow exceptions
// they raise.
//
// Beneath them each build runs a ladder of evaluations (Ziv's method): each
// rung more accurate and slower than the one above it, each ending in a
// rounding test [in brackets] that either decides the correctly rounded
// result or hands the argument to the next rung. The rungs and their files:
//
//   first     double-double first path, SSE2 doubles      first*        both builds
//   short     x87 short path, plain extended arithmetic   x87_short_*   x87 build
//   pair      path in pairs of extended numbers           x87_pair*     x87 build
//   int128    128-bit integer path, on the format's bits  soft_int128*  software build
//   accurate  288-bit accurate path, on the bits          accurate*     both builds
//
// The accurate path is certain unless a result lies within 2^-270 (relative
// to its ulp) of a midpoint between two extended numbers; no argument is
// known to come near that (accurate.cpp).
//
// The x87 build (x87_ladder.cpp; the tests in x87_round.hpp):
//
//   ExtExp(x), 2^-63 <= |x| < 2^9 (x handed over as two doubles)
//       first [FirstRoundsSurely] -> pair [RoundsSurely] -> accurate
//   ExtExp(x) elsewhere (ExtExpGeneral):
//       -11354 <= x <= overflow bound:
//           short [RoundsSurely] -> pair [RoundsSurely] -> accurate
//       subnormal results: accurate
//       NaN, infinities, overflow, results rounding to +0: at once
//   ExtSinOfDouble(t), ExtCosOfDouble(t), 2^-32 <= |t| < 2^8
//       first [FirstRoundsSurely] -> pair [RoundsSurely] -> accurate
//   ExtSin(x), ExtCos(x), and the double entries elsewhere:
//       2^-32 <= |x| < 2^8:  short [RoundsSurely] -> pair [RoundsSurely] -> accurate
//       2^8 <= |x| < 2^63:   pair [RoundsSurely] -> accurate
//       |x| < 2^-32 (sin x = x, cos x = 1), |x| >= 2^63, infinities, NaN: at once
//
// The software type's build (soft_ladder.cpp; the tests in soft_round.hpp):
//
//   ExtExp(x), 2^-63 <= |x| < 2^9 (x cut into two doubles)
//       first [FirstRoundsToBits] -> as below
//   ExtExp(x) elsewhere and handed over (Int128Exp, soft_int128_exp.cpp):
//       2^-65 <= |x|, -11354 <= x <= overflow bound:
//           int128 [Int128RoundsToBits] -> accurate
//       subnormal results: accurate
//       NaN, infinities, |x| < 2^-65, overflow, results rounding to +0: at once
//   ExtSinOfDouble(t), ExtCosOfDouble(t), 2^-32 <= |t| < 2^8
//       first [FirstRoundsToBits] -> as below
//   ExtSin(x), ExtCos(x), and the double entries elsewhere and handed over
//   (Int128Sin, Int128Cos, soft_int128_sincos.cpp):
//       2^-32 <= |x| < 2^63: int128 [Int128RoundsToBits] -> accurate
//       |x| < 2^-32, |x| >= 2^63, infinities, NaN: at once
//
// How often each test hands over, on random arguments: the first path's
// about one call in 2^12; the short path's one in 2^6 (exp) and 2^13 (sin,
// cos); the path in pairs' one in 2^21 (exp) and 2^18 (sin, cos); the 128-bit
// path's one in 2^37 to 2^38. In the program's run the first path decides
// nearly every call.

#include "extended/extended.hpp"

#if defined(HOPSCOTCH_SOFT_EXTENDED)
Ext ExtExp(Ext x);
#else
#include <cmath>

// exp of any extended x by the x87 paths alone (ExtExp takes it where the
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
