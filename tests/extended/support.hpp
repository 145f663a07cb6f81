#pragma once

// Shared pieces of the SoftExtended tests: building and showing values by
// their bits, random operands of every kind, and MPFR as the oracle.

// <cstdint> first: it makes mpfr.h declare the uintmax_t functions.
#include <cstdint>

#include <mpfr.h>

#include <random>
#include <string>

#include "extended/soft_extended.hpp"

namespace extended_test {

using extended::SoftExtended;

constexpr unsigned kTrapFlags = extended::FlagInvalid | extended::FlagDivideByZero | extended::FlagOverflow;

constexpr SoftExtended Make(std::uint64_t significand, std::uint16_t signExponent) {
    return SoftExtended::FromBits(significand, signExponent);
}

inline bool SameBits(SoftExtended a, SoftExtended b) {
    return a.significand == b.significand && a.signExponent == b.signExponent;
}

// Any NaN matches any NaN; everything else bit for bit.
bool SameValue(SoftExtended a, SoftExtended b);

// "-0x3fff:8000000000000000" style: sign, exponent field, significand.
std::string Show(SoftExtended x);
std::string ShowFlags(unsigned flags);

// Random operands. Every value is a canonical encoding (the integer bit set
// exactly when the exponent field is not 0).
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t Bits() { return rng_(); }
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // A random significand for the exponent field (subnormal or zero for 0).
    std::uint64_t Significand(int exponentField);
    // A finite value with that exponent field and a random sign.
    SoftExtended WithExponent(int exponentField);
    // Uniform over the canonical encodings: all exponents, zeros,
    // subnormals, infinities and NaNs.
    SoftExtended AnyEncoding();
    // Zeros, infinities, quiet and signaling NaNs, the real indefinite,
    // the extremes of the finite range.
    SoftExtended Special();
    // A significand with few ones or few zeros (long runs), which reach
    // rounding boundaries and exact ties far more often than random bits.
    std::uint64_t Patterned();
    // A normal number of magnitude 1e-3 .. 1e3 (the program's operands).
    SoftExtended ProgramRange();
    // Pairs whose product or quotient lies within a few units of the
    // smallest normal: results that round up to it, whose tininess depends
    // on whether it is judged before or after rounding.
    SoftExtended NearSmallestNormal();  // a few ulps around 2^-16382
    SoftExtended NearOne();             // a few ulps around 1

private:
    std::mt19937_64 rng_;
};

// MPFR oracles. Exact conversion between SoftExtended and MPFR numbers of
// at least 64 bits.
void ToMpfr(SoftExtended x, mpfr_t out);
SoftExtended FromMpfr(const mpfr_t x);  // x representable in the format

enum class Op { Add, Subtract, Multiply, Divide };

struct Expected {
    SoftExtended value;
    unsigned flags;  // Invalid, DivideByZero, Overflow, Underflow
};

// a op b rounded once into the extended format, subnormals at their own
// precision; flags by IEEE rules with tininess after rounding.
Expected MpfrOperation(Op op, SoftExtended a, SoftExtended b);

struct ExpectedDouble {
    std::uint64_t bits;
    unsigned flags;  // Invalid, Overflow, Underflow
};

// x rounded once to double, subnormal doubles included.
ExpectedDouble MpfrToDouble(SoftExtended x);

SoftExtended Apply(Op op, SoftExtended a, SoftExtended b);
const char* Name(Op op);

}  // namespace extended_test
