#pragma once

// The 288-bit accurate path of exp, sin and cos, the last rung of the ladder
// (elementary.hpp), on the bits of the extended format (accurate.cpp):
// integer arithmetic only, the same in both builds. The 128-bit integer path
// hands over to it (int128_exp.cpp, int128_sincos.cpp), and so does the x87
// build's ladder where the first path cannot decide.

#include <cstdint>

#include "extended/format.hpp"

namespace elementary {

// The value correctly rounded to the extended format, and whether the
// approximation was far enough from a rounding boundary for that to be
// certain (its rounding, RoundFixed in accurate.cpp).
struct AccurateResult {
    extended::Bits value;
    bool decided;
};

// exp(x) for finite x with 2^-200 <= |x| and x <= the overflow bound; k is an
// integer within one of x/ln2 with the sign of x (or 0). Results in the
// subnormal range are rounded once, to their own precision.
AccurateResult AccurateExpCore(extended::Bits x, int64_t k);

// sin(x) or cos(x) for finite x with 2^-32 <= |x|.
AccurateResult AccurateSinCosCore(extended::Bits x, bool cosine);

}  // namespace elementary
