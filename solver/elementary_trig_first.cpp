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

// The reduction's constants (elementary_first.hpp).
constexpr double kInvPiOver1024 = kTrigFirstReduction.inversePiOver1024;
constexpr double kP1 = kTrigFirstReduction.p1;
constexpr double kP2 = kTrigFirstReduction.p2;
constexpr double kP3 = kTrigFirstReduction.p3;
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
[[gnu::always_inline]] inline FirstEvaluation SinCosFirst(double x, bool cosine) {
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
        return {__builtin_nan(""), __builtin_nan(""), 0.0};
    }
    const DoublePair m = FromPieces(mp);
    const DoublePair xv = FromPieces(xp);

    // z = r^2: rh^2 exact, 2 rh rl (below 2^-70.3) and its sum rounded
    // (below 2^-122), rl^2 (below 2^-124) dropped; |z.hi| < 2^-18.68.
    DoublePair z = P::TwoProd(rh, rh);
    z.lo = z.lo + (2.0 * rh) * rl;
    const double zh = z.hi;
    const double* g = kInvFactorialD;

    // sin r - r = v1 + v2: v1 = -r^3/6 = z (-r/6), both products by Mul22
    // (|v1| < 2^-30.6, error below 2^-130); v2 = (z.hi rh) ps, ps = z (1/5! -
    // z (1/7! - z/9!)) (below 2^-25.6) in doubles on z.hi with errors below
    // 2^-77, so v2 (below 2^-53.6) errs below 2^-104.5; truncation after r^9
    // below 2^-118 |r|. v2 rides in the low part of v (|lo| < 2^-22 |hi|),
    // which the product by X below tolerates: its cross terms then round
    // below 2^-75 relative to X v.
    const DoublePair r6 = Mul22<P>({rh, rl}, {-kSixthHi, -kSixthLo});
    const DoublePair v1 = Mul22<P>(z, r6);
    const double ps = zh * (g[5] - zh * (g[7] - zh * g[9]));
    const double v2 = (zh * rh) * ps;

    // cos r - 1 = -z/2 + z pc, pc = z (1/4! - z (1/6! - z/8!)) (below
    // 2^-23.3, errors below 2^-74.7 as for ps), truncation after r^8 below
    // 2^-115: cm = -z.hi/2 (exact) + [-z.lo/2 + z.hi pc] (below 2^-42, with
    // the errors of pc and of two roundings below 2^-92.6).
    const double pc = zh * (g[4] - zh * (g[6] - zh * g[8]));
    const DoublePair cm = {-0.5 * zh, -0.5 * z.lo + zh * pc};

    // f = M + X r + M (cos r - 1) + X (sin r - r). The result is at least
    // M/2.01 for j > 0 (a + r stays pi/2048 (1 - 2^-35) away from 0 and
    // pi/2) and above 2^-9.36, so |X r| < 1.01 |f|; for j = 0 in the sine
    // M = 0 and f = sin r. Errors relative to f: M cm's below 2^-91.2 (cm's,
    // and the rounding of M.hi cm.lo: cm.lo is not small next to cm.hi),
    // X v's below 2^-94.1, the reduction's below 2^-105.6 (2^-99 for j = 0,
    // |r| >= 2^-16), the table's below 2^-104.8, X r's (Mul22) below 2^-101,
    // the sums' below 2^-102. Total below 2^-90.9; kTrigFirstError = 2^-90.
    // The three sums into hi are fast two-sums: |M| >= 2^-8.35 > |r| unless
    // M = 0, and each further term lies far below the partial sum; lo is not
    // normalized (|lo| < 2^-50 |hi|).
    const DoublePair xr = Mul22<P>(xv, {rh, rl});
    const DoublePair b = Mul22<P>(m, cm);
    const DoublePair xs = Mul22<P>(xv, {v1.hi, v1.lo + v2});
    const DoublePair h1 = FastTwoSumD(m.hi, xr.hi);
    const DoublePair h2 = FastTwoSumD(h1.hi, b.hi);
    const DoublePair h3 = FastTwoSumD(h2.hi, xs.hi);
    const double lo = ((h1.lo + h2.lo) + h3.lo) + ((m.lo + xr.lo) + (b.lo + xs.lo));
    // The rounding test's e from h2 (ready before h3): |h3.hi| <= (1 +
    // 2^-20) |h2.hi|, so e = 2 kTrigFirstError (1 + 2^-8) |h2.hi| covers
    // 2 kTrigFirstError |hi| (FirstApprox); its rounding is a relative 2^-53.
    const double err = __builtin_fabs(h2.hi) * (2 * kTrigFirstError * (1 + 0x1p-8));
    if ((sel & 2) != 0) return {-h3.hi, -lo, err};
    return {h3.hi, lo, err};
}

}  // namespace

[[gnu::target("fma")]] DoublePair SinCosFirstFused(double x, bool cosine) {
    const FirstEvaluation v = SinCosFirst<FusedProduct>(x, cosine);
    return {v.hi, v.lo};
}

DoublePair SinCosFirstSplit(double x, bool cosine) {
    const FirstEvaluation v = SinCosFirst<SplitProduct>(x, cosine);
    return {v.hi, v.lo};
}

[[gnu::target("fma")]] FirstApprox FirstSinCosFused(double x, bool cosine) {
    const FirstEvaluation v = SinCosFirst<FusedProduct>(x, cosine);
    return {v.hi, v.lo + v.e, v.lo - v.e};
}

FirstApprox FirstSinCosSplit(double x, bool cosine) {
    const FirstEvaluation v = SinCosFirst<SplitProduct>(x, cosine);
    return {v.hi, v.lo + v.e, v.lo - v.e};
}

}  // namespace elementary
