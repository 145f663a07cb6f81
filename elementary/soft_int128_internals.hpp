#pragma once

// Internals of the integer exp, sin and cos, shared by their source files and
// used by the tests to check each stage on its own.

#include <cstdint>

#include "extended/uint128.hpp"
#include "elementary/soft_int128.hpp"

namespace softelem::detail {

using extended::kBias;
using extended::kDefaultNaN;
using extended::kExponentMask;
using extended::kIntegerBit;
using extended::kOne;
using extended::IsZero;
using extended::ShiftRight;
using extended::TopBit;
using extended::U128;

// A first evaluation: f(x) = (negative ? -1 : 1) * V * 2^-scale for a real V
// with |V - value| <= error (value and error integers). The error bound is
// the sum of the bounds stated where each approximation is made.
struct Approx {
    U128 value;
    int scale;
    uint64_t error;
    bool negative;
};

// exp for finite x with 2^-65 <= |x| and -11354 <= x <= the overflow
// threshold (every result normal); value in [2^126, 2^128).
Approx ExpApprox(Bits x);

// sin (cosine false) or cos for finite x with 2^-32 <= |x| < 2^63.
Approx TrigApprox(Bits x, bool cosine);

// The integer nearest to |x| * 256/ln2 (or one of its neighbours where the
// product lies within 2^-40 of a half-integer), for |x| < 2^14.
uint64_t NearestMultipleOfLn2Over256(Bits x);

// Rounding test: the extended number nearest to every real number within
// `error` of a.value, if there is one such number (the interval holds no
// midpoint between two extended numbers). Then *out is it (with the sign, as
// a normal number) and the result is true. False where the interval contains
// a midpoint or value has fewer than 66 significant bits.
inline bool RoundApprox(const Approx& a, Bits* out) {
    if (IsZero(a.value)) return false;
    const int top = TopBit(a.value);
    if (top < 65) return false;
    const int shift = top - 63;  // 2 .. 64 bits below the significand
    const uint64_t rem = shift == 64 ? a.value.lo : a.value.lo & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (a.error >= half / 2) return false;
    const uint64_t distance = rem >= half ? rem - half : half - rem;
    if (distance <= a.error) return false;
    uint64_t significand = ShiftRight(a.value, shift).lo;
    int exponent = top - a.scale;  // of the leading bit
    if (rem > half && ++significand == 0) {
        significand = kIntegerBit;
        ++exponent;
    }
    *out = {significand, static_cast<uint16_t>((exponent + kBias) | (a.negative ? 0x8000 : 0))};
    return true;
}

}  // namespace softelem::detail
