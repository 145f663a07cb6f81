// First path of sin and cos of a double argument in double-double (SSE2)
// arithmetic. Unlike the x87 short path (one long chain of dependent
// extended operations), its products and sums mostly run side by side.
//
// x = k pi/1024 + r, |r| <= pi/2048 (Cody-Waite, three pieces of pi/1024),
// k = 512 q + j, and sin x, cos x = +-sin(a + r) or +-cos(a + r) with
// a = j pi/1024 from the short path's table of the first quadrant;
// f(a + r) = M cos r + X sin r with M, X = sin a, cos a or cos a, -sin a.

#include <cmath>
#include <cstdint>

#include "solver/elementary_first.hpp"
#include "solver/elementary_tables.hpp"

namespace elementary {
namespace {

// 1024/pi rounded to 53 bits; pi/1024 = P1 + P2 + P3 + d, P1 and P2
// truncated to 36 significant bits, P3 rounded to 53, |d| < 2^-139.
// (tests/elementary/first_path_test.cpp checks them against MPFR.)
constexpr double kInvPiOver1024 = 0x1.45f306dc9c883p+8;
constexpr double kP1 = 0x1.921fb5444p-9;
constexpr double kP2 = 0x1.68c234c4cp-48;
constexpr double kP3 = 0x1.98a2e03707345p-86;
// 1/6 = kSixthHi + kSixthLo to 2^-110.
constexpr double kSixthHi = 0x1.5555555555555p-3;
constexpr double kSixthLo = 0x1.5555555555555p-57;

// A table value hi1 + hi2 + lo (error below 2^-117) as a double pair:
// hi1 + hi2 is a fast two-sum (hi2 is the lower piece), its error plus lo
// (below 2^-52 |hi|) is rounded once: relative error below 2^-105.8.
[[gnu::always_inline]] inline DoublePair FromPieces(const TrigPieces& p) {
    const DoublePair s = FastTwoSumD(p.hi1, p.hi2);
    return {s.hi, s.lo + p.lo};
}

template <class P>
[[gnu::always_inline]] inline DoublePair SinCosFirst(double x, bool cosine) {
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
    const double a1 = x - kd * kP1;
    const DoublePair s = TwoSumD(a1, -(kd * kP2));
    double rh = s.hi;
    double rl = s.lo - kd * kP3;

    const int j = static_cast<int>(k & 511);
    const int sel = static_cast<int>((k >> 9) & 3) + (cosine ? 1 : 0);
    const bool useCos = (sel & 1) != 0;
    const TrigShortEntry& e = kTrigShortTable[j];
    const TrigPieces& mp = useCos ? e.cos : e.sin;
    const TrigPieces& xp = useCos ? e.sin : e.cos;
    if (useCos) {
        // cos(a + r) = cos a cos r + sin a sin(-r).
        rh = -rh;
        rl = -rl;
    } else if (j == 0 && std::fabs(rh) < 0x1p-16) {
        return {__builtin_nan(""), __builtin_nan("")};
    }
    const DoublePair m = FromPieces(mp);
    const DoublePair xv = FromPieces(xp);

    // z = r^2: rh^2 exact, 2 rh rl (below 2^-70.3) and its sum rounded
    // (below 2^-122), rl^2 (below 2^-124) dropped; |z.hi| < 2^-18.68.
    DoublePair z = P::TwoProd(rh, rh);
    z.lo = z.lo + (2.0 * rh) * rl;
    const double* g = kInvFactorialD;

    // sin r = r + r z (-1/6 + ps), ps = z (1/5! - z (1/7! - z/9!)) (below
    // 2^-25.6) in doubles on z.hi: errors below 2^-77 (three roundings, the
    // coefficients' and z.lo's share each below 2^-78.6); truncation after
    // r^9 below 2^-118 |r|. -1/6 + ps is a fast two-sum plus the low part of
    // 1/6. The products by z and r (Mul22, 2^-102 each) leave the r^3 term
    // v (below 2^-30.6) with absolute error below 2^-105, relative to sin r
    // below 2^-95.6; sn = rh + v.hi is a fast two-sum (|v| < 2^-21 |r|).
    const double zh = z.hi;
    const double ps = zh * (g[5] - zh * (g[7] - zh * g[9]));
    const DoublePair c3 = FastTwoSumD(-kSixthHi, ps);
    const DoublePair w = Mul22<P>(z, {c3.hi, c3.lo - kSixthLo});
    const DoublePair v = Mul22<P>({rh, rl}, w);
    const DoublePair sr = FastTwoSumD(rh, v.hi);
    const DoublePair sn = {sr.hi, sr.lo + (rl + v.lo)};

    // cos r - 1 = z (-1/2 + pc), pc = z (1/4! - z (1/6! - z/8!)) (below
    // 2^-23.3): errors below 2^-74.7 as for ps; truncation after r^8 below
    // 2^-115. The product by z leaves cm (below 2^-19.68) with absolute
    // error below 2^-93.3.
    const double pc = zh * (g[4] - zh * (g[6] - zh * g[8]));
    const DoublePair c2 = FastTwoSumD(-0.5, pc);
    const DoublePair cm = Mul22<P>(z, c2);

    // f = M + M (cos r - 1) + X sin r. The result is at least M/2.01 for
    // j > 0 (a + r stays pi/2048 (1 - 2^-35) away from 0 and pi/2) and above
    // 2^-9.36, so |X sin r| < 1.01 |f|; for j = 0 in the sine M = 0 and f =
    // sin r. Errors relative to f: M cm's below 2^-92.3, X sin r's below
    // 2^-95.5, the reduction's below 2^-105.6 (2^-99 for j = 0, |r| >=
    // 2^-16), the table's below 2^-104.8, the two products' (Mul22) below
    // 2^-100.9, the final sums' below 2^-102. Total below 2^-91.8;
    // kTrigFirstError = 2^-90. M + M cm is a fast two-sum (|M cm| < 2^-19 M),
    // the sum with X sin r a two-sum (M may be 0); lo is not normalized
    // (|lo| < 2^-50 |hi|).
    const DoublePair b = Mul22<P>(m, cm);
    const DoublePair a = Mul22<P>(xv, sn);
    const DoublePair h1 = FastTwoSumD(m.hi, b.hi);
    const DoublePair h2 = TwoSumD(h1.hi, a.hi);
    const double lo = (h1.lo + h2.lo) + ((m.lo + b.lo) + a.lo);
    if ((sel & 2) != 0) return {-h2.hi, -lo};
    return {h2.hi, lo};
}

}  // namespace

[[gnu::target("fma")]] DoublePair FirstSinCosFused(double x, bool cosine) {
    return SinCosFirst<FusedProduct>(x, cosine);
}

DoublePair FirstSinCosSplit(double x, bool cosine) { return SinCosFirst<SplitProduct>(x, cosine); }

}  // namespace elementary
