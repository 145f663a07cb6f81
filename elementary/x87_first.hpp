#pragma once

// The first path (first_exp.hpp, first_sincos.hpp) with the x87's rounding
// test (FirstRoundsSurely, x87_round.hpp) in one function, in the x87 build
// (x87_first.cpp): the correctly rounded result, or a NaN where the test
// cannot decide and the ladder hands over (x87_ladder.cpp).

namespace elementary {

long double FirstExpRoundedFused(double xh, double xl);
long double FirstExpRoundedSplit(double xh, double xl);
long double FirstSinCosRoundedFused(double x, bool cosine);
long double FirstSinCosRoundedSplit(double x, bool cosine);

}  // namespace elementary
