// The first path with the x87's rounding test, in the x87 build: each
// evaluation (first_exp.hpp, first_sincos.hpp) and its test in one function,
// which returns the correctly rounded result or a NaN where the test cannot
// decide (the ladder then hands over, x87_ladder.cpp).

#include "elementary/first_exp.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first_sincos.hpp"
#include "elementary/x87_first.hpp"
#include "elementary/x87_round.hpp"

namespace elementary {

HOPSCOTCH_FMA_TARGET long double FirstExpRoundedFused(double xh, double xl) {
    return FirstRoundedOrNaN(FirstExp<FusedProduct>(xh, xl));
}

long double FirstExpRoundedSplit(double xh, double xl) { return FirstRoundedOrNaN(FirstExp<SplitProduct>(xh, xl)); }

HOPSCOTCH_FMA_TARGET long double FirstSinCosRoundedFused(double x, bool cosine) {
    return FirstRoundedOrNaN(FirstSinCos<FusedProduct>(x, cosine));
}

long double FirstSinCosRoundedSplit(double x, bool cosine) {
    return FirstRoundedOrNaN(FirstSinCos<SplitProduct>(x, cosine));
}

}  // namespace elementary
