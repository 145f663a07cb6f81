// The special arguments of the 128-bit integer path of exp, sin and cos
// (Int128Exp, Int128Sin, Int128Cos), the software type's entries below its
// first path: results and flags on the bits, the encodings the x87 rejects
// included. (Its results on ordinary arguments are checked with the x87
// build's entries, on the same arguments: x87_accuracy_test.cpp,
// whole_range_test.cpp.)

#include <gtest/gtest.h>

#include <cstdint>

#include "elementary/int128.hpp"
#include "elementary/int128_tables.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

namespace elementary_test::bits {
namespace {

using extended::FlagDivideByZero;
using extended::FlagInexact;
using extended::FlagInvalid;
using extended::FlagOverflow;
using extended::FlagUnderflow;
using extended::Outcome;

// The explicit integer bit of the 64-bit significand; on its own it gives the significand 1.0.
constexpr uint64_t kTop = uint64_t{1} << 63;

// Any Fn other than Exp and Sin goes to Int128Cos.
Outcome Soft(Fn fn, Bits x) {
    switch (fn) {
        case Fn::Exp: return elementary::Int128Exp(x);
        case Fn::Sin: return elementary::Int128Sin(x);
        default: return elementary::Int128Cos(x);
    }
}

// Packs the significand unchanged with exponent + kBias, and ORs in 0x8000 for a negative value.
// For example, Value(kTop, 0) is 1.0.
Bits Value(uint64_t significand, int exponent, bool negative = false) {
    return {significand, static_cast<uint16_t>((exponent + kBias) | (negative ? 0x8000 : 0))};
}

// One argument with its expected bits, compared with Same, and the exact set of flags it must
// raise.
struct SpecialCase {
    Fn fn;
    Bits x;
    Bits expected;
    unsigned flags;
};

TEST(Int128SpecialValues, ResultsAndFlags) {
    // The NaNs have exponent field 0x7fff. snan has the integer bit and bit 61 set but bit 62
    // clear; quieting sets bit 62, giving 0xe000…. qnanPayload is negative with a nonzero payload
    // and must come back unchanged.
    const Bits qnan = {0xc000000000000000u, 0x7fff}, qnanPayload = {0xc000000000001234u, 0xffff};
    const Bits snan = {0xa000000000000000u, 0x7fff}, snanQuieted = {0xe000000000000000u, 0x7fff};
    const Bits defaultNaN = {0xc000000000000000u, 0xffff};
    const Bits inf = {kTop, 0x7fff}, negInf = {kTop, 0xffff};
    const Bits zero = {0, 0}, negZero = {0, 0x8000}, one = Value(kTop, 0);
    const Bits minSub = {1, 0}, negMinSub = {1, 0x8000};
    // All 64 significand bits set at exponent 16383: the largest finite value, and its negative.
    const Bits max = Value(~uint64_t{0}, 16383), negMax = Value(~uint64_t{0}, 16383, true);
    // unnormal has a nonzero exponent with the integer bit clear. pseudoInf has exponent 0x7fff
    // with a zero significand. Each of the three functions must reject them with invalid and
    // defaultNaN.
    const Bits unnormal = {0x4000000000000000u, 0x3fff}, pseudoInf = {0, 0x7fff};
    // Tiny arguments give exp and cos exactly one, flagged inexact. negMax underflows exp to +0.
    // sin keeps the sign of zero, and returns the negative smallest subnormal unchanged with
    // inexact and underflow.
    const SpecialCase cases[] = {
        {Fn::Exp, qnan, qnan, 0},
        {Fn::Exp, qnanPayload, qnanPayload, 0},
        {Fn::Exp, snan, snanQuieted, FlagInvalid},
        {Fn::Exp, inf, inf, 0},
        {Fn::Exp, negInf, zero, 0},
        {Fn::Exp, zero, one, 0},
        {Fn::Exp, negZero, one, 0},
        {Fn::Exp, minSub, one, FlagInexact},
        {Fn::Exp, negMinSub, one, FlagInexact},
        {Fn::Exp, max, inf, FlagOverflow | FlagInexact},
        {Fn::Exp, negMax, zero, FlagUnderflow | FlagInexact},
        {Fn::Exp, unnormal, defaultNaN, FlagInvalid},
        {Fn::Exp, pseudoInf, defaultNaN, FlagInvalid},
        {Fn::Sin, qnan, qnan, 0},
        {Fn::Sin, snan, snanQuieted, FlagInvalid},
        {Fn::Sin, inf, defaultNaN, FlagInvalid},
        {Fn::Sin, negInf, defaultNaN, FlagInvalid},
        {Fn::Sin, zero, zero, 0},
        {Fn::Sin, negZero, negZero, 0},
        {Fn::Sin, negMinSub, negMinSub, FlagInexact | FlagUnderflow},
        {Fn::Sin, unnormal, defaultNaN, FlagInvalid},
        {Fn::Cos, qnanPayload, qnanPayload, 0},
        {Fn::Cos, snan, snanQuieted, FlagInvalid},
        {Fn::Cos, inf, defaultNaN, FlagInvalid},
        {Fn::Cos, negInf, defaultNaN, FlagInvalid},
        {Fn::Cos, zero, one, 0},
        {Fn::Cos, negZero, one, 0},
        {Fn::Cos, minSub, one, FlagInexact},
        {Fn::Cos, pseudoInf, defaultNaN, FlagInvalid},
    };
    // The flags are compared for equality, so an extra flag fails a case just as a missing one
    // does.
    for (const SpecialCase& c : cases) {
        const Outcome r = Soft(c.fn, c.x);
        EXPECT_TRUE(Same(r.value, c.expected)) << Name(c.fn) << "(" << Text(c.x) << ") = " << Text(r.value);
        EXPECT_EQ(r.flags, c.flags) << Name(c.fn) << "(" << Text(c.x) << ")";
    }
}

}  // namespace
}  // namespace elementary_test::bits
