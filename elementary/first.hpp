#pragma once

// The double-double first path, the first rung of both ladders
// (elementary.hpp), in double arithmetic (SSE2 on x86, or any IEEE double
// unit): exp of an extended argument given as a pair of doubles, sin and cos
// of a double. Each gives an approximation hi + lo and the half-width e of an
// interval that holds the exact value, for a rounding test to the extended
// format: on the x87 in the x87 build (x87_round.hpp), on the bits in the
// software type's (soft_round.hpp). Each comes in the two variants of
// first_double_double.hpp (fused and split products) with the same results;
// the ladders pick one by gFirstPathUsesFma (first_fma.hpp). The evaluations
// themselves are first_exp.hpp and first_sincos.hpp.

#include "elementary/first_double_double.hpp"

namespace elementary {

// A path's result: hi + lo within E of the exact value, and e >= 2 E, with
// |lo| <= 2^48 e (each path shows both for its own e). A NaN hi: the path
// handed over before evaluating.
struct FirstEvaluation {
    double hi, lo, e;
};

// The sine's and cosine's reduction: 1024/pi rounded to 53 bits, and
// pi/1024 = p1 + p2 + p3 + d with p1 and p2 truncated to 36 significant bits
// (exact products with |k| < 2^17), p3 rounded to 53, |d| < 2^-139
// (tests/elementary/first_test.cpp checks them against MPFR).
struct FirstSinCosReduction {
    double inversePiOver1024, p1, p2, p3;
};
inline constexpr FirstSinCosReduction kFirstSinCosReduction = {
    0x1.45f306dc9c883p+8, 0x1.921fb5444p-9, 0x1.68c234c4cp-48, 0x1.98a2e03707345p-86};

// sin x (cosine false) or cos x for a double x with 2^-32 <= |x| < 2^8; e
// is about 2^-78 |hi| where the result is not small, wider near its zeros.
// hi and lo are NaN where the path hands over before evaluating (sin(a + r)
// with a = 0 and |r| < 2^-16).
FirstEvaluation FirstSinCosFused(double x, bool cosine);
FirstEvaluation FirstSinCosSplit(double x, bool cosine);

// exp's reduction: 256/ln2 rounded to 53 bits, and ln2/256 = c1 + c2 + c3 +
// d with c1 and c2 truncated to 35 significant bits (exact products with
// |k| < 2^18), c3 rounded to 53, |d| < 2^-136.
struct FirstExpReduction {
    double invLn2Over256, c1, c2, c3;
};
inline constexpr FirstExpReduction kFirstExpReduction = {
    0x1.71547652b82fep+8, 0x1.62e42fef8p-9, 0x1.1cf79abc8p-44, 0x1.e3b39803f2f6bp-80};

// exp x for an extended x = xh + xl, 2^-63 <= |x| < 2^9, xh = x rounded or
// truncated to a double and xl = x - xh (exact, below an ulp of xh): relative
// error below kFirstExpError, e = 2 kFirstExpError (1 + 2^-8) T 2^m >= 2 E;
// |lo| < 2^-29 |hi|.
inline constexpr double kFirstExpError = 0x1p-78;
FirstEvaluation FirstExpFused(double xh, double xl);
FirstEvaluation FirstExpSplit(double xh, double xl);

}  // namespace elementary
