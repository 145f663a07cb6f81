#pragma once

// MPFR on the bits of the extended format, for the tests of the 128-bit
// integer path: conversions both ways, the correctly rounded results with the
// format's exponent range and subnormals, random arguments. No long double.

#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "elementary/int128.hpp"
#include "extended/uint128.hpp"
#include "tests/elementary/mpfr_oracle.hpp"

namespace elementary_test::bits {

using extended::Bits;

using extended::kBias;

// out = x exactly (finite x; out's precision at least 64).
void SetFromBits(mpfr_t out, Bits x);

// v (at most 64 significant bits, within the format's range, subnormals at
// their own precision) as an extended number.
Bits BitsFromMpfr(const mpfr_t v);

// fn(x) correctly rounded to the extended format; finite x.
Bits MpfrRounded(Fn fn, Bits x);

// The real number value * 2^-scale as an MPFR number (precision 400).
void SetScaled(mpfr_t out, extended::U128 value, int scale);

inline bool Same(Bits a, Bits b) { return a.significand == b.significand && a.signExponent == b.signExponent; }

inline Bits Negated(Bits x) { return {x.significand, static_cast<uint16_t>(x.signExponent ^ 0x8000)}; }

std::string Text(Bits x);  // hex significand, exponent and the value in %Ra

inline const char* Name(Fn fn) { return fn == Fn::Exp ? "exp" : fn == Fn::Sin ? "sin" : "cos"; }

// The next extended number above (towards +inf) or below; finite x.
Bits NextUp(Bits x);
Bits NextDown(Bits x);

// A normal number with uniform random significand and exponent in
// [minExp, maxExp] (unbiased), sign random unless `positive`.
Bits RandomNormal(std::mt19937_64& rng, int minExp, int maxExp, bool positive = false);

// A random subnormal, sign random.
Bits RandomSubnormal(std::mt19937_64& rng);

// lo + (hi - lo) u for a random u in [0, 1) with 53 bits, rounded to the
// extended format: uniform over [lo, hi] (finite ends).
Bits RandomBetween(std::mt19937_64& rng, Bits lo, Bits hi);

// x <= y for finite numbers.
bool NotAbove(Bits x, Bits y);

// The extended number nearest k pi/4 for a non-negative integer k < 2^64.
Bits NearestMultipleOfPiOver4(uint64_t k);

// The extended number closest to a multiple of pi/2 (a nonzero one) that the
// continued fractions of 2^E 2/pi modulo 1 give in each binade, for every
// binade from [1, 2) to the largest, with log2 |x - k pi/2|. The smallest of
// them is the smallest over all extended numbers.
struct NearMultiple {
    Bits x;
    double log2Distance;
};
std::vector<NearMultiple> ClosestToMultiplesOfPiOver2();

}  // namespace elementary_test::bits
