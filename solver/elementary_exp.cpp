// exp of an extended argument, correctly rounded to nearest (Ziv: a fast
// evaluation in double-extended arithmetic, a rounding test, and the accurate
// path of elementary_accurate.cpp where the test cannot decide).
//
// Fast path: x = (256 m + j) ln2/256 + r, |r| < 2^-9.5 (ln2/512 and the
// rounding of k), and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from
// a table of three pieces.

#include <cmath>

#include "solver/elementary.hpp"
#include "solver/elementary_bits.hpp"
#include "solver/elementary_internal.hpp"
#include "solver/elementary_tables.hpp"

namespace elementary {

// Error of the fast path relative to the result, bounded in FastExp below;
// the rounding test gets twice the bound to cover its own roundings.
const long double kExpFastError = 0x1p-87L;

namespace {

// Lowest x on the fast path: there m >= -16381, so every result is normal
// and the final scaling by 2^m exact. Tiny arguments need no case of their
// own: with k = 0 and r = x the result rounds to 1.
constexpr long double kFastLow = -11354.0L;

[[gnu::always_inline]] inline Pair FastExp(long double x, int* scale) {
    const ExpConstants& c = kExp;
    // k = nearest integer to x*256/ln2, |k| < 2^23.
    const long double shifted = x * c.invLn2Over256 + kShifter;
    const int64_t k = IntegerOfShifted(shifted);
    const long double kr = shifted - kShifter;

    // r = x - k ln2/256 = rh + rl. k*c1, k*c2a, k*c2b are exact. x - k*c1 is
    // exact (Sterbenz: for k != 0 the two are within a factor 2), and so is
    // t - k*c2a: for k != 0, |x| > 2^-10, so x, k*c1 and k*c2a are multiples
    // of 2^-73 (c2a has its last bit at 2^-72) and |t - k*c2a| < 2^-9.4. The
    // two-sum is exact; rl = its error minus k*c3 is below 2^-73 (not
    // normalized: no term below needs |rl| <= ulp(rh)). k*c3's rounding and
    // the truncation of ln2/256 (c3 has 53 bits) leave |error of r| < 2^-133.
    const long double t = (x - kr * c.c1) - kr * c.c2a;
    const Pair s0 = TwoSum(t, -(kr * c.c2b));
    const long double rh = s0.hi;
    const long double rl = s0.lo - kr * c.c3;

    // exp(r) - 1 = rh + rl + r^2/2 + r^3 P(r), |r| < 2^-9.5.
    // r^2/2 = R1^2/2 + R2 (2 R1 + R2)/2 + rh rl + rl^2/2 with the 16-bit split
    // rh = R1 + R2: R1^2/2 has 32 bits; R2 (2 R1 + R2)/2 (< 2^-35) is rounded
    // (error < 2^-99); rl^2/2 < 2^-147 is dropped. The cubic and higher terms
    // (< 2^-31) use rh in long double: relative error below 2^-61 from the
    // roundings and from dropping rl (3 rl/rh of r^3/6, so r^2 rl/2 < 2^-92
    // absolute), so below 2^-92; the coefficients from 1/4! on are rounded to
    // 53 bits (error below 2^-95); the truncation after r^8 below 2^-103.
    const double* f = kInvFactorialD;  // 1/n! to 53 bits: enough from r^4 on
    const Pair r16 = Split(rh, kSplit48);
    const long double halfR1sq = (r16.hi * r16.hi) * 0.5L;
    const long double z = rh * rh;
    const long double poly =
        rh * z * ((kInvFactorial[3] + rh * f[4]) + z * ((f[5] + rh * f[6]) + z * (f[7] + rh * f[8])));
    const long double rest = rl + ((r16.lo * (2.0L * r16.hi + r16.lo)) * 0.5L + rh * rl) + poly;  // < 2^-30.9

    // exp(x) = 2^m T (1 + e), T = 2^(j/256) = th + tl, th = hi1 + hi2 (32-bit
    // pieces), e = rh + R1^2/2 + rest:
    //   T (1 + e) = th + th rh + hi1 R1^2/2 + hi2 R1^2/2 + th rest + tl (1 + e).
    // th rh is exact (Dekker), hi1 R1^2/2 and hi2 R1^2/2 are exact (32-bit
    // factors); th rest is rounded with error below 2^-93 and the small terms
    // (< 2^-50) are summed first, so the low sum errs below 2^-93; tl e's
    // dropped term (tl times the cubic) is below 2^-94, T's own error below
    // 2^-117. Total: |error| < 2^-90.5 relative (T (1 + e) > 0.99);
    // kExpFastError = 2^-87 keeps a margin over this sum of bounds.
    const ExpTableEntry& tj = kExpTable[k & 255];
    const long double h1 = tj.hi1, h2 = tj.hi2, tl = tj.lo;  // exact conversions
    const long double th = h1 + h2;
    const Pair p = TwoProdSplit(th, h1, h2, rh);
    const Pair s1 = FastTwoSum(th, p.hi);
    const Pair s2 = FastTwoSum(s1.hi, h1 * halfR1sq);
    const long double small = (s1.lo + s2.lo) + (p.lo + (h2 * halfR1sq + tl * (1.0L + (rh + halfR1sq))));
    *scale = static_cast<int>(k >> 8);
    return FastTwoSum(s2.hi, small + th * rest);
}

}  // namespace

FastApprox ExpFastApprox(long double x) {
    int scale = 0;
    const Pair y = FastExp(x, &scale);
    return {y, scale, true};
}

}  // namespace elementary

long double ExtExp(long double x) {
    using namespace elementary;
    const ExtBits b = BitsOf(x);
    // Quiet comparisons: false for NaN, raising nothing.
    if (std::isgreaterequal(x, kFastLow) && std::islessequal(x, kExp.overflowBound)) {
        int scale;
        const Pair y = FastExp(x, &scale);
        if (RoundsSurely(y, 2.0L * kExpFastError)) {
            // Next to the overflow bound scale can be 16384 (with y < 1),
            // beyond the largest power of two.
            return scale > 16383 ? (y.hi * 2.0L) * Pow2(scale - 1) : y.hi * Pow2(scale);
        }
        return AccurateExp(x).value;
    }
    if ((b.signExp & kExpMask) == kExpMask) {
        // NaN: propagate (a signaling NaN raises invalid); -inf -> +0; +inf -> +inf.
        if ((b.mantissa << 1) != 0) return x + x;
        return (b.signExp & 0x8000) ? 0.0L : x;
    }
    if (x > kExp.overflowBound) {
        const long double huge = 0x1p16383L;
        return huge * huge;  // +inf, raising overflow
    }
    if (x <= kExp.zeroBound) {
        const long double tiny = 0x1p-16382L;
        return tiny * tiny;  // +0, raising underflow and inexact
    }
    return AccurateExp(x).value;  // subnormal results
}
