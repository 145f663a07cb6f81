// sin and cos on the 128-bit integer path (int128.hpp): the special
// arguments, then an evaluation in 128-bit fixed point with its rounding
// test, and where the test cannot decide the accurate path (accurate.cpp), on
// the format's bits.
//
// Reduction (|x| >= 2^-9): y = |x| 2/pi modulo 4 from the 64-bit significand
// times a 192-bit window of 2/pi (every exponent alike), y = 4i + n/256 + g
// with |g| <= 2^-9 (n = 256 q + j), so |x| = 2 pi i + q pi/2 + A + b with
// A = j pi/512 and b = g pi/2, |b| <= pi/1024 < 2^-8.35. Smaller |x| is b
// itself (q = j = 0). Then
//   sin(A + b) = sin A + cos A sin b - sin A (1 - cos b),
//   cos(A + b) = cos A - sin A sin b - cos A (1 - cos b),
// with sin A, cos A from a table to 128 bits, sin b = b - b^3 U(b^2) and
// 1 - cos b = b^2/2 - b^4 W(b^2) from their Taylor series. Where j = 0, sin b
// and cos b are the results themselves; sin b keeps its relative accuracy
// however small b is (the error bound then follows b's own error).
//
// The bounds come to about 2^-102 relative, more where b keeps few
// significant bits (x next to a multiple of pi/2, where values with fewer
// than 66 bits or too wide a bound go straight to the accurate path: the
// reduction's absolute error, 2^-124, is not enough for the closest cases,
// reduction_tables.hpp); the rounding test hands over about one argument in
// 2^37 elsewhere.

#include <cstdint>

#include "elementary/accurate.hpp"
#include "elementary/int128.hpp"
#include "elementary/int128_tables.hpp"
#include "elementary/reduction_tables.hpp"
#include "extended/format.hpp"
#include "extended/uint128.hpp"

namespace elementary {

using extended::Bits;
using extended::Outcome;
using extended::U128;

namespace {

// Error of B (|b| at 2^-135) from the reduction, in units of 2^-135: y errs
// by less than 2^-125 (below), times pi/2, plus the product's truncation:
// below 2^10.66 + 1 < 1700 units.
constexpr uint64_t kReducedError = 1700;

// sin b and 1 - cos b for |b| <= pi/1024 (or the tiny arguments), b = B at
// 2^-135 (B < 2^126.66), signs apart. Errors for an exact B; the error of B
// itself is added by the caller.
struct SinCosB {
    U128 sin;           // |sin b| at 2^-135
    U128 oneMinusCos;   // 1 - cos b at 2^-143
    uint64_t sinError;  // of sin, in units of 2^-135
};

SinCosB EvaluateB(U128 b) {
    using namespace extended;
    const Int128SinCosTables& t = kInt128SinCosTables;
    // z = b^2 at 2^-142 (truncated: below one unit; z < 2^125.3), zh = z at
    // 2^-78 (truncated: below 2^-78).
    const U128 z = MulHi128(b, b);
    const uint64_t zh = z.hi;

    // U = 1/3! - z (1/5! - z (1/7! - z/9!)): the inner levels in 64-bit fixed
    // point (scales in Int128SinCosTables; each product truncated, each
    // coefficient rounded: 1.5 units, plus z's 2^-78 times the level), so the
    // 1/5! level errs below 1.5 2^-70 + 2^-78 2^-12.3 < 2^-69.4; U at 2^-130
    // from the 128-bit z: 1.5 units of 2^-130 plus z dS5 < 2^-16.7 2^-69.4 =
    // 2^-86.1. The series' tail from b^11/11! is below 2^-117.1.
    uint64_t s = t.sinPoly[0];                   // 1/9! at 2^-82
    s = t.sinPoly[1] - (MulHi64(zh, s) >> 20);   // 1/7! at 2^-76: 78 + 82 - 76 = 84 = 64 + 20
    s = t.sinPoly[2] - (MulHi64(zh, s) >> 20);   // 1/5! at 2^-70
    const U128 u = Sub(t.sinInvFactorial3, ShiftRight(MulHi128x64(z, s), 18));  // 142 + 70 - 64 - 130 = 18
    // b^3 at 2^-149 (b^3 < 2^-25.05): truncated, and z's error times b:
    // below 1 + 2^-8 units. b^3 U at 2^-151: b^3 dU < 2^-25.05 2^-86.1 =
    // 2^-111.15 dominates; the truncations and dB3 U stay below 2^-150.
    const U128 b3 = MulHi128(b, z);
    const U128 b3u = MulHi128(b3, u);
    // sin b = B - b^3 U at 2^-135 (>> 16: below one unit). In units of
    // 2^-135 the error is at most 2 + 2^-111.15 2^135 (b^3 dU, bounded with
    // the actual b^3: b3 2^-149 2^-86.1 2^135 = b3 2^-100.1) + the tail
    // (b^11/11! 2^135 < 2^17.9, likewise b3 2^-149 b^8/11! 2^135 <=
    // b3 2^-105.6).
    SinCosB r;
    r.sin = Sub(b, ShiftRight(b3u, 16));
    r.sinError = 3 + (ShiftRight(b3, 100).lo + 1);

    // W = 1/4! - z (1/6! - z (1/8! - z/10!)): the inner levels in 64-bit
    // fixed point (1/6! level below 1.5 2^-73 + 2^-78 2^-15.3 < 2^-72.4),
    // W at 2^-132 from the 128-bit z: 1.5 units of 2^-132 plus z dC6 <
    // 2^-16.7 2^-72.4 = 2^-89.1. The tail from b^12/12! is below 2^-128.
    uint64_t c = t.cosPoly[0];                   // 1/10! at 2^-85
    c = t.cosPoly[1] - (MulHi64(zh, c) >> 20);   // 1/8! at 2^-79: 78 + 85 - 79 = 84
    c = t.cosPoly[2] - (MulHi64(zh, c) >> 20);   // 1/6! at 2^-73
    const U128 w = Sub(t.cosInvFactorial4, ShiftRight(MulHi128x64(z, c), 19));  // 142 + 73 - 64 - 132 = 19
    // z^2 at 2^-156 (z^2 < 2^-33.4), z^2 W at 2^-160: z^2 dW < 2^-33.4 2^-89.1
    // = 2^-122.5, truncations and dz2 W below 2^-158. 1 - cos b = z/2 -
    // z^2 W at 2^-143 (z at 2^-142 is z/2 at 2^-143; >> 17 below one unit):
    // error below 2^-122.5 + 2^-128 + 2^-142 < 2^-122.4 (2^20.6 units of
    // 2^-143).
    const U128 z2 = MulHi128(z, z);
    r.oneMinusCos = Sub(z, ShiftRight(MulHi128(z2, w), 17));
    return r;
}

// Error of 1 - cos b (at 2^-143) from EvaluateB, and the factor of B's own
// error in it: |d(1 - cos b)/db| = |sin b| <= 2^-8.35.
constexpr uint64_t kOneMinusCosError = uint64_t{1} << 21;

}  // namespace

Int128Evaluation Int128SinCosEvaluation(Bits x, bool cosine) {
    using namespace extended;
    const Int128SinCosTables& t = kInt128SinCosTables;
    const bool xNegative = (x.signExponent & 0x8000) != 0;
    const int e = (x.signExponent & kExponentMask) - kBias;  // -32 <= e <= 16383
    const uint64_t m = x.significand;

    int quadrant = 0, j = 0;
    bool bNegative = false;
    U128 b;                // |b| at 2^-135
    uint64_t bError = 0;  // in units of 2^-135
    if (e < -9) {
        // |x| < 2^-9 < pi/1024: b = |x|, exact (m 2^(e - 63) at 2^-135).
        b = ShiftLeft(U128{0, m}, e + 72);
    } else {
        // W = floor(2/pi 2^(e + 127)) modulo 2^192: bits e - 64 to e + 127
        // of 2/pi (reduction_tables.hpp; the earlier ones add multiples of
        // 4 to y). y 2^190 = m W modulo 2^192: m 2/pi 2^(e - 63) 2^190
        // modulo 4 2^190, short by m times W's truncation, less than 2^64
        // units of 2^-190. Y = floor(m W / 2^64) at 2^-126 (two integer bits,
        // y modulo 4): short by less than 2 units, so |dy| < 2^-125.
        const uint64_t w0 = TwoOverPiBitsEndingAt(e + 127);
        const uint64_t w1 = TwoOverPiBitsEndingAt(e + 63);
        const uint64_t w2 = TwoOverPiBitsEndingAt(e - 1);
        const U128 p0 = Mul64(m, w0);
        const U128 p1 = Mul64(m, w1);
        const uint64_t ylo = p0.hi + p1.lo;
        const U128 y = {p1.hi + m * w2 + (ylo < p0.hi ? 1u : 0u), ylo};

        // n = y rounded to a multiple of 2^-8 (y 2^8 to the nearest integer,
        // modulo 1024), g = y - n/256 at 2^-126, |g| <= 2^-9 (2^117 units).
        const uint64_t n = ((y.hi >> 53) + 1) >> 1;
        const U128 g0 = Sub(y, U128{n << 54, 0});
        const uint64_t gMask = 0 - (g0.hi >> 63);
        bNegative = gMask != 0;
        const U128 g = NegateIf(g0, gMask);
        quadrant = static_cast<int>((n >> 8) & 3);
        j = static_cast<int>(n & 255);
        // b = g pi/2 at 2^-135: (g 2^10 at 2^-136) (pi/2 at 2^-127) / 2^128,
        // truncated (one unit); pi/2 rounded to 2^-128 errs by g 2^-128 < 2^-137;
        // dy pi/2 < 2^-124.35 = 2^10.65 units.
        b = MulHi128(ShiftLeft(g, 10), t.piOver2);
        bError = kReducedError;
    }

    // sin x = [sin, cos, -sin, -cos](q) of (A + b); cos x the same with q + 1;
    // sin(-x) = -sin x.
    const int sel = quadrant + (cosine ? 1 : 0);
    const bool useCos = (sel & 1) != 0;
    bool negative = (sel & 2) != 0;
    if (!cosine && xNegative) negative = !negative;

    const SinCosB sc = EvaluateB(b);
    if (j == 0) {
        if (!useCos) {
            // sin b itself: at 2^-135 with its error plus B's (|d sin b/db|
            // <= 1).
            return {sc.sin, 135, sc.sinError + bError, negative != bNegative};
        }
        // cos b = 1 - (1 - cos b) at 2^-127: 1 - cos b >> 16 (below one unit
        // of 2^-127), its own error (2^21 units of 2^-143) and B's (times
        // |sin b| < 2^-8.35, from 2^-135 to 2^-143 units: 2^-0.35 units of
        // 2^-143 per unit of B) add below 2^5 + 2 units of 2^-127. Where
        // 1 - cos b < 2^-127 the value is 2^127, i.e. 1.
        U128 one = {uint64_t{1} << 63, 0};
        return {Sub(one, ShiftRight(sc.oneMinusCos, 16)), 127, 40, negative};
    }

    // j >= 1: A + b lies in [pi/1024, pi/2 - pi/1024] (|b| <= pi/1024), so
    // the result lies in [sin(pi/1024), 1), above 2^-8.35. At 2^-128 (sin A,
    // cos A < 1 for these j):
    //   F = M -+ X sin b - M (1 - cos b), M = sin A, X = cos A (sine) or
    //   M = cos A, X = -sin A (cosine),
    // X sin b at 2^-135 (MulHi128: one unit) then >> 7, M (1 - cos b) at 2^-143
    // then >> 15: below one unit of 2^-128 each. Errors in units of 2^-128:
    // table values rounded (half a unit each, the products at most 2^-8.35
    // of that), sin b's error and B's (units of 2^-135: / 2^7), 1 - cos b's
    // (units of 2^-143: / 2^15; B's part as above), truncations 2.
    const Int128SinCosTables::Entry& entry = t.table[j];
    const U128 mv = useCos ? entry.cos : entry.sin;
    const U128 xv = useCos ? entry.sin : entry.cos;
    const U128 xs = ShiftRight(MulHi128(xv, sc.sin), 7);
    const U128 mc = ShiftRight(MulHi128(mv, sc.oneMinusCos), 15);
    // The sign of X sin b: sin b has the sign of b; X is negative for the
    // cosine.
    const uint64_t subtract = (bNegative != useCos) ? ~uint64_t{0} : 0;
    const U128 f = Sub(Add(mv, NegateIf(xs, subtract)), mc);
    const uint64_t error = 4 + ((sc.sinError + bError) >> 7) + (kOneMinusCosError >> 15) + (bError >> 15);
    return {f, 128, error, negative};
}

namespace {

Outcome SinCos(Bits x, bool cosine) {
    using namespace extended;
    const Kind kind = Classify(x);
    switch (kind) {
        // inf - inf: the default NaN, as for the encodings the x87 rejects.
        case Kind::Unsupported:
        case Kind::Infinity: return {kDefaultNaN, FlagInvalid};
        case Kind::QuietNaN:
        case Kind::SignalingNaN: return PropagateNaN(x, kind);  // a signaling NaN quieted, invalid
        // |x| < 2^-32 (zeros and subnormals here, normal numbers below): sin x
        // = x (x^3/6 is below a quarter ulp), cos x = 1 (x^2/2 is below half an
        // ulp of 1 - 2^-64).
        case Kind::Zero: return {cosine ? kOne : x, 0};
        case Kind::Subnormal: return cosine ? Outcome{kOne, FlagInexact} : Outcome{x, FlagInexact | FlagUnderflow};
        default: break;
    }
    if (ExponentFieldOf(x) < kBias - 32) return cosine ? Outcome{kOne, FlagInexact} : Outcome{x, FlagInexact};
    return {Int128SinCosRounded(x, cosine), FlagInexact};
}

}  // namespace

Bits Int128SinCosRounded(Bits x, bool cosine) {
    Bits rounded;
    if (Int128RoundsToBits(Int128SinCosEvaluation(x, cosine), &rounded)) return rounded;
    return AccurateSinCosCore(x, cosine).value;
}

Outcome Int128Sin(Bits x) { return SinCos(x, false); }

Outcome Int128Cos(Bits x) { return SinCos(x, true); }

}  // namespace elementary
