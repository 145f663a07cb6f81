#pragma once

// The first paths of the double entries in double-double (SSE2) arithmetic:
// an approximation hi + lo with a stated relative error bound, for the
// entries' rounding test to the extended format (RoundsSurely); where it
// cannot decide, the entries go on to the pair path. Each comes in the two
// variants of elementary_double_pair.hpp (fused and split products) with the
// same results; the entries pick one by gFirstPathUsesFma.

#include "solver/elementary_double_pair.hpp"

namespace elementary {

// sin x (cosine false) or cos x for a double x with 2^-32 <= |x| < 2^8, with
// relative error below kTrigFirstError. hi and lo are NaN where the path
// hands over before evaluating (sin(a + r) with a = 0 and |r| < 2^-16): the
// rounding test then fails.
inline constexpr double kTrigFirstError = 0x1p-90;
DoublePair FirstSinCosFused(double x, bool cosine);
DoublePair FirstSinCosSplit(double x, bool cosine);

}  // namespace elementary
