#pragma once

// The first path of exp of an extended argument in double-double (SSE2)
// arithmetic, a template over the product variant (first_double_double.hpp)
// inlined into the entries that use it: first.cpp (both builds) and
// x87_first.cpp (with the x87's rounding test). The argument arrives as the
// exact sum xh + xl, xh = x rounded (x87 build: two 8-byte stores on the
// x87) or truncated (software type's build: the leading 53 bits of the
// significand) to a double, 2^-63 <= |x| < 2^9, xl = x - xh; the
// evaluation's products and sums mostly run side by side.
//
// x = k ln2/256 + r, |r| < 2^-9.4 (Cody-Waite, three pieces of ln2/256),
// k = 256 m + j, exp(x) = 2^m T exp(r), T = 2^(j/256) from a table of
// double-doubles; 2^m (|m| <= 739) is applied to T at once, exactly.

#include <cstdint>

#include "elementary/first.hpp"
#include "elementary/first_double_double.hpp"
#include "elementary/first_tables.hpp"

namespace elementary {

template <class P>
[[gnu::always_inline]] inline FirstEvaluation FirstExp(double xh, double xl) {
    constexpr double kInvLn2Over256 = kFirstExpReduction.invLn2Over256;
    constexpr double kC1 = kFirstExpReduction.c1;
    constexpr double kC2 = kFirstExpReduction.c2;
    constexpr double kC3 = kFirstExpReduction.c3;

    // k = nearest integer to RN(xh C), C = 256/ln2 to 53 bits: |xh| <= 2^9
    // and |xh C| < 2^17.53, so k misses the nearest integer to x 256/ln2 by less than
    // 2^-34 (the errors of C, of the product and of xh, each 2^-52 relative
    // at most), |r| < (1/2 + 2^-34) ln2/256 + 2^-25.4 < 2^-9.52, |k| < 2^17.53.
    int64_t k;
    const double kd = NearestIntegerD(xh * kInvLn2Over256, &k);
    // k c1 and k c2 are exact (18 + 35 bits). xh - k c1 is exact: for k != 0,
    // |x| > 2^-10, both are multiples of 2^-62 and their difference lies
    // below 2^-9.5. xl - k c2 is exact: xl and k c2 are multiples of 2^-78
    // (xl of 2^(e-63) for x in [2^e, 2^(e+1)), e >= -10) and the difference lies below 2^-25.3. (For
    // k = 0 both are the unchanged xh and xl.) The two-sum of the two is
    // exact; rl = its error - k c3 (below 2^-60.9), k c3 and the sum each
    // rounded below 2^-113; the truncation of ln2/256 (below 2^-136 times
    // k): |r - (rh + rl)| < 2^-112.
    const double a1 = P::MulSub(xh, kd, kC1);
    const double u = P::MulSub(xl, kd, kC2);
    const DoubleDouble s = TwoSumD(a1, u);
    const double rh = s.hi;
    const double rl = s.lo - kd * kC3;

    // T 2^m = th + tl: the table's entry (below 2^-106 relative, |tl| <=
    // 2^-53 th), each scaled exactly by 2^m.
    const DoubleDouble& t = kFirstExpTable[k & 255];
    const double p2m = PowerOfTwoD(static_cast<int>(k >> 8));
    const double th = t.hi * p2m;
    const double tl = t.lo * p2m;

    // exp(rh + rl) = exp(rh) (1 + rl) up to rl^2 (below 2^-121), and
    // exp(rh) = 1 + rh + rh^2/2 + c, c = rh^3 (1/3! + rh/4! + ... + rh^4/7!)
    // (truncated after rh^7: below 2^-90.5). z = rh^2 = zh + zl exactly.
    // th c = RN(th RN(zh rh)) P with P by Estrin's scheme in plain doubles
    // (coefficients from 1/3! on rounded to 53 bits), formed beside th's
    // other terms: relative error below 2^-50.3, |c| < 2^-30.8, so below
    // 2^-81.1 th. small = rl + rh rl + zl/2 (below 2^-60.5): its roundings
    // and that of th small below 2^-112 th; rl (rh^2/2 + c) dropped (below
    // 2^-80.4).
    const DoubleDouble z = P::TwoProd(rh, rh);
    const double zh = z.hi;
    const double* g = kInvFactorialD;
    const double poly = (g[3] + rh * g[4]) + zh * ((g[5] + rh * g[6]) + zh * g[7]);
    const double thc = (th * (zh * rh)) * poly;
    const double small = rl + (rh * rl + 0.5 * z.lo);

    // T exp(r) = th + th rh + th zh/2 + th c + th small + tl (1 + rh + zh/2)
    // + the dropped tl c (below 2^-83.6 th). th rh and th zh/2 are exact
    // products, summed into hi by two fast two-sums (|th| > |th rh| and the
    // partial sum > 0.99 th > |th zh/2|); the low sum of terms below 2^-30.6
    // th rounded below 5 * 2^-83.6 th. Total, with the reduction's and the
    // table's errors, below 2^-79.2 relative to the result (> 0.998 th);
    // kFirstExpError = 2^-78.
    const DoubleDouble p1 = P::TwoProd(th, rh);
    const DoubleDouble p2 = P::TwoProd(th, 0.5 * zh);
    const DoubleDouble s1 = FastTwoSumD(th, p1.hi);
    const DoubleDouble s2 = FastTwoSumD(s1.hi, p2.hi);
    // thc, the last term ready, is added last.
    const double lo = (((s1.lo + s2.lo) + (p1.lo + p2.lo)) + (th * small + (tl + tl * (rh + 0.5 * zh)))) + thc;
    // The rounding test's e from th (ready early): the error is below E =
    // kFirstExpError |hi + lo| < kFirstExpError 1.002 th, so e = 2
    // kFirstExpError (1 + 2^-8) th >= 2 E, and |lo| < 2^-29 |hi| <= 2^48 e
    // (FirstEvaluation).
    const double err = th * (2 * kFirstExpError * (1 + 0x1p-8));
    return {s2.hi, lo, err};
}

}  // namespace elementary
