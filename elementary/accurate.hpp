#pragma once

// The 288-bit accurate path of exp, sin and cos, the last rung of both
// ladders (elementary.hpp), and the reduction of large arguments modulo pi/2,
// on the bits of the extended format (accurate.cpp): integer arithmetic only,
// so it serves both builds: the x87 ladder wraps it for long double
// (x87_accurate.cpp), the software type's calls it on the bits
// (soft_int128_exp.cpp, soft_int128_sincos.cpp).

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

// sin(x) or cos(x) for finite x with 2^-32 <= |x| < 2^63.
AccurateResult AccurateSinCosCore(extended::Bits x, bool cosine);

// 0 <= ax < 2^63: ax = k*pi/2 + r, quadrant = k mod 4, r = +-(hi + lo) with
// |r| <= pi/4 (relative error below 2^-200); hi holds the top 64 bits of |r|
// and lo the next 64 (normalized, or +0), or both are +0 if r is.
struct CoreReduced {
    int quadrant;
    bool negative;
    bool zero;
    extended::Bits hi, lo;
};
CoreReduced ReduceCore(extended::Bits ax);

}  // namespace elementary
