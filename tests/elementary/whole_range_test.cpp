// sin and cos over the whole range of finite extended numbers, against MPFR
// bit for bit: the build's entries (ExtSin, ExtCos) and the 128-bit integer
// path below them (Int128Sin, Int128Cos, with their flags) on one table of
// arguments: random arguments of every binade up to the largest finite, both
// signs; the numbers closest to a multiple of pi/2 in every binade and their
// neighbours; 2^63 and the largest finite with their neighbours. And the
// search for the closest of all, which sets how far the reduction must go.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "elementary/int128.hpp"
#include "elementary/reduction_tables.hpp"
#include "extended/long_double.hpp"
#include "tests/elementary/check.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

namespace elementary_test {
namespace {

using bits::NearMultiple;
using extended::Bits;

constexpr unsigned kTrapping = extended::FlagInvalid | extended::FlagDivideByZero | extended::FlagOverflow;

// Checks sin and cos at each argument: the entry's result and the 128-bit
// path's equal MPFR's, and neither raises invalid, division by zero or
// overflow.
class WholeRangeChecker {
public:
    void Check(Bits x) {
        for (Fn fn : {Fn::Sin, Fn::Cos}) {
            const Bits want = bits::MpfrRounded(fn, x);
            const extended::Outcome rung = fn == Fn::Sin ? elementary::Int128Sin(x) : elementary::Int128Cos(x);
            std::feclearexcept(FE_ALL_EXCEPT);
            const long double entry = Ours(fn, extended::FromBits(x));
            const int entryFlags = std::fetestexcept(kTrappingFlags);
            ++checked_;
            const bool entrySame = bits::Same(extended::BitsOf(entry), want);
            if ((!entrySame || !bits::Same(rung.value, want)) && ++mismatches_ <= 10)
                ADD_FAILURE() << Name(fn) << "(" << bits::Text(x) << "): entry " << bits::Text(extended::BitsOf(entry))
                              << ", 128-bit path " << bits::Text(rung.value) << ", MPFR " << bits::Text(want);
            if (((rung.flags & kTrapping) != 0 || entryFlags != 0) && ++flagged_ <= 10)
                ADD_FAILURE() << Name(fn) << "(" << bits::Text(x) << ") raised flags " << rung.flags << " / "
                              << entryFlags;
        }
    }

    void CheckAround(Bits x, int steps) {
        Bits up = x, down = x;
        for (int i = 0; i <= steps; ++i) {
            Check(up);
            if (i > 0) Check(down);
            up = bits::NextUp(up);
            down = bits::NextDown(down);
        }
    }

    void ExpectAllMatched() const {
        EXPECT_EQ(mismatches_, 0) << checked_ << " checked";
        EXPECT_EQ(flagged_, 0);
    }

private:
    long checked_ = 0, mismatches_ = 0, flagged_ = 0;
};

constexpr uint64_t kTop = uint64_t{1} << 63;
constexpr Bits kLargest = {~uint64_t{0}, 0x7ffe};

std::vector<NearMultiple> SortedByDistance(std::vector<NearMultiple> v) {
    std::sort(v.begin(), v.end(),
              [](const NearMultiple& a, const NearMultiple& b) { return a.log2Distance < b.log2Distance; });
    return v;
}

// The search over every exponent finds the closest case stated beside the
// reduction's table, and no extended number closer to a multiple of pi/2
// than the bound stated there.
TEST(ReductionWorstCase, ClosestToMultiplesOfPiOver2) {
    const std::vector<NearMultiple> closest = SortedByDistance(bits::ClosestToMultiplesOfPiOver2());
    ASSERT_EQ(closest.size(), 16384u);  // one per binade from [1, 2) up
    const NearMultiple& worst = closest.front();
    EXPECT_TRUE(bits::Same(worst.x, elementary::kClosestToMultipleOfPiOver2)) << bits::Text(worst.x);
    EXPECT_GT(worst.log2Distance, elementary::kClosestToMultipleOfPiOver2Log2);
    EXPECT_LT(worst.log2Distance, elementary::kClosestToMultipleOfPiOver2Log2 + 1);
    for (int i = 0; i < 5; ++i)
        RecordProperty("closest_" + std::to_string(i), bits::Text(closest[i].x) + " log2 distance " +
                                                           std::to_string(closest[i].log2Distance));
}

// The closest in every binade, and the 200 closest of all with a few
// neighbours on each side and negated.
TEST(SinCosWholeRange, ClosestToMultiplesOfPiOver2) {
    const std::vector<NearMultiple> closest = SortedByDistance(bits::ClosestToMultiplesOfPiOver2());
    WholeRangeChecker check;
    for (size_t i = 0; i < closest.size(); ++i) {
        const Bits x = closest[i].x;
        if (i < 200) {
            check.CheckAround(x, 3);
            check.Check(bits::Negated(x));
        } else {
            check.Check((i & 1) ? bits::Negated(x) : x);
        }
    }
    check.ExpectAllMatched();
}

// Random arguments, uniform over the exponents of every binade from 2^-40
// to the largest finite, both signs; and the binades next to 2^63.
TEST(SinCosWholeRange, RandomArgumentsOfEveryBinade) {
    std::mt19937_64 rng(2263);
    WholeRangeChecker check;
    for (int i = 0; i < 20000; ++i) check.Check(bits::RandomNormal(rng, -40, 16383));
    for (int i = 0; i < 2000; ++i) check.Check(bits::RandomNormal(rng, 60, 66));
    check.ExpectAllMatched();
}

// 2^63 (once the end of the reduced range), the largest finite, and their
// neighbours, both signs.
TEST(SinCosWholeRange, TwoTo63AndTheLargestFinite) {
    WholeRangeChecker check;
    const Bits twoTo63 = {kTop, extended::kBias + 63};
    check.CheckAround(twoTo63, 200);
    check.CheckAround(bits::Negated(twoTo63), 200);
    Bits x = kLargest;
    for (int i = 0; i < 200; ++i, x = bits::NextDown(x)) {
        check.Check(x);
        check.Check(bits::Negated(x));
    }
    check.ExpectAllMatched();
}

}  // namespace
}  // namespace elementary_test
