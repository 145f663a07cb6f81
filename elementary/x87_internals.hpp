#pragma once

// The rungs of the x87 ladder (elementary.hpp) as the ladder (x87_ladder.cpp)
// calls them, and as the tests check each on its own: the first path with the
// x87's rounding test, the short path, the path in pairs and the accurate
// path's wrappers for long double, with their results and error bounds.

#include "elementary/accurate.hpp"
#include "elementary/x87_pair.hpp"

namespace elementary {

// The first path (first_exp.hpp, first_sincos.hpp) with its rounding test
// (FirstRoundsSurely) in one function, x87_first.cpp: the correctly rounded
// result, or a NaN where the test cannot decide.
long double FirstExpRoundedFused(double xh, double xl);
long double FirstExpRoundedSplit(double xh, double xl);
long double FirstSinCosRoundedFused(double x, bool cosine);
long double FirstSinCosRoundedSplit(double x, bool cosine);

// An evaluation of the short path or of the path in pairs: the result is
// (hi + lo) * 2^scale, for the rounding test RoundsSurely (x87_round.hpp).
// `ok` is false where a path hands over before evaluating (the reduced
// argument too close to zero for it).
//
// exp, for -11354 <= x <= overflow bound (every result normal). sin and cos:
// the short path for 2^-32 <= |x| < 2^8, the path in pairs for 2^-32 <= |x| <
// 2^63, scale 0.
struct X87Evaluation {
    Pair value;
    int scale;
    bool ok;
};

// The error bounds, relative to the result, that the rounding tests assume:
// each test gets twice its bound to cover its own roundings. Each is shown
// where the path is evaluated.
inline constexpr long double kShortExpError = 0x1p-71L;     // x87_short_exp.hpp
inline constexpr long double kShortSinCosError = 0x1p-78L;  // x87_short_sincos.hpp
inline constexpr long double kPairExpError = 0x1p-87L;      // x87_pair_exp.cpp
inline constexpr long double kPairSinCosError = 0x1p-84L;   // x87_pair_sincos.cpp

// The path in pairs, out of line (the ladder reaches it rarely): exp(x) =
// (hi + lo) * 2^*scale; sin or cos of x.
Pair PairExp(long double x, int* scale);
X87Evaluation PairSinCos(long double x, bool cosine);

// Each evaluation as an X87Evaluation, out of line, for the tests of each
// stage (x87_stages.cpp). The ladder inlines the short path.
X87Evaluation ShortExpEvaluation(long double x);
X87Evaluation ShortSinCosEvaluation(long double x, bool cosine);
X87Evaluation PairExpEvaluation(long double x);
X87Evaluation PairSinCosEvaluation(long double x, bool cosine);

// The accurate path (accurate.hpp) for a long double argument
// (x87_accurate.cpp):
// exp(x) for finite x with 2^-200 <= |x| and x <= the overflow bound;
// results in the subnormal range are rounded once, to their own precision.
AccurateResult AccurateExp(long double x);

// sin(x) or cos(x) for finite x with 2^-32 <= |x| < 2^63.
AccurateResult AccurateSinCos(long double x, bool cosine);

// Reduction of 0 <= ax < 2^63 modulo pi/2 with integer arithmetic:
// ax = k*pi/2 + r, quadrant = k mod 4, r = hi + lo with |r| <= pi/4 (relative
// error below 2^-200).
struct ReducedArgument {
    int quadrant;
    long double hi, lo;
};
ReducedArgument ReduceLargeArgument(long double ax);

}  // namespace elementary
