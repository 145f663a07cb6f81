// sin and cos of an extended argument, correctly rounded to nearest (Ziv): a
// short evaluation mostly in plain extended arithmetic and its rounding test;
// where it cannot decide (or |x| >= 2^8), a longer evaluation in
// double-extended arithmetic and its rounding test; and last the accurate
// path of elementary_accurate.cpp.
//
// Short path: x = k pi/1024 + r, |r| <= pi/2048 (Cody-Waite, two pieces),
// k = 512 q + j, and sin x, cos x = +-sin(a + r) or +-cos(a + r) with
// a = j pi/1024 from a table of the first quadrant.
//
// Pair path: x = k pi/2 + r, |r| <= pi/4 (Cody-Waite with a four-piece pi/2
// for |x| < 2^16, integer Payne-Hanek above), then sin r or cos r: a
// polynomial for |r| < 7.5/256, else with a = j/256 the nearest table point,
// sin(a + b) = sin a cos b + cos a sin b, cos(a + b) = cos a cos b - sin a sin b.

#include <cstdint>
#include <cstring>

#include "elementary/elementary.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {

// Errors of the two evaluations relative to the result, bounded below; each
// rounding test gets twice the bound to cover its own roundings.
const long double kTrigShortError = 0x1p-78L;
const long double kTrigPairError = 0x1p-84L;

namespace {

constexpr long double kPolyBound = 0x1.ep-6L;  // 7.5/256
constexpr long double kTinyReduced = 0x1p-60L;

// sin r, |r| < 7.5/256 (< 2^-5.09), r = rh + rl.
// r^3 = R1^3 + d (3 R1 (R1 + d) + d^2) with the 16-bit split rh = R1 + R2,
// d = R2 + rl: R1^3 is exact, and R1^3/6 = q + rem/6 exactly where q is the
// rounded product and rem = (R1^3 - 4q) - 2q (both differences exact by
// Sterbenz). The rest of r^3/6 (below 2^-14 r^3) and the terms from
// r^5 on (below 2^-27.3 r, Horner in long double with rh: relative error
// below 2^-61) contribute errors below 2^-88 |r|; truncation after r^13
// below 2^-93 |r|. Total below 2^-87 relative.
Pair SinPoly(long double rh, long double rl) {
    const long double* f = kInvFactorial;
    const double* g = kInvFactorialD;  // 53 bits where the term allows
    const Pair rs = Split(rh, kSplit48);
    const long double d = rs.lo + rl;
    const long double r1cube = rs.hi * rs.hi * rs.hi;
    const long double q = r1cube * f[3];
    const long double rem = (r1cube - 4.0L * q) - 2.0L * q;
    const long double c3 = d * (3.0L * rs.hi * (rs.hi + d) + d * d);
    const long double z = rh * rh;
    const long double p5 =
        rh * z * z * (f[5] - z * (g[7] - z * (g[9] - z * (g[11] - z * g[13]))));
    const Pair s = FastTwoSum(rh, -q);
    const long double low = s.lo + ((rl - (rem + c3) * f[3]) + p5);
    return FastTwoSum(s.hi, low);
}

// cos r, |r| < 7.5/256. r^2 = R1^2 + d (2 R1 + d) with the 16-bit split:
// R1^2/2 is exact and 1 - R1^2/2 a two-sum; d (2 R1 + d)/2 (below 2^-26) is
// rounded with error below 2^-90, the terms from r^4 on (below 2^-25) with
// relative error below 2^-61. Total below 2^-85.5.
Pair CosPoly(long double rh, long double rl) {
    const long double* f = kInvFactorial;
    const double* g = kInvFactorialD;  // 53 bits where the term allows
    const Pair rs = Split(rh, kSplit48);
    const long double d = rs.lo + rl;
    const long double half = (rs.hi * rs.hi) * 0.5L;
    const long double z = rh * rh;
    const long double p4 = z * z * (f[4] - z * (g[6] - z * (g[8] - z * (g[10] - z * g[12]))));
    const Pair c = FastTwoSum(1.0L, -half);
    const long double low = c.lo + (p4 - (d * (2.0L * rs.hi + d)) * 0.5L);
    return FastTwoSum(c.hi, low);
}

// sin r or cos r for 7.5/256 <= r <= pi/4 + 2^-60, r = rh + rl, by the table:
// a = j/256, b = r - a = B + rl with B = rh - a exact (Sterbenz), |b| <= 2^-9.
// cos b - 1 = -B1^2/2 + crest, with the 16-bit split B = B1 + B2: B1^2 has 32
// bits, so hi1 B1^2 and hi2 B1^2 of the table's split values are exact;
// crest (below 2^-35) and sin b - b (below 2^-29.6) are rounded. The first-
// order product (cos a or sin a) * B is exact (Dekker). Errors, relative to
// the result (sin: >= 2^-5.1 with sin a / result <= 1.07; cos: >= 0.7):
// (sin b - b) term below 2^-86.5 (cubic rounded with relative error 2^-62),
// crest term below 2^-97, the low sum (below 2^-29) below 2^-88, table
// entries below 2^-117; coefficients rounded to 53 bits below 2^-93. Total
// below 2^-85.5.
Pair SinCosTable(long double rh, long double rl, bool cosine) {
    const long double* f = kInvFactorial;
    const double* g = kInvFactorialD;  // 53 bits where the term allows
    const long double shifted = rh * 256.0L + kShifter;
    const long double jr = shifted - kShifter;
    const int j = static_cast<int>(IntegerOfShifted(shifted));
    const TrigTableEntry& e = kTrigTable[j];
    const long double b = rh - jr * 0x1p-8L;
    const Pair b16 = Split(b, kSplit48);
    const long double b1sq = b16.hi * b16.hi;
    const long double z = b * b;
    const long double crest = z * z * (g[4] - z * (g[6] - z * g[8])) -
                              ((b16.lo * (2.0L * b16.hi + b16.lo)) * 0.5L + b * rl);
    const long double sinbRest = -(b * z) * (f[3] - z * (g[5] - z * g[7])) - (z * rl) * 0.5L;
    const long double cm1 = -z * 0.5L;
    // The table's doubles, converted exactly.
    const long double s1p = e.sinHi1, s2p = e.sinHi2, sl = e.sinLo;
    const long double c1p = e.cosHi1, c2p = e.cosHi2, cl = e.cosLo;
    const long double sh = s1p + s2p;
    const long double ch = c1p + c2p;
    if (!cosine) {
        // sin a + cos a B - sin a B1^2/2 + [sin a (crest) + cos a (rl + sin b - b) + ...]
        const Pair p = TwoProdSplit(ch, c1p, c2p, b);
        const Pair s1 = FastTwoSum(sh, p.hi);
        const Pair s2 = FastTwoSum(s1.hi, -((s1p * b1sq) * 0.5L));
        const long double low =
            s1.lo + s2.lo + p.lo - (s2p * b1sq) * 0.5L +
            (sl + (ch * rl + sh * crest + sl * cm1 + ch * sinbRest + cl * b));
        return FastTwoSum(s2.hi, low);
    }
    // cos a - sin a B - cos a B1^2/2 + [cos a (crest) - sin a (rl + sin b - b) + ...]
    const Pair p = TwoProdSplit(sh, s1p, s2p, b);
    const Pair s1 = FastTwoSum(ch, -p.hi);
    const Pair s2 = FastTwoSum(s1.hi, -((c1p * b1sq) * 0.5L));
    const long double low =
        s1.lo + s2.lo - p.lo - (c2p * b1sq) * 0.5L +
        (cl + (ch * crest - sh * rl + cl * cm1 - sh * sinbRest - sl * b));
    return FastTwoSum(s2.hi, low);
}

// sin r (cosine false) or cos r of the reduced argument r = rh + rl,
// 2^-60 <= |r| <= pi/4 + 2^-60.
Pair EvalReduced(long double rh, long double rl, bool cosine) {
    const bool negative = rh < 0;
    if (negative) {
        rh = -rh;
        rl = -rl;
    }
    Pair p;
    if (rh < kPolyBound)
        p = cosine ? CosPoly(rh, rl) : SinPoly(rh, rl);
    else
        p = SinCosTable(rh, rl, cosine);
    if (negative && !cosine) p = {-p.hi, -p.lo};
    return p;
}

// Pair path for 2^-32 <= |x| < 2^63: the signed result hi + lo, or ok = false
// when the reduced argument is below 2^-60.
[[gnu::noinline]] FastApprox PairSinCos(long double x, bool cosine) {
    const bool negative = x < 0;
    const long double ax = negative ? -x : x;
    int quadrant = 0;
    long double rh = ax, rl = 0.0L;
    if (ax > kTrig.piOver4Down) {
        if (ax < 0x1p16L) {
            // Cody-Waite: k < 2^16, so k p1, k p2a, k p2b are exact and
            // ax - k p1 is exact (Sterbenz). The two-sums are exact; k p3 is
            // rounded and pi/2 truncated, |error| < 2^-158 in all; the low sum
            // errs below 2^-128 |r|. With |r| >= 2^-60: below 2^-97 relative.
            const TrigConstants& c = kTrig;
            const long double shifted = ax * c.twoOverPi + kShifter;
            const long double kr = shifted - kShifter;
            quadrant = static_cast<int>(IntegerOfShifted(shifted) & 3);
            const long double t = ax - kr * c.p1;
            const Pair s1 = TwoSum(t, -(kr * c.p2a));
            const Pair s2 = TwoSum(s1.hi, -(kr * c.p2b));
            const Pair s3 = TwoSum(s2.hi, -(kr * c.p3));
            const Pair r = FastTwoSum(s3.hi, s1.lo + s2.lo + s3.lo);
            rh = r.hi;
            rl = r.lo;
        } else {
            const ReducedArgument red = ReduceLargeArgument(ax);
            quadrant = red.quadrant;
            rh = red.hi;
            rl = red.lo;
        }
        if ((rh < 0 ? -rh : rh) < kTinyReduced) return {{0.0L, 0.0L}, 0, false};
    }
    const int sel = quadrant + (cosine ? 1 : 0);
    Pair p = EvalReduced(rh, rl, (sel & 1) != 0);
    bool flip = (sel & 2) != 0;
    if (!cosine && negative) flip = !flip;
    if (flip) p = {-p.hi, -p.lo};
    return {p, 0, true};
}

// Short path for 2^-32 <= |x| < 2^8: the signed result hi + lo, or ok = false
// for sin(a + r) with a = 0 and |r| < 2^-16.
[[gnu::always_inline]] inline FastApprox ShortSinCos(long double x, bool cosine) {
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
    const TrigShortEntry& e = kTrigShortTable[j];
    const TrigPieces& mp = useCos ? e.cos : e.sin;
    const TrigPieces& xp = useCos ? e.sin : e.cos;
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
    // kTrigShortError = 2^-78. The order of the operations keeps few values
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

// The pair path and then the accurate path, for 2^-32 <= |x| < 2^63.
[[gnu::noinline]] long double AfterShortPath(long double x, bool cosine) {
    const FastApprox f = PairSinCos(x, cosine);
    long double rounded;
    if (f.ok && RoundsSurely(f.value, 2.0L * kTrigPairError, &rounded)) return rounded;
    return AccurateSinCos(x, cosine).value;
}

// The same for a double argument: passed on as the double, so that the
// caller keeps its extended copy in a register, with no 10-byte spill.
[[gnu::noinline]] long double AfterShortPathOfDouble(double x, bool cosine) { return AfterShortPath(x, cosine); }

long double SinCos(long double x, bool cosine) {
    const int biased = BitsOf(x).signExponent & extended::kExponentMask;
    if (biased < extended::kBias + 8 && biased >= extended::kBias - 32) {
        const FastApprox s = ShortSinCos(x, cosine);
        long double rounded;
        if (s.ok && RoundsSurely(s.value, 2.0L * kTrigShortError, &rounded)) return rounded;
    } else {
        if (biased == extended::kExponentMask) return x - x;  // inf: invalid, NaN; NaN propagates
        if (biased >= extended::kBias + 63) return 0.0L;  // |x| >= 2^63
        if (biased < extended::kBias - 32) {
            // |x| < 2^-32: sin x = x (x^3/6 is below a quarter ulp), cos x = 1
            // (x^2/2 is below half an ulp of 1 - 2^-64).
            return cosine ? 1.0L : x;
        }
    }
    return AfterShortPath(x, cosine);
}

// sin x or cos x of a double argument. A double needs no 10-byte store and
// load to reach the x87 (a long double argument lies in memory), and its
// range check reads the bits the caller passed in a register; then the
// double-double first path (elementary_trig_first.cpp) with its rounding
// test, and the same hand-over to the pair path as SinCos.
[[gnu::always_inline]] inline long double SinCosOfDouble(double x, bool cosine) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // 2^-32 <= |x| < 2^8: the biased double exponent in [1023 - 32, 1023 + 8).
    const uint64_t biased = (bits >> 52) & 0x7ff;
    if (biased - (1023 - 32) < 40) {
        const long double rounded = gFirstPathUsesFma ? SinCosRoundedFused(x, cosine) : SinCosRoundedSplit(x, cosine);
        if (!std::isnan(rounded)) return rounded;
        return AfterShortPathOfDouble(x, cosine);
    }
    return SinCos(x, cosine);
}

}  // namespace

FastApprox TrigShortApprox(long double x, bool cosine) { return ShortSinCos(x, cosine); }

FastApprox TrigPairApprox(long double x, bool cosine) { return PairSinCos(x, cosine); }

}  // namespace elementary

long double ExtSin(long double x) { return elementary::SinCos(x, false); }

long double ExtCos(long double x) { return elementary::SinCos(x, true); }

long double ExtSinOfDouble(double x) { return elementary::SinCosOfDouble(x, false); }

long double ExtCosOfDouble(double x) { return elementary::SinCosOfDouble(x, true); }
