// Each evaluation of the x87 ladder as an X87Evaluation, out of line, for the
// tests that check the stages one by one against their error bounds
// (tests/elementary/x87_stages_test.cpp). Compiled with the tests only: the
// ladder inlines the short paths (x87_ladder.cpp) and calls the path in
// pairs directly.

#include "elementary/x87_internals.hpp"
#include "elementary/x87_short_exp.hpp"
#include "elementary/x87_short_sincos.hpp"

namespace elementary {

X87Evaluation ShortExpEvaluation(long double x) {
    int scale = 0;
    const Pair y = ShortExp(x, &scale);
    return {y, scale, true};
}

X87Evaluation ShortSinCosEvaluation(long double x, bool cosine) { return ShortSinCos(x, cosine); }

X87Evaluation PairExpEvaluation(long double x) {
    int scale = 0;
    const Pair y = PairExp(x, &scale);
    return {y, scale, true};
}

X87Evaluation PairSinCosEvaluation(long double x, bool cosine) { return PairSinCos(x, cosine); }

}  // namespace elementary
