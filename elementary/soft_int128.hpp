#pragma once

// exp, sin and cos correctly rounded to nearest in the x87 extended format,
// computed on the format's bits with integer arithmetic alone (no long
// double): the same results as ExtExp, ExtSin and ExtCos on every argument,
// for platforms whose long double is not the x87 format.
//
// Results and flags of the special arguments, as the x87 functions give them:
//   exp: NaN -> the NaN (a signaling NaN quieted, Invalid); -inf -> +0;
//        +inf -> +inf; above the overflow threshold +inf with Overflow; at or
//        below the zero threshold +0; subnormal results rounded once.
//   sin, cos: NaN -> the NaN (signaling: quieted, Invalid); +-inf -> the
//        default NaN with Invalid; |x| >= 2^63 -> +0; |x| < 2^-32: sin x = x
//        (-0 stays -0), cos x = 1.
// Encodings the x87 rejects as operands (unnormals, pseudo-infinities and
// pseudo-NaNs) give the default NaN with Invalid.
//
// Invalid and Overflow are exactly those of the x87 functions. Inexact and
// Underflow follow IEEE 754 (Inexact for every rounded result, Underflow for
// a rounded result below the normal range); the x87 functions raise them
// incidentally, so those two are not meant to be compared.

#include <cstdint>

#include "extended/format.hpp"

namespace softelem {

// The format's bits and the exceptions raised (extended/format.hpp).
using extended::Bits;
using extended::FlagDivideByZero;
using extended::FlagInexact;
using extended::FlagInvalid;
using extended::FlagOverflow;
using extended::FlagUnderflow;

struct Result {
    Bits value;
    unsigned flags;
};

Result SoftExp(Bits x);
Result SoftSin(Bits x);
Result SoftCos(Bits x);

}  // namespace softelem
