// sin and cos of a double argument (ExtSinOfDouble, ExtCosOfDouble, the
// entries the model calls with t): bit for bit the results of ExtSin and
// ExtCos on the same value and MPFR's, with the same exception flags, on every
// branch of the entry: the double-double first path (each variant, fused and
// split products), its hand-over to the 128-bit integer path, and the
// arguments outside its range.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "elementary/first.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/x87_round.hpp"
#include "tests/elementary/check.hpp"

namespace elementary_test {
namespace {

double DoubleOfBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Random double 2^e * m, e uniform in [minExp, maxExp], sign random.
double RandomDouble(std::mt19937_64& rng, int minExp, int maxExp) {
    const int e = minExp + static_cast<int>(rng() % static_cast<uint64_t>(maxExp - minExp + 1));
    const uint64_t bits = (rng() >> 12) | (static_cast<uint64_t>(e + 1023) << 52) | (rng() & (uint64_t{1} << 63));
    return DoubleOfBits(bits);
}

// Compares both double entries at x with the extended entries and, for finite
// x, with MPFR; counts the mismatches and reports the first ones.
struct DoubleChecker {
    long checked = 0, mismatches = 0;

    void Check(double x) {
        for (Fn fn : {Fn::Sin, Fn::Cos}) {
            std::feclearexcept(FE_ALL_EXCEPT);
            const long double got = fn == Fn::Sin ? ExtSinOfDouble(x) : ExtCosOfDouble(x);
            const int gotFlags = std::fetestexcept(kTrappingFlags);
            std::feclearexcept(FE_ALL_EXCEPT);
            const long double ext = Ours(fn, x);
            const int extFlags = std::fetestexcept(kTrappingFlags);
            ++checked;
            bool same = SameBits(got, ext) && gotFlags == extFlags;
            if (std::isfinite(x)) same = same && SameBits(got, MpfrRounded(fn, x));
            if (!same && ++mismatches <= 10)
                ADD_FAILURE() << Name(fn) << "OfDouble(" << Hex(x) << ") = " << Hex(got) << " flags " << gotFlags
                              << "; extended entry " << Hex(ext) << " flags " << extFlags;
        }
    }
};

// The double nearest k pi/4, and a few of its neighbours.
void AroundMultipleOfPiOver4(DoubleChecker& check, long k, int steps) {
    mpfr_t v;
    mpfr_init2(v, 300);
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_mul_si(v, v, k, MPFR_RNDN);
    mpfr_div_2ui(v, v, 2, MPFR_RNDN);
    const double x = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clear(v);
    double up = x, down = x;
    for (int i = 0; i <= steps; ++i) {
        for (double v : {up, down, -up}) check.Check(v);
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
    }
}

// Runs each test once per variant of the first path (the fused one only where
// the processor has FMA), and restores the program's choice afterwards.
class SinCosOfDouble : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !elementary::CpuHasFma()) GTEST_SKIP() << "no FMA on this processor";
        saved_ = elementary::gFirstPathUsesFma;
        elementary::gFirstPathUsesFma = GetParam();
    }
    void TearDown() override { elementary::gFirstPathUsesFma = saved_; }

private:
    bool saved_ = false;
};
INSTANTIATE_TEST_SUITE_P(Variants, SinCosOfDouble, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Fused" : "Split"; });

TEST_P(SinCosOfDouble, ProgramTimeLevels) {
    DoubleChecker check;
    for (int k = 400; k <= 800; ++k) check.Check(static_cast<double>(k * 0.0039269908169875L));
    EXPECT_EQ(check.mismatches, 0);
}

// Every branch of the entry: random doubles inside the first path's range
// (2^-32 <= |x| < 2^8) and beyond it on both sides, the range's ends, the
// doubles next to multiples of pi/4 (results near 0 and 1, the hand-over of
// sin r with tiny r), and the special values.
TEST_P(SinCosOfDouble, EveryBranchMatchesTheExtendedEntriesAndMpfr) {
    std::mt19937_64 rng(41);
    DoubleChecker check;
    struct Family {
        int minExp, maxExp, count;
    };
    const Family families[] = {
        {-32, 7, 60000},     // the first path
        {-1, 1, 20000},      // the run's magnitudes
        {8, 62, 5000},       // the 128-bit path's reductions
        {63, 1023, 1000},    // and up to the largest double
        {-1022, -33, 2000},  // sin x = x, cos x = 1
    };
    for (const Family& f : families)
        for (int i = 0; i < f.count; ++i) check.Check(RandomDouble(rng, f.minExp, f.maxExp));
    for (double bound : {0x1p-32, 0x1p8, 0x1p63}) {
        double up = bound, down = bound;
        for (int i = 0; i < 200; ++i) {
            for (double v : {up, down, -up, -down}) check.Check(v);
            up = std::nextafter(up, HUGE_VAL);
            down = std::nextafter(down, -HUGE_VAL);
        }
    }
    for (long k = 1; k <= 330; ++k) AroundMultipleOfPiOver4(check, k, 3);
    const double specials[] = {0.0, -0.0, std::numeric_limits<double>::denorm_min(), -0x1p-1074,
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (double v : specials) check.Check(v);
    EXPECT_EQ(check.mismatches, 0);
}

// The first path's range ends at 2^8, where the bounds its reduction states
// end (|k| < 2^17). On both sides of that edge and across [2^8, 2^9) the
// double entries give ExtSin's and ExtCos's results bit for bit: random
// doubles, the 2000 next to 2^8 on either side, and those next to the
// multiples of pi/4 there, where an error of the reduction counts most.
TEST_P(SinCosOfDouble, EqualTheExtendedEntriesNextTo2To8AndUpTo2To9) {
    std::mt19937_64 rng(47);
    long checked = 0, mismatches = 0;
    const auto check = [&](double x) {
        for (const bool cosine : {false, true}) {
            const long double got = cosine ? ExtCosOfDouble(x) : ExtSinOfDouble(x);
            const long double want = cosine ? ExtCos(x) : ExtSin(x);
            ++checked;
            if (!SameBits(got, want) && ++mismatches <= 10)
                ADD_FAILURE() << (cosine ? "cos" : "sin") << "OfDouble(" << Hex(x) << ") = " << Hex(got)
                              << ", extended entry " << Hex(want);
        }
    };
    double up = 0x1p8, down = 0x1p8;
    for (int i = 0; i < 2000; ++i) {
        for (double v : {up, down, -up, -down}) check(v);
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
    }
    for (int i = 0; i < 40000; ++i) {
        const double x = RandomDouble(rng, 8, 8);
        check(x);
        check(0x1.92p8 + std::fabs(x) * (0x1p9 - 0x1.92p8) * 0x1p-9);  // [402, 512): |k| >= 2^17
    }
    for (long k = 325; k <= 652; ++k) {
        mpfr_t v;
        mpfr_init2(v, 300);
        mpfr_const_pi(v, MPFR_RNDN);
        mpfr_mul_si(v, v, k, MPFR_RNDN);
        mpfr_div_2ui(v, v, 2, MPFR_RNDN);
        double x = mpfr_get_d(v, MPFR_RNDN);
        mpfr_clear(v);
        for (int i = 0; i < 8; ++i) x = std::nextafter(x, -HUGE_VAL);
        for (int i = 0; i < 17; ++i, x = std::nextafter(x, HUGE_VAL)) check(x);
    }
    EXPECT_GT(checked, 180000);
    EXPECT_EQ(mismatches, 0);
}

// Doubles where the first path's rounding test cannot decide (about one in
// 2^12 where the result is not small): the entry hands them to the 128-bit
// integer path and the result is still MPFR's. Searched for in the run's range and around it with the variant
// under test.
TEST_P(SinCosOfDouble, HandOverWhereTheFirstPathCannotDecide) {
    std::mt19937_64 rng(43);
    DoubleChecker check;
    auto first = GetParam() ? elementary::FirstSinCosFused : elementary::FirstSinCosSplit;
    constexpr int kWanted = 2;
    int found[2] = {};
    for (long i = 0; i < 400000000 && (found[0] < kWanted || found[1] < kWanted); ++i) {
        const double x = (i % 2) ? 1.5707 + 1.5709 * (static_cast<double>(rng() >> 11) * 0x1p-53)
                                 : RandomDouble(rng, -8, 7);
        for (int c = 0; c < 2; ++c) {
            if (found[c] >= kWanted) continue;
            const elementary::FirstEvaluation f = first(x, c == 1);
            long double rounded;
            if (!std::isnan(f.hi) && !elementary::FirstRoundsSurely(f, &rounded)) {
                ++found[c];
                check.Check(x);
            }
        }
    }
    EXPECT_EQ(found[0], kWanted);
    EXPECT_EQ(found[1], kWanted);
    EXPECT_EQ(check.mismatches, 0);
}

}  // namespace
}  // namespace elementary_test
