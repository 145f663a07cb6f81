#pragma once

// Exponential, sine and cosine of an extended (64-bit significand) argument
// with an extended result. Sine and cosine take radians; an argument of
// magnitude 2^63 or more gives 0.0 for both.

#include "extended/extended.hpp"

#if defined(HOPSCOTCH_SOFT_EXTENDED)
Ext ExtExp(Ext x);
#else
#include <cmath>

// exp of any extended x by the x87 paths alone (ExtExp takes it where the
// first path does not apply).
long double ExtExpGeneral(long double x);
// exp of x = xh + xl for 2^-63 <= |x| < 2^9, xh = x rounded to a double and
// xl = x - xh; the pair arrives in registers.
long double ExtExpOfPair(double xh, double xl);

// The entry the model calls. A long double argument would be passed through
// a 10-byte store and load; x87 to SSE moves of the two doubles (8-byte
// stores) reach the double-double first path sooner. The range check and
// the conversions (exact for xl; they raise nothing but inexact in that
// range) happen here, the evaluation in the call.
inline long double ExtExp(long double x) {
    const long double ax = __builtin_fabsl(x);
    if (std::isless(ax, 0x1p9L) && std::isgreaterequal(ax, 0x1p-63L)) [[likely]] {
        const double xh = static_cast<double>(x);
        return ExtExpOfPair(xh, static_cast<double>(x - xh));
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
