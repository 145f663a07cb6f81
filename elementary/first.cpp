// The first path's evaluations out of line, in both builds: the software
// type's ladder rounds them on the bits (soft_ladder.cpp), the tests check
// them against MPFR. The x87 build inlines the same templates into its own
// entries with the x87's rounding test (x87_first.cpp).

#include "elementary/first.hpp"
#include "elementary/first_exp.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/first_sincos.hpp"

namespace elementary {

HOPSCOTCH_FMA_TARGET FirstEvaluation FirstExpFused(double xh, double xl) { return FirstExp<FusedProduct>(xh, xl); }

FirstEvaluation FirstExpSplit(double xh, double xl) { return FirstExp<SplitProduct>(xh, xl); }

HOPSCOTCH_FMA_TARGET FirstEvaluation FirstSinCosFused(double x, bool cosine) { return FirstSinCos<FusedProduct>(x, cosine); }

FirstEvaluation FirstSinCosSplit(double x, bool cosine) { return FirstSinCos<SplitProduct>(x, cosine); }

}  // namespace elementary
