#pragma once

// The rounding tests of the x87 ladder (elementary.hpp), on the x87: the
// first path's (FirstRoundsSurely) and the one of the short path and the path
// in pairs (RoundsSurely). Each decides with two additions rounded by the x87
// whether every real number the evaluation allows rounds to one extended
// number. (The software type's tests are in soft_round.hpp; the accurate
// path rounds its 288-bit value itself, RoundFixed in accurate.cpp.)

#include "elementary/first.hpp"
#include "elementary/x87_pair.hpp"

namespace elementary {

// The first path's test. The interval's ends as hi + up and hi + down, up =
// RN(lo + e), down = RN(lo - e): with |lo| <= 2^48 e the roundings to double
// move the ends by at most 2^-53 (|lo| + e) < e/4, so the exact value lies
// between them. Rounding is monotone: where the x87's roundings of hi + up
// and hi + down (one addition each) agree, that is the correctly rounded
// result, *rounded. A NaN hi fails the test.
[[gnu::always_inline]] inline bool FirstRoundsSurely(const FirstEvaluation& v, long double* rounded) {
    const double up = v.lo + v.e;
    const double down = v.lo - v.e;
    const long double hi = v.hi;
    const long double upEnd = hi + up;
    const long double downEnd = hi + down;
    *rounded = upEnd;
    return upEnd == downEnd;
}

// The correctly rounded result, or a NaN where the test cannot decide.
[[gnu::always_inline]] inline long double FirstRoundedOrNaN(const FirstEvaluation& v) {
    long double rounded;
    return FirstRoundsSurely(v, &rounded) ? rounded : __builtin_nanl("");
}

// The test of the short path and the path in pairs, on hi + lo (lo need not
// be normalized, but |lo| <= 2^62 eps |hi|; eps a power of 2): with e = eps
// |hi|, RN(hi + RN(lo + e)) and RN(hi + RN(lo - e)) agree only if every real
// number within (3/4) e of hi + lo rounds to that value (rounding is
// monotone; the roundings of lo +- e move the ends by at most 2^-64 (|lo| +
// e) <= e/4). Then *rounded is that value, the correct rounding of any such
// number. The callers pass eps = twice their relative error bound: (3/4) e
// covers the bound wherever |hi| >= 2/3 |hi + lo|.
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
