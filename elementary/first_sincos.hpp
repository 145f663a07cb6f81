#pragma once

// The first path of sin and cos of a double argument in double-double (SSE2)
// arithmetic, a template over the product variant (first_double_double.hpp)
// inlined into the entries that use it: first.cpp (both builds) and
// x87_first.cpp (with the x87's rounding test). Its products and sums mostly
// run side by side, where a chain of dependent extended operations would
// wait on each.
//
// x = k pi/1024 + r, |r| <= pi/2048 (Cody-Waite, three pieces of pi/1024),
// k = 512 q + j, and sin x, cos x = +-sin(a + r) or +-cos(a + r) with
// a = j pi/1024 from a table of double-doubles over the first quadrant;
// f(a + r) = M cos r + X sin r with M, X = sin a, cos a or cos a, -sin a.
// The evaluation carries just enough for its rounding test to decide nearly
// every call (about one in 2^12 is handed over): the terms of r^3 and beyond
// in plain doubles, whose error the test's bound follows term by term.

#include <cmath>
#include <cstdint>

#include "elementary/first.hpp"
#include "elementary/first_double_double.hpp"
#include "elementary/first_tables.hpp"

namespace elementary {

template <class P>
[[gnu::always_inline]] inline FirstEvaluation FirstSinCos(double x, bool cosine) {
    // The reduction's constants (first.hpp).
    constexpr double kInvPiOver1024 = kFirstSinCosReduction.inversePiOver1024;
    constexpr double kP1 = kFirstSinCosReduction.p1;
    constexpr double kP2 = kFirstSinCosReduction.p2;
    constexpr double kP3 = kFirstSinCosReduction.p3;

    // k = nearest integer to RN(x C), C = 1024/pi to 53 bits: k misses the
    // nearest integer to x*1024/pi by less than 2^-36.5 (|x| < 2^8), so
    // |r| < (1/2 + 2^-36.5) pi/1024 < 2^-9.34, and |k| < 2^17.
    int64_t k;
    const double kd = NearestIntegerD(x * kInvPiOver1024, &k);
    // k P1 and k P2 are exact (17 + 36 bits). x - k P1 is exact: for k != 0,
    // |x| > 2^-10, so both are multiples of 2^-62 and, within 2^-9 of each
    // other (|k (pi/1024 - P1)| < 2^-30), their difference has at most 53
    // bits. The two-sum with -k P2 is exact; k P3 (below 2^-68.4) and the sum
    // into rl are rounded: below 2^-122 + 2^-115.3, with the truncation of
    // pi/1024 (k d < 2^-122) |r - (rh + rl)| < 2^-115, |rl| < 2^-62.3.
    const double a1 = P::MulSub(x, kd, kP1);
    const DoubleDouble s = TwoSumD(a1, -(kd * kP2));
    double rh = s.hi;
    double rl = s.lo - kd * kP3;

    // f(a + r) = M cos r + X sin r, a = j pi/1024, with M, X = sin a, cos a,
    // or cos a, -sin a (then r's sign changes instead: cos(a + r) = cos a
    // cos r + sin a sin(-r)); the table's entries err below 2^-106 relative.
    const int j = static_cast<int>(k & 511);
    const int sel = static_cast<int>((k >> 9) & 3) + (cosine ? 1 : 0);
    const bool useCos = (sel & 1) != 0;
    const double* t = kFirstSinCosTable[j].v;
    const int mAt = useCos ? 2 : 0;
    const DoubleDouble m = {t[mAt], t[mAt + 1]};
    const DoubleDouble xv = {t[2 - mAt], t[3 - mAt]};
    if (useCos) {
        rh = -rh;
        rl = -rl;
    } else if (j == 0 && std::fabs(rh) < 0x1p-16) {
        return {__builtin_nan(""), __builtin_nan(""), 0.0};
    }

    // The errors below are absolute; |M|, |X| <= 1. The result is above
    // 2^-9.36 and at least |M|/2.01 for j > 0 (a + r stays pi/2048 (1 -
    // 2^-35) away from 0 and pi/2), and sin r for j = 0 (|r| >= 2^-16 here).
    //
    // z = r^2: zh + zl = rh^2 exactly, 2 rh rl (below 2^-70.7) added to zl
    // (rounded below 2^-123), rl^2 dropped (below 2^-124); |zh| < 2^-18.68.
    DoubleDouble z = P::TwoProd(rh, rh);
    z.lo = z.lo + (2.0 * rh) * rl;
    const double zh = z.hi;
    const double* g = kInvFactorialD;

    // X r = X.hi rh (exact) + X.hi rl (1 - rh^2/2) + X.lo rh: the r^2 rl
    // term of sin r's cube (below 2^-82) rides with rl here; roundings below
    // 2^-114, X.lo rl and the r^4 rl term below 2^-110.
    const DoubleDouble xr = P::TwoProd(xv.hi, rh);
    const double xrLow = xv.hi * (rl - (0.5 * zh) * rl) + xv.lo * rh;

    // M (cos r - 1) = M.hi (-zh/2) (exact) + M.lo (-zh/2) + M.hi (cq - zl/2),
    // cq = zh^2 (1/4! - zh/6!) below 2^-41.9 with relative error below 2^-50
    // (coefficients to 53 bits, four roundings; z.lo's share of z^2 below
    // 2^-90): below 2^-91.9 |M|; truncation after r^6 below 2^-90 |M|; the
    // two products and their sum rounded below 2^-94 |M|. Together below
    // 2^-89.2 |M|.
    const double halfZ = -0.5 * zh;
    const DoubleDouble mz = P::TwoProd(m.hi, halfZ);
    const double cq = (zh * zh) * (g[4] - zh * g[6]);
    const double mzLow = m.lo * halfZ + m.hi * (cq - 0.5 * z.lo);

    // X (sin r - r) = X.hi rh (zh poly) with poly = -1/3! + zh/5! - zh^2/7!
    // (rh for r: the rl terms went to X r), below 2^-30.6; the truncation
    // after r^7 below 2^-102.6, which is below 2^-93 |f| (for j = 0, f = sin
    // r, r^8/9! relative). xs = RN(X.hi rh) (zh poly) as computed: the
    // roundings of zh, of X.hi rh, of the coefficients and of poly's last
    // sum, of zh poly and of the product (each a relative 2^-53) and the
    // dropped X.lo: relative error below 2^-50.1 of xs.
    const double poly = (zh * g[5] - g[3]) - (zh * zh) * g[7];
    const double w = xr.hi * zh;
    const double xs = w * poly;

    // f = M.hi + X.hi rh + M.hi (-zh/2) + low: two fast two-sums into hi
    // (|M.hi| > |X r| unless M = 0, then the first is exact too; the partial
    // sum exceeds the next term by far), low = their errors, the products'
    // errors, the low terms above and xs: eight roundings of sums whose
    // magnitudes stay below |xs| + 2^-41.8 |M| + 2^-51 (|M| + |X r|), so
    // below 2^-50 |xs| + 2^-90.6 (|M| + |f|).
    const DoubleDouble s1 = FastTwoSumD(m.hi, xr.hi);
    const DoubleDouble s2 = FastTwoSumD(s1.hi, mz.hi);
    const double lo = (((s1.lo + s2.lo) + (xr.lo + mz.lo)) + ((xrLow + mzLow) + m.lo)) + xs;

    // The bound: 2^-50.1 |xs| + 2^-50 |xs| from xs and the sums; from the M
    // terms and the sums below 2^-89.2 |M| + 2^-90.6 (|M| + |f|), the
    // truncation of sin r, the table and the reduction below 2^-93 |f| (|f|
    // >= 2^-16), which with |M| <= 2.01 |f| and |f| <= 1.0001 |s1.hi| is
    // below 2^-87.4 |s1.hi|. So the error is below E = 2^-49.05 |xs| +
    // 2^-87.4 |s1.hi|, and e = 2^-48 0.1667 |w| + 2^-85 |s1.hi| >= 2^-48
    // |xs| + 2^-85 |s1.hi| >= 2 E (FirstEvaluation; |lo| <= |xs| + 2^-40.8
    // |s1.hi| <= 2^48 e). It is formed from w rather than xs, off the path
    // to lo.
    const double err = (0x1p-48 * 0.1667) * std::fabs(w) + 0x1p-85 * std::fabs(s1.hi);
    if ((sel & 2) != 0) return {-s2.hi, -lo, err};
    return {s2.hi, lo, err};
}

}  // namespace elementary
