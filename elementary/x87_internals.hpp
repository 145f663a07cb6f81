#pragma once

// Internals of the elementary functions, shared by their source files and
// used by the tests to check each stage on its own.

#include "elementary/x87_pair.hpp"

namespace elementary {

// Result of the accurate path: the value correctly rounded to the extended
// format, and whether the approximation was far enough from a rounding
// boundary for that to be certain (see elementary_accurate.cpp).
struct AccurateResult {
    long double value;
    bool decided;
};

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

// The evaluations before their rounding tests. Each function has a short
// path (mostly plain extended arithmetic, error bound k...ShortError) and a
// pair path (double-extended arithmetic, k...PairError) that takes over where
// the short path's rounding test cannot decide; the accurate path comes last.
//
// exp, for -11354 <= x <= overflow bound: exp(x) = (hi + lo) * 2^scale.
// sin/cos: the short path for 2^-32 <= |x| < 2^8, the pair path for
// 2^-32 <= |x| < 2^63; the result hi + lo. `ok` is false where a path hands
// over before evaluating (the reduced argument too close to zero for it).
// The errors are relative to the result.
struct FastApprox {
    Pair value;
    int scale;
    bool ok;
};
FastApprox ExpShortApprox(long double x);
FastApprox ExpPairApprox(long double x);
FastApprox TrigShortApprox(long double x, bool cosine);
FastApprox TrigPairApprox(long double x, bool cosine);
extern const long double kExpShortError;
extern const long double kExpPairError;
extern const long double kTrigShortError;
extern const long double kTrigPairError;

// Rounding test on hi + lo (lo need not be normalized, but |lo| <= 2^62
// eps |hi|; eps a power of 2): with e = eps |hi|, RN(hi + RN(lo + e)) and
// RN(hi + RN(lo - e)) agree only if every real number within (3/4) e of
// hi + lo rounds to that value (rounding is monotone; the roundings of
// lo +- e move the ends by at most 2^-64 (|lo| + e) <= e/4). Then *rounded
// is that value, the correct rounding of any such number. The callers pass
// eps = twice their relative error bound: (3/4) e covers the bound wherever
// |hi| >= 2/3 |hi + lo|.
inline bool RoundsSurely(Pair y, long double eps, long double* rounded) {
    const long double err = __builtin_fabsl(y.hi) * eps;
    const long double up = y.hi + (y.lo + err);
    const long double down = y.hi + (y.lo - err);
    *rounded = up;
    return up == down;
}

inline bool RoundsSurely(Pair y, long double eps) {
    long double rounded;
    return RoundsSurely(y, eps, &rounded);
}

}  // namespace elementary
