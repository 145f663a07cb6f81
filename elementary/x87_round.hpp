#pragma once

// The first path's rounding test in the x87 build (FirstRoundsSurely), on
// the x87: two additions rounded by the x87 decide whether every real number
// the evaluation allows rounds to one extended number. (The software type's
// build decides the same on the bits, soft_round.hpp.)

#include "elementary/first.hpp"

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

}  // namespace elementary
