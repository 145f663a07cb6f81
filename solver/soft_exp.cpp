// exp of an extended argument on its bits, correctly rounded to nearest: a
// first evaluation in 128-bit fixed point with a rounding test, and where the
// test cannot decide (about one argument in 2^39) the accurate path of
// elementary_accurate_core.cpp. Same results as ExtExp.
//
// |x| = k ln2/256 + r, |r| < 2^-9.52, k = 256 m + j (for x < 0 the same with
// -k and -r), and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from a
// table to 128 bits. exp(r) = 1 + r + r^2 P(r), P(r) = 1/2 + r/3! + ... +
// r^7/9!: the terms from r^4/4! on in 64-bit fixed point, the rest in 128-bit.

#include <cstdint>

#include "solver/elementary_accurate_core.hpp"
#include "solver/soft_elementary.hpp"
#include "solver/soft_elementary_internal.hpp"
#include "solver/soft_elementary_tables.hpp"
#include "solver/wide_integer.hpp"

namespace softelem {
namespace detail {

uint64_t NearestMultipleOfLn2Over256(Bits x) {
    const int e = (x.signExponent & kExponentMask) - kBias;  // |x| in [2^e, 2^(e+1))
    // Below 2^-10 < ln2/512 the nearest multiple is 0.
    if (e < -10) return 0;
    // p = m C with C = 256/ln2 at 2^-55 (relative error below 2^-63.5), so
    // |x| 256/ln2 = p 2^(e - 118) up to a relative 2^-63.5, i.e. less than
    // 2^-40 absolute for |x| < 2^14. Rounded: floor(p 2^-(s-1)) = floor(2t)
    // for t = p 2^-s, and (floor(2t) + 1) >> 1 = floor(t + 1/2).
    const U128 p = Mul64(x.significand, kExpTables.invLn2Over256);
    const int s = 118 - e;  // 105 .. 128
    return (ShiftRight(p, s - 1).lo + 1) >> 1;
}

Approx ExpApprox(Bits x) {
    const ExpTables& t = kExpTables;
    const bool xNegative = (x.signExponent & 0x8000) != 0;
    const int e = (x.signExponent & kExponentMask) - kBias;  // -65 <= e <= 13
    const uint64_t k = NearestMultipleOfLn2Over256(x);        // below 2^22.1

    // r = |x| - k ln2/256 at 2^-128, computed modulo 2^128: |x| 2^128 =
    // m 2^(e + 65) is exact modulo 2^128, and |r| < 2^-9.52 (k within 1/2 +
    // 2^-40 of |x| 256/ln2) fits. k ln2/256: L = ln2/256 at 2^-192 errs by
    // at most 2^-193, times k below 2^-170; k L / 2^64 is truncated (below
    // 2^-128). So the integer R errs by less than 1.01 units of 2^-128.
    const U128 ax = ShiftLeft(U128{0, x.significand}, e + 65);
    const U128 kl0 = Mul64(k, t.ln2Over256[0]);
    const U128 kl1 = Mul64(k, t.ln2Over256[1]);
    const U128 kL = Add(Add(U128{0, kl0.hi}, kl1), U128{k * t.ln2Over256[2], 0});
    U128 a = Sub(ax, kL);
    // Sign of r, then a = |r| at 2^-128 (a < 2^118.48).
    bool rNegative = (a.hi >> 63) != 0;
    if (rNegative) a = Negate(a);
    rNegative = rNegative != xNegative;
    const int64_t kSigned = xNegative ? -static_cast<int64_t>(k) : static_cast<int64_t>(k);

    // Terms below r^4/4! times r^4, Horner in 64-bit fixed point with r64 =
    // |r| at 2^-72 (truncated: below 2^-72). Each level V = c -+ r V' holds
    // 1/n! + O(r) at the scale given in ExpTables (2^-82 for 1/9! up to
    // 2^-68 for 1/4!); each product is truncated to that scale (below one
    // unit), each coefficient is rounded (half a unit). Level by level the
    // errors stay below 1.5 units plus r times the error of the level before
    // plus 2^-72 V' (dropped bits of r): at 1/4!, |dV4| < 1.5 2^-68 +
    // 1.5 2^-70 2^-9.52 + 2^-72 2^-6.9 < 2^-67.4.
    const uint64_t r64 = ShiftRight(a, 56).lo;
    const uint64_t sign = rNegative ? ~uint64_t{0} : 0;  // -v = (v ^ sign) - sign
    auto step = [&](uint64_t c, uint64_t v, int shift) {
        const uint64_t p = MulHi64(r64, v) >> shift;
        return c + ((p ^ sign) - sign);
    };
    uint64_t v = t.poly[0];          // 1/9! at 2^-82
    v = step(t.poly[1], v, 11);      // 1/8! at 2^-79: 72 + 82 - 79 = 75 = 64 + 11
    v = step(t.poly[2], v, 11);      // 1/7! at 2^-76
    v = step(t.poly[3], v, 11);      // 1/6! at 2^-73
    v = step(t.poly[4], v, 11);      // 1/5! at 2^-70
    v = step(t.poly[5], v, 10);      // 1/4! at 2^-68: 72 + 70 - 68 = 74

    // A = 1/3! -+ r V4 at 2^-130: a V4 at 2^-196, floor(/ 2^64), >> 2 (below
    // 1.25 units, 1/3! rounded to half a unit); |r| dV4 < 2^-76.9. So
    // |dA| < 2^-76.9 + 2^-129.
    U128 pa = ShiftRight(MulHi128x64(a, v), 2);
    U128 acc = rNegative ? Sub(t.invFactorial3, pa) : Add(t.invFactorial3, pa);
    // P = 1/2 -+ r A at 2^-128: MulHi then >> 2 (below 1.25 units of
    // 2^-128), |r| dA < 2^-86.4, R's error times A below 2^-130.5. So
    // |dP| < 2^-86.4 + 2^-127.
    pa = ShiftRight(MulHi(a, acc), 2);
    const U128 half = {uint64_t{1} << 63, 0};
    const U128 p = rNegative ? Sub(half, pa) : Add(half, pa);
    // r^2 at 2^-128: truncated (1 unit) and R's error times 2|r| (2^-8.5
    // units): |dr2| < 1.01 units of 2^-128.
    const U128 r2 = MulHi(a, a);
    // Q = r^2 P at 2^-128: r^2 dP < 2^-19.04 2^-86.4 = 2^-105.4, dr2 P and the
    // truncation below 1.6 units of 2^-128. The series' tail from r^10/10! is
    // below 2^-117. So Q + its tail is within 2^-105.39 of r^2 P(r) + tail.
    const U128 q = MulHi(r2, p);
    // D = exp(r) - 1 = Q -+ |r| at 2^-128 (|D| < 2^-9.5): |dD| < 2^-105.38
    // with R's own error.
    bool dNegative = false;
    U128 d;
    if (!rNegative) {
        d = Add(q, a);
    } else if (Less(q, a)) {
        d = Sub(a, q);
        dNegative = true;
    } else {
        d = Sub(q, a);
    }

    // Y = T (1 + D) at 2^-127, T = 2^(j/256) at 2^-127 (rounded: half a unit,
    // which (1 + D) makes at most 0.51 units): T D truncated (1 unit), T dD
    // < 2^-104.38 = 2^22.62 units. Altogether below 2^22.62 + 1.6 units of
    // 2^-127; error = 2^23. Y in [2^126.99, 2^128): T exp(r) < 2^(255.5/256).
    const U128 tj = t.table[static_cast<uint64_t>(kSigned) & 255];
    const U128 td = MulHi(tj, d);
    const U128 y = dNegative ? Sub(tj, td) : Add(tj, td);
    const int m = static_cast<int>(kSigned >> 8);  // floor(k/256)
    return {y, 127 - m, uint64_t{1} << 23, false};
}

}  // namespace detail

namespace {

using detail::kBias;
using detail::kExponentMask;
using detail::kIntegerBit;

constexpr Bits kOne = {kIntegerBit, kBias};
constexpr Bits kDefaultNaN = {0xc000000000000000u, 0xffff};

// x <= b for finite extended numbers (sign-magnitude order of their bits).
bool NotAbove(Bits x, Bits b) {
    const bool xn = (x.signExponent & 0x8000) != 0, bn = (b.signExponent & 0x8000) != 0;
    if (xn != bn) return xn;
    const bool magnitudeBelow = (x.signExponent & kExponentMask) != (b.signExponent & kExponentMask)
                                    ? (x.signExponent & kExponentMask) < (b.signExponent & kExponentMask)
                                    : x.significand < b.significand;
    const bool same = x.signExponent == b.signExponent && x.significand == b.significand;
    return same || (xn ? !magnitudeBelow : magnitudeBelow);
}

// The lowest argument of the first evaluation, -11354: below it results may
// be subnormal.
constexpr Bits kFastLow = {0xb168000000000000u, 0xc00c};

Result Accurate(Bits x) {
    const uint64_t k256 = detail::NearestMultipleOfLn2Over256(x);
    const int64_t k = static_cast<int64_t>((k256 + 128) >> 8);  // within 1/2 + 2^-9 of |x|/ln2
    const elementary::CoreResult r =
        elementary::AccurateExpCore(x, (x.signExponent & 0x8000) ? -k : k);
    const bool subnormal = (r.value.signExponent & kExponentMask) == 0;
    return {r.value, FlagInexact | (subnormal ? FlagUnderflow : 0u)};
}

}  // namespace

Result SoftExp(Bits x) {
    const int biased = x.signExponent & kExponentMask;
    const bool negative = (x.signExponent & 0x8000) != 0;
    const bool integerBit = (x.significand & kIntegerBit) != 0;
    if (biased == kExponentMask) {
        if (!integerBit) return {kDefaultNaN, FlagInvalid};  // pseudo-infinity or pseudo-NaN
        if ((x.significand << 1) == 0) return {negative ? Bits{0, 0} : x, 0};  // -inf -> +0, +inf -> +inf
        if ((x.significand & (uint64_t{1} << 62)) == 0)  // signaling: quieted, invalid
            return {{x.significand | (uint64_t{1} << 62), x.signExponent}, FlagInvalid};
        return {x, 0};
    }
    if (biased != 0 && !integerBit) return {kDefaultNaN, FlagInvalid};  // unnormal
    if (x.significand == 0) return {kOne, 0};
    // |x| < 2^-65: exp(x) lies within 2^-65 + 2^-130 of 1, inside the
    // rounding interval of 1 (1 - 2^-65, 1 + 2^-64).
    if (biased < kBias - 65) return {kOne, FlagInexact};
    if (!NotAbove(x, kExpTables.overflowBound)) return {{kIntegerBit, kExponentMask}, FlagOverflow | FlagInexact};
    if (NotAbove(x, kExpTables.zeroBound)) return {{0, 0}, FlagUnderflow | FlagInexact};
    if (!NotAbove(kFastLow, x)) return Accurate(x);
    Bits rounded;
    if (detail::RoundApprox(detail::ExpApprox(x), &rounded)) return {rounded, FlagInexact};
    return Accurate(x);
}

}  // namespace softelem
