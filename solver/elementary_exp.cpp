// exp of an extended argument, correctly rounded to nearest (Ziv: a fast
// evaluation in double-extended arithmetic, a rounding test, and the accurate
// path of elementary_accurate.cpp where the test cannot decide).
//
// Fast path: x = (256 m + j) ln2/256 + r, |r| <= ln2/512 (plus 2^-90), and
// exp(x) = 2^m * 2^(j/256) * exp(r), with 2^(j/256) from a table of pairs.

#include <cmath>

#include "solver/elementary.hpp"
#include "solver/elementary_bits.hpp"
#include "solver/elementary_internal.hpp"
#include "solver/elementary_memo.hpp"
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

Pair FastExp(long double x, int* scale) {
    const ExpConstants& c = kExp;
    // k = nearest integer to x*256/ln2, |k| < 2^23.
    const long double shifted = x * c.invLn2Over256 + kShifter;
    const int64_t k = IntegerOfShifted(shifted);
    const long double kr = shifted - kShifter;

    // r = x - k ln2/256. k*c1, k*c2a, k*c2b are exact, and x - k*c1 is exact
    // (Sterbenz: for k != 0 the two are within a factor 2). The two-sums are
    // exact; the remaining roundings (k*c3, the low sum) and the truncation
    // of ln2/256 leave |error of r| < 2^-120.
    const long double t = x - kr * c.c1;
    const Pair s1 = TwoSum(t, -(kr * c.c2a));
    const long double low = (s1.lo - kr * c.c2b) - kr * c.c3;
    const Pair r = TwoSum(s1.hi, low);

    // exp(r) - 1 = r + r^2/2 + r^3 P(r), |r| < 2^-9.5.
    // r^2/2: rh^2 = R1^2 + R2(2 R1 + R2) with the 32-bit split rh = R1 + R2;
    // R1^2 is exact, the rest (< 2^-50) is rounded (error < 2^-113);
    // 2 rh rl (< 2^-82) adds below 2^-146. The cubic and higher terms
    // (< 2^-31) are evaluated with rh in long double: relative error below
    // 2^-61 from the roundings and from dropping rl, so below 2^-92; the
    // truncation after r^8 costs below 2^-103.
    const Pair rs = Split(r.hi, kSplit32);
    const long double half = (rs.hi * rs.hi) * 0.5L;
    const long double z = r.hi * r.hi;
    const long double* f = kInvFactorial;
    const long double poly =
        r.hi * z * (f[3] + r.hi * (f[4] + r.hi * (f[5] + r.hi * (f[6] + r.hi * (f[7] + r.hi * f[8])))));
    const long double quadLow = (rs.lo * (2.0L * rs.hi + rs.lo)) * 0.5L + r.hi * r.lo;
    const Pair e0 = FastTwoSum(r.hi, half);
    const long double eLow = e0.lo + (r.lo + (quadLow + poly));  // |eLow| < 2^-30, error < 2^-93

    // y = T (1 + e) with T = 2^(j/256) = (hi1 + hi2) + lo. T*e.hi is exact
    // (Dekker, with the table's split of T); the low terms (< 2^-29) are
    // rounded with error below 2^-93; T's own error is below 2^-128.
    const ExpTableEntry& tj = kExpTable[k & 255];
    const long double th = tj.hi1 + tj.hi2;
    const Pair te = TwoProdSplit(th, tj.hi1, tj.hi2, e0.hi);
    const Pair y0 = FastTwoSum(th, te.hi);
    const long double yLow = y0.lo + (te.lo + (th * eLow + tj.lo * (1.0L + e0.hi)));
    // Total: |error| < 2^-91.5 relative (y >= 0.99); kExpFastError = 2^-87
    // keeps a margin over this sum of bounds.
    *scale = static_cast<int>(k >> 8);
    return FastTwoSum(y0.hi, yLow);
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
    thread_local Memo<4> memo = EmptyMemo<4>();
    long double v;
    if (memo.Find(x, &v)) return v;
    // Quiet comparisons: false for NaN, raising nothing.
    if (std::isgreaterequal(x, kFastLow) && std::islessequal(x, kExp.overflowBound)) {
        int scale;
        const Pair y = FastExp(x, &scale);
        if (RoundsSurely(y, 2.0L * kExpFastError)) {
            // Next to the overflow bound scale can be 16384 (with y < 1),
            // beyond the largest power of two.
            v = scale > 16383 ? (y.hi * 2.0L) * Pow2(scale - 1) : y.hi * Pow2(scale);
        } else {
            v = AccurateExp(x).value;
        }
        memo.Put(x, v);
        return v;
    }
    const ExtBits b = BitsOf(x);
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
