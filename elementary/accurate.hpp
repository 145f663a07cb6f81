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

// The path's fixed-point numbers: 10 limbs of 32 bits, most significant
// first, limb 0 the units and limbs 1..9 the 288 fraction bits.
inline constexpr int AccurateLimbs = 10;

// The rounding both cores end with, on its own: v * 2^scale rounded to the
// nearest extended number (negated when `negative`), where v is an
// approximation whose error is below 2^-270 (2^18 units of its last bit).
// `decided` is false where that error could put the exact value on the
// other side of the midpoint between the two candidates.
AccurateResult AccurateRound(const uint32_t (&limbs)[AccurateLimbs], int scale, bool negative);

}  // namespace elementary
