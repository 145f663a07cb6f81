#pragma once

// The 128-bit integer path of exp, sin and cos: the rung below the first path
// in both builds (elementary.hpp), on the format's bits with integer
// arithmetic alone (no floating point), correctly rounded to nearest, with
// the accurate path below it.
//
// Results and flags of the special arguments (the x87 build's ladder raises
// the same flags by its own operations):
//   exp: NaN -> the NaN (a signaling NaN quieted, Invalid); -inf -> +0;
//        +inf -> +inf; above the overflow threshold +inf with Overflow; at or
//        below the zero threshold +0; subnormal results rounded once.
//   sin, cos: NaN -> the NaN (signaling: quieted, Invalid); +-inf -> the
//        default NaN with Invalid; |x| < 2^-32: sin x = x (-0 stays -0),
//        cos x = 1.
// Encodings the x87 rejects as operands (unnormals, pseudo-infinities and
// pseudo-NaNs) give the default NaN with Invalid.
//
// Invalid and Overflow are exactly those of the x87's operations on the same
// arguments. Inexact and Underflow follow IEEE 754 (Inexact for every rounded
// result, Underflow for a rounded result below the normal range).

#include <cstdint>

#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace elementary {

// exp, sin and cos of x: the special arguments above, then the 128-bit
// evaluation and its rounding test (Int128RoundsToBits, below), and
// where that cannot decide (about one argument in 2^38) the accurate path.
extended::Outcome Int128Exp(extended::Bits x);
extended::Outcome Int128Sin(extended::Bits x);
extended::Outcome Int128Cos(extended::Bits x);

// sin (cosine false) or cos of a finite x with 2^-32 <= |x| and the integer
// bit set, correctly rounded: the 128-bit evaluation, its rounding test and
// the accurate path; the special arguments are the caller's (Int128Sin and
// Int128Cos, or the x87 build's ladder).
extended::Bits Int128SinCosRounded(extended::Bits x, bool cosine);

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

// The 128-bit path's rounding test: the extended number nearest to every
// real number within `error` of a.value, if there is one such number (the
// interval holds no midpoint between two extended numbers). Then *rounded is
// it (with the sign, as a normal number) and the result is true. False where
// the interval contains a midpoint or value has fewer than 66 significant
// bits.
inline bool Int128RoundsToBits(const Int128Evaluation& a, extended::Bits* rounded) {
    if (extended::IsZero(a.value)) return false;
    const int top = extended::TopBit(a.value);
    if (top < 65) return false;
    const int shift = top - 63;  // 2 .. 64 bits below the significand
    const uint64_t rem = shift == 64 ? a.value.lo : a.value.lo & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (a.error >= half / 2) return false;
    const uint64_t distance = rem >= half ? rem - half : half - rem;
    if (distance <= a.error) return false;
    uint64_t significand = extended::ShiftRight(a.value, static_cast<unsigned>(shift)).lo;
    int exponent = top - a.scale;  // of the leading bit
    if (rem > half && ++significand == 0) {
        significand = extended::kIntegerBit;
        ++exponent;
    }
    *rounded = {significand, static_cast<uint16_t>((exponent + extended::kBias) | (a.negative ? 0x8000 : 0))};
    return true;
}

// exp for finite x with 2^-65 <= |x| and -11354 <= x <= the overflow
// threshold (every result normal); value in [2^126, 2^128).
Int128Evaluation Int128ExpEvaluation(extended::Bits x);

// sin (cosine false) or cos for finite x with 2^-32 <= |x|.
Int128Evaluation Int128SinCosEvaluation(extended::Bits x, bool cosine);

// The integer nearest to |x| * 256/ln2 (or one of its neighbours where the
// product lies within 2^-40 of a half-integer), for |x| < 2^14.
uint64_t NearestMultipleOfLn2Over256(extended::Bits x);

}  // namespace elementary
