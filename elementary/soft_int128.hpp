#pragma once

// The 128-bit integer path of exp, sin and cos: the software type's ladder
// below the first path (elementary.hpp), on the format's bits with integer
// arithmetic alone (no long double), correctly rounded to nearest: the same
// results as the x87 ladder on every argument. The x87 build compiles it for
// its tests, which hold it to MPFR and to the x87 ladder.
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
#include "extended/uint128.hpp"

namespace elementary {

// exp, sin and cos of x: the special arguments above, then the 128-bit
// evaluation and its rounding test (Int128RoundsToBits, soft_round.hpp), and
// where that cannot decide (about one argument in 2^38) the accurate path.
extended::Outcome Int128Exp(extended::Bits x);
extended::Outcome Int128Sin(extended::Bits x);
extended::Outcome Int128Cos(extended::Bits x);

// An evaluation of the 128-bit path: f(x) = (negative ? -1 : 1) * V *
// 2^-scale for a real V with |V - value| <= error (value and error integers).
// The error bound is the sum of the bounds stated where each approximation is
// made.
struct Int128Evaluation {
    extended::U128 value;
    int scale;
    uint64_t error;
    bool negative;
};

// exp for finite x with 2^-65 <= |x| and -11354 <= x <= the overflow
// threshold (every result normal); value in [2^126, 2^128).
Int128Evaluation Int128ExpEvaluation(extended::Bits x);

// sin (cosine false) or cos for finite x with 2^-32 <= |x| < 2^63.
Int128Evaluation Int128SinCosEvaluation(extended::Bits x, bool cosine);

// The integer nearest to |x| * 256/ln2 (or one of its neighbours where the
// product lies within 2^-40 of a half-integer), for |x| < 2^14.
uint64_t NearestMultipleOfLn2Over256(extended::Bits x);

}  // namespace elementary
