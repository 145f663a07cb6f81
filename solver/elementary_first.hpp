#pragma once

// The first paths of the double entries in double-double (SSE2) arithmetic:
// an approximation hi + lo with a stated relative error bound, handed to the
// entries as the two ends of its error interval for their rounding test to
// the extended format (FirstRoundsSurely); where it cannot decide, the
// entries go on to the pair path. Each comes in the two variants of
// elementary_double_pair.hpp (fused and split products) with the same
// results; the entries pick one by gFirstPathUsesFma.

#include <cstdint>

#include "solver/elementary_double_pair.hpp"

namespace elementary {

// An approximation hi + lo within E of the exact value, as hi, up =
// RN(lo + e), down = RN(lo - e), where e >= 2 E: the ends of an interval
// around hi + lo. Where |lo| <= 2^48 e (each path shows it for its own e),
// the roundings to double of lo +- e move the ends by at most 2^-53 (|lo| +
// e) < e/4, so the exact value lies between hi + down and hi + up. Rounding
// is monotone: where the x87's roundings of hi + up and hi + down (one
// addition each) agree, that is the correctly rounded result. A NaN hi (the
// path handing over before evaluating) fails the test.
struct FirstApprox {
    double hi, up, down;
};

// A path's result before its interval is formed: hi + lo and the half-width
// e.
struct FirstEvaluation {
    double hi, lo, e;
};

// The rounding test on the x87: hi + up and hi + down each rounded once to
// the extended format; *rounded is the first.
[[gnu::always_inline]] inline bool FirstRoundsSurely(const FirstApprox& f, long double* rounded) {
    const long double hi = f.hi;
    const long double up = hi + f.up;
    const long double down = hi + f.down;
    *rounded = up;
    return up == down;
}

// The sine's and cosine's reduction: 1024/pi rounded to 53 bits, and
// pi/1024 = p1 + p2 + p3 + d with p1 and p2 truncated to 36 significant bits
// (exact products with |k| < 2^17), p3 rounded to 53, |d| < 2^-139
// (tests/elementary/first_path_test.cpp checks them against MPFR).
struct TrigFirstReduction {
    double inversePiOver1024, p1, p2, p3;
};
inline constexpr TrigFirstReduction kTrigFirstReduction = {
    0x1.45f306dc9c883p+8, 0x1.921fb5444p-9, 0x1.68c234c4cp-48, 0x1.98a2e03707345p-86};

// sin x (cosine false) or cos x for a double x with 2^-32 <= |x| < 2^8: hi +
// lo within e/2 of the exact value, e evaluated with the result (about
// 2^-78 |hi| where the result is not small); |lo| < 2^-29 |hi|. hi and lo
// are NaN where the path hands over before evaluating (sin(a + r) with a = 0
// and |r| < 2^-16).
FirstEvaluation SinCosFirstFused(double x, bool cosine);
FirstEvaluation SinCosFirstSplit(double x, bool cosine);
FirstApprox FirstSinCosFused(double x, bool cosine);
FirstApprox FirstSinCosSplit(double x, bool cosine);

// exp's reduction: 256/ln2 rounded to 53 bits, and ln2/256 = c1 + c2 + c3 +
// d with c1 and c2 truncated to 35 significant bits (exact products with
// |k| < 2^18), c3 rounded to 53, |d| < 2^-136.
struct ExpFirstReduction {
    double invLn2Over256, c1, c2, c3;
};
inline constexpr ExpFirstReduction kExpFirstReduction = {
    0x1.71547652b82fep+8, 0x1.62e42fef8p-9, 0x1.1cf79abc8p-44, 0x1.e3b39803f2f6bp-80};

// exp x for an extended x = xh + xl, 2^-63 <= |x| < 2^9, xh = x rounded to
// a double and xl = x - xh (exact, below half an ulp of xh),
// with relative error below kExpFirstError; |lo| < 2^-29 |hi|.
inline constexpr double kExpFirstError = 0x1p-78;
DoublePair ExpFirstFused(double xh, double xl);
DoublePair ExpFirstSplit(double xh, double xl);
FirstApprox FirstExpFused(double xh, double xl);
FirstApprox FirstExpSplit(double xh, double xl);

}  // namespace elementary
