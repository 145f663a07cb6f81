// exp, sin and cos against MPFR, bit for bit, the x87 build's entries and
// the 128-bit integer path below them on the same arguments (check.hpp):
// random arguments over the whole range, special values, the thresholds of
// exp, tiny arguments, arguments next to multiples of pi/4, the program's
// time levels; with the exception flags of every call, and once under the
// program's trapping control word.

#include <gtest/gtest.h>
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "runtime/fpu_environment.hpp"
#include "elementary/elementary.hpp"
#include "extended/long_double.hpp"
#include "elementary/int128_tables.hpp"
#include "tests/elementary/check.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

namespace elementary_test {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kMinSub = std::numeric_limits<long double>::denorm_min();
constexpr long double kMinNormal = std::numeric_limits<long double>::min();
const long double kOverflowBound = extended::FromBits(elementary::kInt128ExpTables.overflowBound);
const long double kZeroBound = extended::FromBits(elementary::kInt128ExpTables.zeroBound);

// x = RN(k * pi/4) for an integer k (given as a long double), from MPFR.
long double NearestMultipleOfPiOver4(long double k) {
    mpfr_t v, pi;
    mpfr_init2(v, 400);
    mpfr_init2(pi, 400);
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_set_ld(v, k, MPFR_RNDN);
    mpfr_mul(v, v, pi, MPFR_RNDN);
    mpfr_div_2ui(v, v, 2, MPFR_RNDN);
    const long double x = mpfr_get_ld(v, MPFR_RNDN);
    mpfr_clear(v);
    mpfr_clear(pi);
    return x;
}

TEST(ExpMatchesMpfr, RandomArgumentsOverTheWholeRange) {
    std::mt19937_64 rng(20240601);
    Checker check(Fn::Exp);
    for (int i = 0; i < 700000; ++i) check.Check(RandomByExponent(rng, -72, 13));
    for (int i = 0; i < 300000; ++i) check.Check(RandomIn(rng, kZeroBound, kOverflowBound));
    // The program's own range.
    for (int i = 0; i < 200000; ++i) check.Check(RandomIn(rng, 1.5L, 6.2L));
    EXPECT_EQ(check.mismatches(), 0);
    EXPECT_EQ(check.flagged(), 0);
    RecordProperty("checked", std::to_string(check.checked()));
}

TEST(SinCosMatchMpfr, RandomArguments) {
    for (Fn fn : {Fn::Sin, Fn::Cos}) {
        std::mt19937_64 rng(fn == Fn::Sin ? 11 : 12);
        Checker check(fn);
        for (int i = 0; i < 400000; ++i) check.Check(RandomByExponent(rng, -40, 63));
        for (int i = 0; i < 100000; ++i) check.Check(RandomIn(rng, -8.0L, 8.0L));
        // The program's own range.
        for (int i = 0; i < 200000; ++i) check.Check(RandomIn(rng, 1.5707L, 3.1416L));
        EXPECT_EQ(check.mismatches(), 0) << Name(fn);
        EXPECT_EQ(check.flagged(), 0) << Name(fn);
        RecordProperty(std::string("checked_") + Name(fn), std::to_string(check.checked()));
    }
}

struct SpecialCase {
    Fn fn;
    long double x;
    long double expected;  // compared bit for bit; NaN: any NaN
    int flags;             // of invalid, division by zero, overflow: exactly these
};

TEST(ElementarySpecialValues, ResultsAndFlags) {
    const long double qnan = std::numeric_limits<long double>::quiet_NaN();
    const long double snan = std::numeric_limits<long double>::signaling_NaN();
    // Encodings the x87 rejects as operands: invalid, as for an infinity.
    const long double unnormal = extended::FromBits({0x4000000000000000u, 0x3fff});
    const long double pseudoInfinity = extended::FromBits({0, 0x7fff});
    const SpecialCase cases[] = {
        {Fn::Exp, qnan, qnan, 0},
        {Fn::Exp, snan, qnan, FE_INVALID},
        {Fn::Exp, kInf, kInf, 0},
        {Fn::Exp, -kInf, 0.0L, 0},
        {Fn::Exp, 0.0L, 1.0L, 0},
        {Fn::Exp, -0.0L, 1.0L, 0},
        {Fn::Exp, kMinSub, 1.0L, 0},
        {Fn::Exp, -kMinSub, 1.0L, 0},
        {Fn::Exp, kMax, kInf, FE_OVERFLOW},
        {Fn::Exp, -kMax, 0.0L, 0},
        {Fn::Sin, qnan, qnan, 0},
        {Fn::Sin, snan, qnan, FE_INVALID},
        {Fn::Sin, kInf, qnan, FE_INVALID},
        {Fn::Sin, -kInf, qnan, FE_INVALID},
        {Fn::Sin, 0.0L, 0.0L, 0},
        {Fn::Sin, -0.0L, -0.0L, 0},
        {Fn::Sin, -kMinSub, -kMinSub, 0},
        {Fn::Cos, qnan, qnan, 0},
        {Fn::Cos, snan, qnan, FE_INVALID},
        {Fn::Cos, kInf, qnan, FE_INVALID},
        {Fn::Cos, -kInf, qnan, FE_INVALID},
        {Fn::Cos, 0.0L, 1.0L, 0},
        {Fn::Cos, -0.0L, 1.0L, 0},
        {Fn::Cos, kMinSub, 1.0L, 0},
        {Fn::Sin, unnormal, qnan, FE_INVALID},
        {Fn::Cos, pseudoInfinity, qnan, FE_INVALID},
    };
    for (const SpecialCase& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double got = Ours(c.fn, c.x);
        const int flags = std::fetestexcept(kTrappingFlags);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << Name(c.fn) << "(" << Hex(c.x) << ") = " << Hex(got);
        else
            EXPECT_TRUE(SameBits(got, c.expected)) << Name(c.fn) << "(" << Hex(c.x) << ") = " << Hex(got);
        EXPECT_EQ(flags, c.flags) << Name(c.fn) << "(" << Hex(c.x) << ")";
    }
}

// Around each boundary of exp: the overflow and zero thresholds, the lowest
// argument of the fast path, the arguments whose result is the smallest
// normal, and the bound below which exp rounds to 1; and the whole range of
// subnormal results.
TEST(ExpMatchesMpfr, NextToItsThresholds) {
    Checker check(Fn::Exp);
    const long double bounds[] = {
        kOverflowBound, kZeroBound, -11354.0L, -11355.137111441150L,
        0x1p-65L, -0x1p-65L, 0x1p-64L, -0x1p-64L,
    };
    for (long double bound : bounds) {
        long double up = bound, down = bound;
        for (int i = 0; i < 3000; ++i) {
            check.Check(up);
            check.Check(down);
            up = NextUp(up);
            down = NextDown(down);
        }
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 100000; ++i) check.Check(RandomIn(rng, kZeroBound, -11354.0L));
    EXPECT_EQ(check.mismatches(), 0);
    EXPECT_EQ(check.flagged(), 0);
    // The thresholds themselves: the largest finite result and the smallest
    // subnormal, and just beyond them infinity and zero.
    EXPECT_TRUE(std::isfinite(ExtExp(kOverflowBound)));
    EXPECT_TRUE(std::isinf(ExtExp(NextUp(kOverflowBound))));
    EXPECT_TRUE(SameBits(ExtExp(kZeroBound), 0.0L));
    EXPECT_TRUE(SameBits(ExtExp(NextUp(kZeroBound)), kMinSub));
}

// Tiny arguments: sin x = x and cos x = 1 below 2^-32, and the neighbourhood
// of that bound; subnormal arguments.
TEST(SinCosMatchMpfr, TinyArguments) {
    std::mt19937_64 rng(8);
    for (Fn fn : {Fn::Sin, Fn::Cos}) {
        Checker check(fn);
        for (long double bound : {0x1p-32L, -0x1p-32L, 0x1p-31L, kMinNormal, -kMinNormal}) {
            long double up = bound, down = bound;
            for (int i = 0; i < 2000; ++i) {
                check.Check(up);
                check.Check(down);
                up = NextUp(up);
                down = NextDown(down);
            }
        }
        for (int i = 0; i < 50000; ++i) check.Check(RandomByExponent(rng, -16382, -30));
        for (int i = 0; i < 5000; ++i) check.Check(RandomSubnormal(rng));
        EXPECT_EQ(check.mismatches(), 0) << Name(fn);
        EXPECT_EQ(check.flagged(), 0) << Name(fn);
    }
}

// The extended numbers nearest k pi/4 and their neighbours: small k, and k
// spread up to 2^63 (beyond: whole_range_test.cpp). For odd multiples of pi/2 the
// cosine (and for multiples of pi the sine) is tiny, which tests the
// reduction's accuracy where it matters most.
TEST(SinCosMatchMpfr, NextToMultiplesOfPiOver4) {
    std::mt19937_64 rng(9);
    Checker sine(Fn::Sin), cosine(Fn::Cos);
    auto around = [&](long double x, int steps) {
        long double up = x, down = x;
        for (int i = 0; i <= steps; ++i) {
            for (long double v : {up, down, -up}) {
                sine.Check(v);
                cosine.Check(v);
            }
            up = NextUp(up);
            down = NextDown(down);
        }
    };
    for (int k = 1; k <= 3000; ++k) around(NearestMultipleOfPiOver4(k), 4);
    for (int i = 0; i < 3000; ++i) {
        const int e = 12 + static_cast<int>(rng() % 50);
        const long double k = std::floor(RandomIn(rng, 0x1p-1L, 1.0L) * std::ldexp(1.0L, e));
        around(NearestMultipleOfPiOver4(k), 2);
    }
    EXPECT_EQ(sine.mismatches() + cosine.mismatches(), 0);
    EXPECT_EQ(sine.flagged() + cosine.flagged(), 0);
}

// The program evaluates sin and cos at t_k = (double)(k * tau), k = 400..800.
TEST(SinCosMatchMpfr, ProgramTimeLevels) {
    Checker sine(Fn::Sin), cosine(Fn::Cos);
    for (int k = 400; k <= 800; ++k) {
        const long double t = static_cast<double>(k * 0.0039269908169875L);
        sine.Check(t);
        cosine.Check(t);
    }
    EXPECT_EQ(sine.mismatches() + cosine.mismatches(), 0);
    EXPECT_EQ(sine.flagged() + cosine.flagged(), 0);
}

// MPFR's results first (its own long double operations may overflow on the
// largest arguments, which would trap), then ours under the traps; exits with
// 0 if all match.
[[noreturn]] void CompareUnderTraps() {
    std::mt19937_64 rng(10);
    struct Case {
        Fn fn;
        long double x, want;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 20000; ++i) {
        const long double e = RandomIn(rng, kZeroBound, kOverflowBound);
        const long double t = RandomByExponent(rng, -40, 16383);
        for (Case c : {Case{Fn::Exp, e, 0}, Case{Fn::Sin, t, 0}, Case{Fn::Cos, t, 0}}) {
            c.want = MpfrRounded(c.fn, c.x);
            cases.push_back(c);
        }
    }
    ResetFpu();
    long mismatches = 0;
    for (const Case& c : cases) mismatches += !SameBits(Ours(c.fn, c.x), c.want);
    std::exit(mismatches == 0 ? 0 : 1);
}

// Under the program's floating-point environment (ResetFpu: invalid, zero
// divide and overflow trapping, 64-bit precision control) ordinary arguments
// of every path give MPFR's results and raise no trap.
TEST(ElementaryUnderTraps, OrdinaryArgumentsRaiseNoTrap) {
    EXPECT_EXIT(CompareUnderTraps(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace elementary_test
