#pragma once

// The first paths in double-double arithmetic (SSE2 on x86, or any IEEE
// double unit): exp of an extended argument given as a pair of doubles, sin
// and cos of a double. Each gives an approximation hi + lo and the half-width
// e of an interval that holds the exact value, for a rounding test to the
// extended format; where the test cannot decide, the entries go on to the
// slower paths. Each comes in the two variants of elementary_double_pair.hpp
// (fused and split products) with the same results; the entries pick one by
// gFirstPathUsesFma. The x87 builds round on the x87 (FirstRoundsSurely),
// the software type's build on the bits (elementary_first_bits.hpp).

#include <cstdint>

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
// (tests/elementary/first_path_test.cpp checks them against MPFR).
struct TrigFirstReduction {
    double inversePiOver1024, p1, p2, p3;
};
inline constexpr TrigFirstReduction kTrigFirstReduction = {
    0x1.45f306dc9c883p+8, 0x1.921fb5444p-9, 0x1.68c234c4cp-48, 0x1.98a2e03707345p-86};

// sin x (cosine false) or cos x for a double x with 2^-32 <= |x| < 2^8; e
// is about 2^-78 |hi| where the result is not small, wider near its zeros.
// hi and lo are NaN where the path hands over before evaluating (sin(a + r)
// with a = 0 and |r| < 2^-16).
FirstEvaluation SinCosFirstFused(double x, bool cosine);
FirstEvaluation SinCosFirstSplit(double x, bool cosine);

// exp's reduction: 256/ln2 rounded to 53 bits, and ln2/256 = c1 + c2 + c3 +
// d with c1 and c2 truncated to 35 significant bits (exact products with
// |k| < 2^18), c3 rounded to 53, |d| < 2^-136.
struct ExpFirstReduction {
    double invLn2Over256, c1, c2, c3;
};
inline constexpr ExpFirstReduction kExpFirstReduction = {
    0x1.71547652b82fep+8, 0x1.62e42fef8p-9, 0x1.1cf79abc8p-44, 0x1.e3b39803f2f6bp-80};

// exp x for an extended x = xh + xl, 2^-63 <= |x| < 2^9, xh = x rounded or
// truncated to a double and xl = x - xh (exact, below an ulp of xh): relative
// error below kExpFirstError, e = 2 kExpFirstError (1 + 2^-8) T 2^m >= 2 E;
// |lo| < 2^-29 |hi|.
inline constexpr double kExpFirstError = 0x1p-78;
FirstEvaluation ExpFirstFused(double xh, double xl);
FirstEvaluation ExpFirstSplit(double xh, double xl);

#if !defined(HOPSCOTCH_SOFT_EXTENDED)
// The rounding test on the x87. The interval's ends as hi + up and hi +
// down, up = RN(lo + e), down = RN(lo - e): with |lo| <= 2^48 e the
// roundings to double move the ends by at most 2^-53 (|lo| + e) < e/4, so
// the exact value lies between them. Rounding is monotone: where the x87's
// roundings of hi + up and hi + down (one addition each) agree, that is the
// correctly rounded result, *rounded. A NaN hi fails the test.
struct FirstApprox {
    double hi, up, down;
};

[[gnu::always_inline]] inline FirstApprox Interval(const FirstEvaluation& v) {
    return {v.hi, v.lo + v.e, v.lo - v.e};
}

[[gnu::always_inline]] inline bool FirstRoundsSurely(const FirstApprox& f, long double* rounded) {
    const long double hi = f.hi;
    const long double up = hi + f.up;
    const long double down = hi + f.down;
    *rounded = up;
    return up == down;
}

// The correctly rounded result, or a NaN where the test cannot decide.
[[gnu::always_inline]] inline long double RoundedOrNaN(const FirstEvaluation& v) {
    long double rounded;
    return FirstRoundsSurely(Interval(v), &rounded) ? rounded : __builtin_nanl("");
}

// Each first path with its rounding test, in one function: the correctly
// rounded result, or a NaN where the test cannot decide (the entries then
// hand over).
long double SinCosRoundedFused(double x, bool cosine);
long double SinCosRoundedSplit(double x, bool cosine);
long double ExpRoundedFused(double xh, double xl);
long double ExpRoundedSplit(double xh, double xl);
#endif

}  // namespace elementary
