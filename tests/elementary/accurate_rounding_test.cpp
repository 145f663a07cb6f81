// The accurate path's rounding (AccurateRound) at its decision threshold.
// Its approximations err by less than 2^18 units of their last bit (2^-270),
// so it must give up on every value that close to a midpoint between two
// extended numbers, and it decides from 2^19 units above a midpoint and from
// just over 2^20 below one: values on both sides of each edge, made bit by
// bit, with the result where it decides.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "elementary/accurate.hpp"

namespace {

using elementary::AccurateLimbs;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kFractionBits = 32 * (AccurateLimbs - 1);  // 288; bit 288 is the units bit

// For a value in [1, 2) (units bit set, scale 0) the significand is bits
// 288..225, its half-ulp bit is 224.
constexpr int kHalfBit = kFractionBits - 64;

struct Value {
    std::uint32_t limbs[AccurateLimbs] = {};

    // Sets bits high..low (bit 0 the lowest of the last limb).
    Value& Ones(int high, int low) {
        for (int bit = low; bit <= high; ++bit) limbs[AccurateLimbs - 1 - bit / 32] |= std::uint32_t{1} << (bit % 32);
        return *this;
    }
    Value& One(int bit) { return Ones(bit, bit); }
};

struct Case {
    const char* what;
    Value v;
    int scale;
    bool negative;
    bool decided;
    extended::Bits expected;  // where decided
};

// 1 + half an ulp (the midpoint between 1 and 1 + 2^-63) and its neighbours.
Value Midpoint() { return Value{}.One(kFractionBits).One(kHalfBit); }
// The midpoint less 2^b units: half bit clear, every bit from just below it
// down to b set.
Value BelowMidpointBy(int b) { return Value{}.One(kFractionBits).Ones(kHalfBit - 1, b); }

const extended::Bits kOne = {kTop, 16383};
const extended::Bits kOnePlusUlp = {kTop + 1, 16383};

TEST(AccurateRounding, DecidesExactlyOutsideItsErrorBound) {
    const Case cases[] = {
        {"at the midpoint", Midpoint(), 0, false, false, {}},
        {"above it by 2^18", Midpoint().One(18), 0, false, false, {}},
        {"above it by 2^19 - 1", Midpoint().Ones(18, 0), 0, false, false, {}},
        {"above it by 2^19", Midpoint().One(19), 0, false, true, kOnePlusUlp},
        {"above it by 2^19, negative", Midpoint().One(19), 0, true, true, {kTop + 1, 0x8000 | 16383}},
        {"above it by 2^200", Midpoint().One(200), 0, false, true, kOnePlusUlp},
        {"below it by 2^18", BelowMidpointBy(18), 0, false, false, {}},
        {"below it by 2^20", BelowMidpointBy(20), 0, false, false, {}},
        {"below it by 2^20 + 1", BelowMidpointBy(21).Ones(19, 0), 0, false, true, kOne},
        {"below it by 2^21", BelowMidpointBy(21), 0, false, true, kOne},
        // The threshold counts in units of v, wherever the ulp lies: here
        // 2^-16446 (1 + ...), the midpoint between 0 and the smallest
        // subnormal.
        {"subnormal midpoint, above it by 2^18", Value{}.One(kFractionBits).One(18), -16446, false, false, {}},
        {"subnormal midpoint, above it by 2^19", Value{}.One(kFractionBits).One(19), -16446, false, true, {1, 0}},
    };
    for (const Case& c : cases) {
        const elementary::AccurateResult r = elementary::AccurateRound(c.v.limbs, c.scale, c.negative);
        EXPECT_EQ(r.decided, c.decided) << c.what;
        if (r.decided && c.decided) {
            EXPECT_EQ(r.value.significand, c.expected.significand) << c.what;
            EXPECT_EQ(r.value.signExponent, c.expected.signExponent) << c.what;
        }
    }
}

}  // namespace
