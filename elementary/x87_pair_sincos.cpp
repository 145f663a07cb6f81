// The x87 path in pairs of sin and cos: a longer evaluation in pairs of
// extended numbers (x87_pair.hpp), for the x87 ladder (elementary.hpp) where
// the rounding test of the first or of the short path cannot decide, and for
// 2^8 <= |x| < 2^63; its own test (RoundsSurely, error bound
// kPairSinCosError) hands about one call in 2^18 to the accurate path.
//
// x = k pi/2 + r, |r| <= pi/4 (Cody-Waite with a four-piece pi/2 for |x| <
// 2^16, integer Payne-Hanek above), then sin r or cos r: a polynomial for
// |r| < 7.5/256, else with a = j/256 the nearest table point, sin(a + b) =
// sin a cos b + cos a sin b, cos(a + b) = cos a cos b - sin a sin b.

#include <cstdint>

#include "elementary/first_tables.hpp"
#include "elementary/x87_bits.hpp"
#include "elementary/x87_internals.hpp"
#include "elementary/x87_pair.hpp"
#include "elementary/x87_tables.hpp"

namespace elementary {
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
    const PairSinCosEntry& e = kPairSinCosTable[j];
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

}  // namespace

// The path in pairs for 2^-32 <= |x| < 2^63: the signed result hi + lo, or ok = false
// when the reduced argument is below 2^-60.
X87Evaluation PairSinCos(long double x, bool cosine) {
    const bool negative = x < 0;
    const long double ax = negative ? -x : x;
    int quadrant = 0;
    long double rh = ax, rl = 0.0L;
    if (ax > kPairSinCos.piOver4Down) {
        if (ax < 0x1p16L) {
            // Cody-Waite: k < 2^16, so k p1, k p2a, k p2b are exact and
            // ax - k p1 is exact (Sterbenz). The two-sums are exact; k p3 is
            // rounded and pi/2 truncated, |error| < 2^-158 in all; the low sum
            // errs below 2^-128 |r|. With |r| >= 2^-60: below 2^-97 relative.
            const PairSinCosConstants& c = kPairSinCos;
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

}  // namespace elementary
