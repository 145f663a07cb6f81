// exp of an extended argument, correctly rounded to nearest (Ziv): a short
// evaluation mostly in plain extended arithmetic, a rounding test; where it
// cannot decide, a longer evaluation in double-extended arithmetic and its
// rounding test; and last the accurate path of elementary_accurate.cpp.
//
// Both evaluations: x = (256 m + j) ln2/256 + r, |r| < 2^-9.5 (ln2/512 and
// the rounding of k), and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256)
// from a table of three pieces.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "elementary/elementary.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {

// Errors of the two evaluations relative to the result, bounded in ShortExp
// and PairExp below; each rounding test gets twice the bound to cover its own
// roundings.
const long double kExpShortError = 0x1p-71L;
const long double kExpPairError = 0x1p-87L;

namespace {

// Lowest x of both evaluations: there m >= -16381, so every result is normal
// and the final scaling by 2^m exact. Tiny arguments need no case of their
// own: with k = 0 and r = x the result rounds to 1.
constexpr long double kFastLow = -11354.0L;

// T exp(r) = hi + lo, T = 2^(j/256), with relative error below 2^-71.4; the
// result is (hi + lo) * 2^scale. hi = th (below), lo (|lo| < 2^-8.3 |hi|) is
// not normalized: the rounding test adds the two. The bound is loose enough
// that a few roundings of plain extended arithmetic do the whole evaluation;
// about one call in 2^6 leaves the rounding test undecided and goes on to
// PairExp. Where |m| <= 1022 the factor 2^m is applied to T's pieces here
// (exactly: all values stay normal and finite) and scale is 0.
[[gnu::always_inline]] inline Pair ShortExp(long double x, int* scale) {
    // k = nearest integer to RN(x C), C = 256/ln2 rounded to 53 bits, |k| <
    // 2^23; x C errs below 2^-52.9 |x 256/ln2| < 2^-31 (|x| < 2^13.5), so
    // r = x - k ln2/256, |r| < 2^-9.5.
    long double kr;
    const int64_t k = IntegerNear(x * kShort.invLn2Over256, &kr);
    // t = x - k c1 is exact (Sterbenz: for k != 0 the two lie within a
    // factor 2, since c1 falls short of ln2/256 by far more than 2^-52.9).
    // k c2 (c2 = ln2LowHi, the 53 leading bits of ln2Low: an 8-byte load;
    // |k c2| < 2^-25.9) errs below 2^-90; c1 + c2 falls short of ln2/256 by
    // below 2^-110 + 2^-114, so by below 2^-86.9 after the factor k; and r =
    // RN(t - k c2) (|r| < 2^-9.5) errs below 2^-74: so r errs below 2^-73.9.
    const long double r = (x - kr * kExp.c1) - kr * kShort.ln2LowHi;

    // exp(r) - 1 = w = r + q, q = r^2/2 + ... + r^6/6! (below 2^-20),
    // evaluated by Estrin's scheme: roundings below 2^-82, coefficients from
    // 1/3! on rounded to 53 bits (below 2^-85), truncation below 2^-78.
    // w (below 2^-9.4) is rounded once more: below 2^-74.
    const long double z = r * r;
    const double* g = kInvFactorialD;
    const long double q = z * (0.5L + r * g[3]) + (z * z) * ((g[4] + r * g[5]) + z * g[6]);
    const long double w = r + q;

    // T exp(r) = th + (tl + th w), th = hi1 + hi2 exact (T rounded to 64
    // bits), tl = lo. th w (below 2^-8.4) and its sum with tl are each
    // rounded with error below 2^-73. Relative
    // to the result (>= 0.99 th, th >= 1): below 2^-73.9 + 2^-74 + 2 * 2^-73
    // + 2^-77 < 2^-71.4; kExpShortError = 2^-71.
    const ExpTableEntry& e = kExpTable[k & 255];
    const int m = static_cast<int>(k >> 8);
    long double p = 1.0L;
    *scale = m;
    if (m >= -1022 && m <= 1023) {
        p = PowerOfTwoD(m);
        *scale = 0;
    }
    const long double th = (static_cast<long double>(e.hi1) + e.hi2) * p;
    return {th, e.lo * p + th * w};
}

// T exp(r) = hi + lo as ShortExp, with relative error below 2^-90.5.
[[gnu::noinline]] Pair PairExp(long double x, int* scale) {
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
    // kExpPairError = 2^-87 keeps a margin over this sum of bounds.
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

// v * 2^scale for -16381 <= scale <= 16384 and a normal result; exact.
inline long double Scale(long double v, int scale) {
    if (scale >= -1022 && scale <= 1023) return v * PowerOfTwoD(scale);
    // Next to the overflow bound scale can be 16384 (with v < 1), beyond the
    // largest power of two.
    return scale > 16383 ? (v * 2.0L) * Pow2(scale - 1) : v * Pow2(scale);
}

}  // namespace

FastApprox ExpShortApprox(long double x) {
    int scale = 0;
    const Pair y = ShortExp(x, &scale);
    return {y, scale, true};
}

FastApprox ExpPairApprox(long double x) {
    int scale = 0;
    const Pair y = PairExp(x, &scale);
    return {y, scale, true};
}

}  // namespace elementary

long double ExtExpOfPair(double xh, double xl) {
    using namespace elementary;
    long double rounded = gFirstPathUsesFma ? ExpRoundedFused(xh, xl) : ExpRoundedSplit(xh, xl);
    if (!std::isnan(rounded)) return rounded;
    // x = xh + xl exactly in the extended format.
    const long double x = static_cast<long double>(xh) + xl;
    int scale;
    if (RoundsSurely(PairExp(x, &scale), 2.0L * kExpPairError, &rounded)) return Scale(rounded, scale);
    return AccurateExp(x).value;
}

long double ExtExpGeneral(long double x) {
    using namespace elementary;
    // |x| < 2^13 lies inside [-11354, overflow bound]: one comparison with a
    // constant that loads in 4 bytes (the bounds are 10-byte loads); the rest
    // of that range by two more. Quiet comparisons: false for NaN, raising
    // nothing.
    if (std::isless(__builtin_fabsl(x), 0x1p13L) ||
        (std::isgreaterequal(x, kFastLow) && std::islessequal(x, kExp.overflowBound))) {
        int scale;
        long double rounded;
        if (RoundsSurely(ShortExp(x, &scale), 2.0L * kExpShortError, &rounded))
            return scale == 0 ? rounded : Scale(rounded, scale);
        if (RoundsSurely(PairExp(x, &scale), 2.0L * kExpPairError, &rounded)) return Scale(rounded, scale);
        return AccurateExp(x).value;
    }
    const extended::Bits b = BitsOf(x);
    if ((b.signExponent & extended::kExponentMask) == extended::kExponentMask) {
        // NaN: propagate (a signaling NaN raises invalid); -inf -> +0; +inf -> +inf.
        if ((b.significand << 1) != 0) return x + x;
        return (b.signExponent & 0x8000) ? 0.0L : x;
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
