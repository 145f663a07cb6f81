// The x87 path in pairs of exp: a longer evaluation in pairs of extended
// numbers (x87_pair.hpp), for the x87 ladder (elementary.hpp) where the
// rounding test of the first or of the short path cannot decide; its own
// test (RoundsSurely, error bound kPairExpError) hands about one call in
// 2^21 to the accurate path.
//
// x = (256 m + j) ln2/256 + r, |r| < 2^-9.5 (ln2/512 and the rounding of k),
// and exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from a table of three
// pieces (kX87ExpTable, shared with the short path).

#include <cstdint>

#include "elementary/first_tables.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_pair.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {

// T exp(r) = hi + lo as ShortExp, with relative error below 2^-90.5; the
// result is (hi + lo) * 2^scale.
Pair PairExp(long double x, int* scale) {
    const X87ExpConstants& c = kX87Exp;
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
    // kPairExpError = 2^-87 keeps a margin over this sum of bounds.
    const X87ExpEntry& tj = kX87ExpTable[k & 255];
    const long double h1 = tj.hi1, h2 = tj.hi2, tl = tj.lo;  // exact conversions
    const long double th = h1 + h2;
    const Pair p = TwoProdSplit(th, h1, h2, rh);
    const Pair s1 = FastTwoSum(th, p.hi);
    const Pair s2 = FastTwoSum(s1.hi, h1 * halfR1sq);
    const long double small = (s1.lo + s2.lo) + (p.lo + (h2 * halfR1sq + tl * (1.0L + (rh + halfR1sq))));
    *scale = static_cast<int>(k >> 8);
    return FastTwoSum(s2.hi, small + th * rest);
}

}  // namespace elementary
