// exp on the 128-bit integer path (int128.hpp): the special arguments,
// then an evaluation in 128-bit fixed point with its rounding test, and where
// the test cannot decide (about one argument in 2^38) the accurate path
// (accurate.cpp), on the format's bits.
//
// |x| = k ln2/256 + r, |r| < 2^-9.52, k = 256 m + j (for x < 0 the same with
// -k and -r), and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from a
// table to 128 bits. exp(r) = 1 + r + r^2 P(r), P(r) = 1/2 + r/3! + ... +
// r^7/9!: the terms from r^4/4! on in 64-bit fixed point, the rest in 128-bit.
// The error bound, 2^-103 relative, leaves the rounding test undecided for
// about one argument in 2^38.

#include <cstdint>

#include "elementary/accurate.hpp"
#include "elementary/int128.hpp"
#include "elementary/int128_tables.hpp"
#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace elementary {

using extended::Bits;
using extended::kBias;
using extended::kExponentMask;
using extended::Outcome;
using extended::U128;

uint64_t NearestMultipleOfLn2Over256(Bits x) {
    const int e = (x.signExponent & kExponentMask) - kBias;  // |x| in [2^e, 2^(e+1))
    // Below 2^-10 < ln2/512 the nearest multiple is 0.
    if (e < -10) return 0;
    // p = m C with C = 256/ln2 at 2^-55 (relative error below 2^-63.5), so
    // |x| 256/ln2 = p 2^(e - 118) up to a relative 2^-63.5, i.e. less than
    // 2^-40 absolute for |x| < 2^14. Rounded: floor(p 2^-(s-1)) = floor(2t)
    // for t = p 2^-s, and (floor(2t) + 1) >> 1 = floor(t + 1/2).
    const U128 p = extended::Mul64(x.significand, kInt128ExpTables.invLn2Over256);
    const int s = 118 - e;  // 105 .. 128
    return (ShiftRight(p, s - 1).lo + 1) >> 1;
}

Int128Evaluation Int128ExpEvaluation(Bits x) {
    using namespace extended;
    const Int128ExpTables& t = kInt128ExpTables;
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
    // Sign of r as a mask (all ones for r < 0), then a = |r| at 2^-128
    // (a < 2^118.48). Signs are applied by masks, without branches: the
    // run's arguments give r of either sign at random.
    const uint64_t aMask = 0 - (a.hi >> 63);
    a = NegateIf(a, aMask);
    const uint64_t xMask = xNegative ? ~uint64_t{0} : 0;
    const uint64_t sign = aMask ^ xMask;  // of r: -v = (v ^ sign) - sign
    const int64_t kSigned = static_cast<int64_t>((k ^ xMask) - xMask);

    // V4 = 1/4! + r/5! + ... + r^5/9! (the terms from r^4 on, over r^4) in
    // 64-bit fixed point by Estrin's scheme, with r64 = |r| at 2^-72
    // (truncated: below 2^-72) and r2s = r64^2 at 2^-80 (truncated):
    //   V4 = (1/4! + r/5!) + r^2 ((1/6! + r/7!) + r^2 (1/8! + r/9!)),
    // the coefficients rounded at the scales in Int128ExpTables (half a unit), each
    // product truncated to the scale of the sum it enters (below one unit).
    // W8 = 1/8! + r/9! at 2^-79 and W6 at 2^-73 err below 1.6 units (r64's
    // truncation adds 2^-72 times the next coefficient, below 0.01 units);
    // r^2 W6 errs by less than r^2 dW6 + W6 (2^-80 + 2^-80.5) (the errors of r2s),
    // far below a unit of 2^-68. So |dV4| < 1.5 + 1 + 0.02 units of 2^-68:
    // below 2^-66.6.
    const uint64_t r64 = ShiftRight(a, 56).lo;
    auto twoTerms = [&](uint64_t c, uint64_t next, int shift) {  // c -+ r next
        const uint64_t p = MulHi64(r64, next) >> shift;
        return c + ((p ^ sign) - sign);
    };
    const uint64_t r2s = MulHi64(r64, r64);
    const uint64_t w8 = twoTerms(t.poly[1], t.poly[0], 11);  // 1/8! at 2^-79, 1/9! at 2^-82: 72 + 82 - 79 = 64 + 11
    const uint64_t w6 = twoTerms(t.poly[3], t.poly[2], 11) + (MulHi64(r2s, w8) >> 22);  // 2^-73: 80 + 79 - 73 = 64 + 22
    const uint64_t v = twoTerms(t.poly[5], t.poly[4], 10) + (MulHi64(r2s, w6) >> 21);   // 2^-68: 80 + 73 - 68 = 64 + 21

    // A = 1/3! -+ r V4 at 2^-130: a V4 at 2^-196, floor(/ 2^64), >> 2 (below
    // 1.25 units, 1/3! rounded to half a unit); |r| dV4 < 2^-76.12. So
    // |dA| < 2^-76.12 + 2^-129.
    const U128 acc = Add(t.invFactorial3, NegateIf(ShiftRight(MulHi128x64(a, v), 2), sign));
    // P = 1/2 -+ r A at 2^-128: MulHi128 then >> 2 (below 1.25 units of
    // 2^-128), |r| dA < 2^-85.64, R's error times A below 2^-130.5. So
    // |dP| < 2^-85.63.
    const U128 p = Add(U128{uint64_t{1} << 63, 0}, NegateIf(ShiftRight(MulHi128(a, acc), 2), sign));
    // r^2 at 2^-128: truncated (1 unit) and R's error times 2|r| (2^-8.5
    // units): |dr2| < 1.01 units of 2^-128.
    const U128 r2 = MulHi128(a, a);
    // Q = r^2 P at 2^-128: r^2 dP < 2^-19.04 2^-85.63 = 2^-104.67, dr2 P and
    // the truncation below 1.6 units of 2^-128. Dropping the series' tail
    // from r^10/10! errs below 2^-117. So Q is within 2^-104.66 of
    // exp(r) - 1 - r.
    const U128 q = MulHi128(r2, p);
    // D = exp(r) - 1 = Q -+ |r| at 2^-128, two's complement (|D| < 2^-9.5):
    // |dD| < 2^-104.65 with R's own error.
    U128 d = Add(q, NegateIf(a, sign));
    const uint64_t dMask = 0 - (d.hi >> 63);
    d = NegateIf(d, dMask);

    // Y = T (1 + D) at 2^-127, T = 2^(j/256) at 2^-127 (rounded: half a unit,
    // which (1 + D) makes at most 0.51 units): T D truncated (1 unit), T dD
    // < 2^-103.65 = 2^23.35 units. Altogether below 2^23.35 + 1.6 units of
    // 2^-127; error = 2^24. Y in [2^126.99, 2^128): T exp(r) < 2^(255.5/256).
    const U128 tj = t.table[static_cast<uint64_t>(kSigned) & 255];
    const U128 y = Add(tj, NegateIf(MulHi128(tj, d), dMask));
    const int m = static_cast<int>(kSigned >> 8);  // floor(k/256)
    return {y, 127 - m, uint64_t{1} << 24, false};
}

namespace {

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

Outcome Accurate(Bits x) {
    const uint64_t k256 = NearestMultipleOfLn2Over256(x);
    const int64_t k = static_cast<int64_t>((k256 + 128) >> 8);  // within 1/2 + 2^-9 of |x|/ln2
    const AccurateResult r = AccurateExpCore(x, (x.signExponent & 0x8000) ? -k : k);
    const bool subnormal = (r.value.signExponent & kExponentMask) == 0;
    return {r.value, extended::FlagInexact | (subnormal ? extended::FlagUnderflow : 0u)};
}

}  // namespace

Outcome Int128Exp(Bits x) {
    using namespace extended;
    const Kind kind = Classify(x);
    switch (kind) {
        case Kind::Unsupported: return {kDefaultNaN, FlagInvalid};  // unnormals, pseudo-infinities and pseudo-NaNs
        case Kind::QuietNaN:
        case Kind::SignalingNaN: return PropagateNaN(x, kind);  // a signaling NaN quieted, invalid
        case Kind::Infinity: return {SignOf(x) ? Zero(false) : x, 0};  // -inf -> +0, +inf -> +inf
        case Kind::Zero: return {kOne, 0};
        default: break;  // normal and subnormal numbers
    }
    // |x| < 2^-65: exp(x) lies within 2^-65 + 2^-130 of 1, inside the
    // rounding interval of 1 (1 - 2^-65, 1 + 2^-64).
    if (ExponentFieldOf(x) < kBias - 65) return {kOne, FlagInexact};
    if (!NotAbove(x, kInt128ExpTables.overflowBound)) return {Infinity(false), FlagOverflow | FlagInexact};
    if (NotAbove(x, kInt128ExpTables.zeroBound)) return {Zero(false), FlagUnderflow | FlagInexact};
    if (!NotAbove(kFastLow, x)) return Accurate(x);
    Bits rounded;
    if (Int128RoundsToBits(Int128ExpEvaluation(x), &rounded)) return {rounded, FlagInexact};
    return Accurate(x);
}

}  // namespace elementary
