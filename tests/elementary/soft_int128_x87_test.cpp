// The 128-bit integer path of exp, sin and cos against the x87 ladder's
// ExtExp, ExtSin and ExtCos on millions of random arguments: the same bits (NaNs included) and
// the same invalid and overflow flags. Only where long double is the x87
// format.

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>

#include "elementary/soft_int128.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

#if LDBL_MANT_DIG == 64
#include "elementary/elementary.hpp"
#include "extended/long_double.hpp"
#endif

namespace elementary_test::bits {
namespace {

#if LDBL_MANT_DIG == 64

using extended::Outcome;

// The x87 function's result bits and its invalid/overflow flags as x87
// status-word bits.
Outcome Ext(Fn fn, Bits x) {
    const long double v = extended::FromBits(x);
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double r = fn == Fn::Exp ? ExtExp(v) : fn == Fn::Sin ? ExtSin(v) : ExtCos(v);
    const int raised = std::fetestexcept(FE_INVALID | FE_OVERFLOW);
    return {extended::BitsOf(r),
            ((raised & FE_INVALID) ? extended::FlagInvalid : 0u) | ((raised & FE_OVERFLOW) ? extended::FlagOverflow : 0u)};
}

Outcome Soft(Fn fn, Bits x) {
    return fn == Fn::Exp ? elementary::Int128Exp(x) : fn == Fn::Sin ? elementary::Int128Sin(x) : elementary::Int128Cos(x);
}

// Canonical encodings only (the integer bit set exactly for non-zero
// exponents): NaNs with random payloads, infinities, normals over every
// exponent, subnormals, zeros.
Bits RandomEncoding(std::mt19937_64& rng, int minExp, int maxExp) {
    const uint16_t sign = (rng() & 1) ? 0x8000 : 0;
    switch (rng() % 16) {
        case 0: return {(uint64_t{1} << 63) | (rng() >> 1) | 1, static_cast<uint16_t>(0x7fff | sign)};  // NaN
        case 1: return {uint64_t{1} << 63, static_cast<uint16_t>(0x7fff | sign)};  // infinity
        case 2: return RandomSubnormal(rng);
        case 3: return {0, sign};
        case 4: return RandomNormal(rng, -16382, 16383);
        default: return RandomNormal(rng, minExp, maxExp);
    }
}

TEST(Int128MatchesX87, BitsAndFlagsOnRandomArguments) {
    struct Range {
        Fn fn;
        int minExp, maxExp;
    };
    const Range ranges[] = {{Fn::Exp, -70, 14}, {Fn::Sin, -34, 63}, {Fn::Cos, -34, 63}};
    for (const Range& r : ranges) {
        std::mt19937_64 rng(60 + static_cast<int>(r.fn));
        long mismatches = 0, flagMismatches = 0;
        for (int i = 0; i < 1500000; ++i) {
            const Bits x = RandomEncoding(rng, r.minExp, r.maxExp);
            const Outcome ours = Soft(r.fn, x);
            const Outcome theirs = Ext(r.fn, x);
            if (!Same(ours.value, theirs.value) && ++mismatches <= 10)
                ADD_FAILURE() << Name(r.fn) << "(" << Text(x) << ") = " << Text(ours.value) << ", x87 "
                              << Text(theirs.value);
            const unsigned compared = ours.flags & (extended::FlagInvalid | extended::FlagOverflow);
            if (compared != theirs.flags && ++flagMismatches <= 10)
                ADD_FAILURE() << Name(r.fn) << "(" << Text(x) << ") flags " << ours.flags << ", x87 " << theirs.flags;
        }
        EXPECT_EQ(mismatches, 0) << Name(r.fn);
        EXPECT_EQ(flagMismatches, 0) << Name(r.fn);
    }
}

#else

TEST(Int128MatchesX87, BitsAndFlagsOnRandomArguments) { GTEST_SKIP() << "long double is not the x87 format here"; }

#endif

}  // namespace
}  // namespace elementary_test::bits
