#pragma once

// The x87 short path of sin and cos, the x87 ladder's first rung for an
// extended argument (elementary.hpp): a short evaluation mostly in plain
// extended arithmetic for 2^-32 <= |x| < 2^8, inlined into the ladder
// (x87_ladder.cpp), whose rounding test (RoundsSurely, error bound
// kShortSinCosError) decides all but about one call in 2^13; those go on to
// the path in pairs (x87_pair_sincos.cpp).
//
// x = k pi/1024 + r, |r| <= pi/2048 (Cody-Waite, two pieces), k = 512 q + j,
// and sin x, cos x = +-sin(a + r) or +-cos(a + r) with a = j pi/1024 from a
// table of the first quadrant.

#include <cstdint>

#include "elementary/first_tables.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_pair.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {

// Short path for 2^-32 <= |x| < 2^8: the signed result hi + lo, or ok = false
// for sin(a + r) with a = 0 and |r| < 2^-16.
[[gnu::always_inline]] inline X87Evaluation ShortSinCos(long double x, bool cosine) {
    // k = nearest integer to RN(x C), C = 1024/pi rounded to 53 bits: x C
    // errs below 2^-52.9 |x 1024/pi| < 2^-36.5, so k is the nearest integer
    // to x*1024/pi or misses it by less than 2^-36.5. |k| < 2^17, so k p1 is
    // exact and x - k p1 too (Sterbenz: for k != 0 the two lie within a
    // factor 2, since p1 falls short of pi/1024 by far more than 2^-52.9).
    // k p2 (|k p2| < 2^-38.6) errs below 2^-103.6, the truncation of pi/1024
    // below 2^-103.6 after the factor k. rh = RN(t - k p2), rl = (t - rh) -
    // k p2: for |t| >= 2^-37 rh lies within a factor 2 of t and t - rh is
    // exact; smaller t only in the cosine of the table's first point (result
    // near 1) or in sin r with |r| < 2^-16, handed over. So |r - (rh + rl)|
    // < 2^-102.6, and |rh| <= pi/2048 + 2^-36.5 pi/1024 < 2^-9.34.
    const ShortConstants& c = kShort;
    long double kr;
    const int64_t k = IntegerNear(x * c.inversePiOver1024, &kr);
    // p2 = p2Hi + p2Lo exactly: k p2Hi is the rounded product, k p2Lo (below
    // 2^-94) is exact and goes into rl, where its subtraction errs below
    // 2^-137.
    const long double t = x - kr * c.p1;
    const long double kp2 = kr * c.p2Hi;
    long double rh = t - kp2;
    long double rl = ((t - rh) - kp2) - kr * c.p2Lo;

    // x = q pi/2 + a + r with k = 512 q + j (two's complement: for k < 0 too).
    // sin x = sin(a + r), cos(a + r), -sin(a + r), -cos(a + r) for q mod 4 =
    // 0, 1, 2, 3; cos x is sin x with q + 1.
    const int j = static_cast<int>(k & 511);
    const int sel = static_cast<int>((k >> 9) & 3) + (cosine ? 1 : 0);
    const bool useCos = (sel & 1) != 0;
    // f(a + r) = M cos r + X sin r with M = sin a, X = cos a for the sine,
    // M = cos a, X = -sin a for the cosine; the sign of X goes onto r (cos r
    // is even, sin r odd).
    const ShortSinCosEntry& e = kShortSinCosTable[j];
    const ShortPieces& mp = useCos ? e.cos : e.sin;
    const ShortPieces& xp = useCos ? e.sin : e.cos;
    if (useCos) {
        rh = -rh;
        rl = -rl;
    } else if (j == 0 && __builtin_fabsl(rh) < 0x1p-16L) {
        return {{0.0L, 0.0L}, 0, false};
    }

    // cos r - 1 and sin r - r from rh, plain extended arithmetic, |rh| <
    // 2^-9.34. cm1 (below 2^-19.7): three roundings, relative 2^-62.4, so
    // 2^-82.1 absolute; truncation after r^6 below 2^-90. sm (below 2^-30.6):
    // below 2^-92 from roundings; 1/3! kept to 64 bits (a 53-bit 1/6 would err
    // by 2^-75 relative to sin r for a = 0); truncation after r^7 below
    // 2^-102.
    // 1/3! to 64 bits is formed from its two doubles (exact).
    const double* g = kInvFactorialD;
    const long double sixth = static_cast<long double>(c.sixthHi) + c.sixthLo;
    const long double z = rh * rh;
    const long double cm1 = z * (z * (g[4] - z * g[6]) - 0.5L);
    const long double sm = (rh * z) * (z * (g[5] - z * g[7]) - sixth);

    // f = M + x1 R1 + [ml + (x2 + xl) R1 + X (R2 + rl) + X sm + M cm1] with the
    // 32-bit split rh = R1 + R2: x1 R1 is exact and its sum with M a two-sum
    // (|x1 R1| < 2^-9.34 <= M unless M = 0). Errors relative to the result,
    // which is at least M/2 (and above 2^-16 where M = 0): M cm1 below
    // 2^-80.6 (cm1's error and the product's rounding); the dropped rl (cos r
    // - 1) and M rl sin r terms below 2^-82.4; the bracket's two large
    // roundings (|M cm1| < 2^-19.7 M) below 2^-81.7; the reduction below
    // 2^-86.6, sm below 2^-86; the table below 2^-116. Total below 2^-79.7;
    // kShortSinCosError = 2^-78. The order of the operations keeps few values
    // live on the x87 stack.
    const Pair rs = Split(rh, kSplit32);
    const long double w = rs.lo + rl;
    const long double xx = static_cast<long double>(xp.hi1) + xp.hi2;
    long double inner = (mp.lo + (static_cast<long double>(xp.hi2) + xp.lo) * rs.hi) + xx * w;
    inner = inner + xx * sm;
    const long double m = static_cast<long double>(mp.hi1) + mp.hi2;
    inner = inner + m * cm1;
    const Pair s = FastTwoSum(m, xp.hi1 * rs.hi);
    // The rounding test adds hi and lo (|lo| < 2^-60 |hi|).
    Pair v = {s.hi, s.lo + inner};
    if ((sel & 2) != 0) v = {-v.hi, -v.lo};
    return {v, 0, true};
}

}  // namespace elementary
