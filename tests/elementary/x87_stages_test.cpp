// Each stage of the x87 ladder on its own, against MPFR: the short path and
// the path in pairs stay within the error bounds that their rounding tests assume,
// each hands over where its test cannot decide, the accurate path alone is
// correctly rounded (and certain of it), and the integer reduction of large
// arguments is accurate.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>

#include "elementary/x87_internals.hpp"
#include "elementary/x87_round.hpp"
#include "elementary/x87_tables.hpp"
#include "extended/long_double.hpp"
#include "tests/elementary/check.hpp"

namespace elementary_test {
namespace {

double Log2(long double v) { return static_cast<double>(std::log2(v)); }

TEST(ShortExp, ErrorWithinTheRoundingTestsBound) {
    std::mt19937_64 rng(31);
    const double bound = Log2(elementary::kShortExpError);
    double worst = -1000;
    for (int i = 0; i < 300000; ++i) {
        long double x;
        switch (i % 3) {
            case 0: x = RandomIn(rng, -11354.0L, elementary::kX87Exp.overflowBound); break;
            case 1: x = RandomByExponent(rng, -64, 13); break;
            default: x = RandomIn(rng, 1.5L, 12.3L); break;  // the run's exponents and their doubles
        }
        if (x < -11354.0L || x > elementary::kX87Exp.overflowBound) continue;
        const elementary::X87Evaluation f = elementary::ShortExpEvaluation(x);
        const double err = Log2RelativeError(Fn::Exp, x, f.value.hi, f.value.lo, f.scale);
        worst = std::max(worst, err);
        ASSERT_LE(err, bound) << "exp(" << Hex(x) << ")";
    }
    RecordProperty("worst_log2_error", std::to_string(worst));
}

// Arguments all over the short path's range, and where its bound is tightest:
// r at the ends of [-pi/2048, pi/2048] (x next to odd multiples of pi/2048),
// sin(a + r) with a = pi/1024 and r near -pi/2048 (smallest result for the
// table value), x next to multiples of pi/2 with r just above the hand-over
// bound 2^-16.
TEST(ShortSinCos, ErrorWithinTheRoundingTestsBound) {
    std::mt19937_64 rng(32);
    const double bound = Log2(elementary::kShortSinCosError);
    const long double piOver2048 = 0x1.921fb54442d18469p-10L;
    double worst = -1000;
    long handedOver = 0;
    for (int i = 0; i < 400000; ++i) {
        long double x;
        const long double n = std::floor(RandomIn(rng, -81000.0L, 81000.0L));
        switch (i % 5) {
            case 0: x = RandomIn(rng, -255.9L, 255.9L); break;
            case 1: x = RandomByExponent(rng, -32, 7); break;
            case 2: x = (2.0L * n + 1.0L) * piOver2048 + RandomIn(rng, -0x1p-40L, 0x1p-40L); break;
            case 3: x = std::floor(RandomIn(rng, -160.0L, 160.0L)) * 1024.0L * piOver2048 +
                        RandomIn(rng, -0x1p-14L, 0x1p-14L); break;
            default: x = RandomIn(rng, 1.5707L, 3.1416L); break;  // the run's time levels
        }
        if (std::fabs(x) < 0x1p-32L || std::fabs(x) >= 256.0L) continue;
        for (bool cosine : {false, true}) {
            const elementary::X87Evaluation f = elementary::ShortSinCosEvaluation(x, cosine);
            if (!f.ok) {
                ++handedOver;
                continue;
            }
            const double err = Log2RelativeError(cosine ? Fn::Cos : Fn::Sin, x, f.value.hi, f.value.lo, 0);
            worst = std::max(worst, err);
            ASSERT_LE(err, bound) << (cosine ? "cos(" : "sin(") << Hex(x) << ")";
        }
    }
    EXPECT_GT(handedOver, 0);
    RecordProperty("worst_log2_error", std::to_string(worst));
}

TEST(PairExp, ErrorWithinTheRoundingTestsBound) {
    std::mt19937_64 rng(21);
    const double bound = Log2(elementary::kPairExpError);
    double worst = -1000;
    for (int i = 0; i < 200000; ++i) {
        long double x = (i % 2) ? RandomIn(rng, -11354.0L, elementary::kX87Exp.overflowBound)
                                : RandomByExponent(rng, -64, 13);
        if (x < -11354.0L || x > elementary::kX87Exp.overflowBound) continue;
        const elementary::X87Evaluation f = elementary::PairExpEvaluation(x);
        const double err = Log2RelativeError(Fn::Exp, x, f.value.hi, f.value.lo, f.scale);
        worst = std::max(worst, err);
        ASSERT_LE(err, bound) << "exp(" << Hex(x) << ")";
    }
    RecordProperty("worst_log2_error", std::to_string(worst));
}

// Arguments on every branch: the polynomial (|r| < 7.5/256) and the table,
// no reduction, Cody-Waite (< 2^16) and the integer reduction (>= 2^16).
TEST(PairSinCos, ErrorWithinTheRoundingTestsBound) {
    std::mt19937_64 rng(22);
    const double bound = Log2(elementary::kPairSinCosError);
    double worst = -1000;
    for (int i = 0; i < 300000; ++i) {
        long double x;
        switch (i % 4) {
            case 0: x = RandomByExponent(rng, -32, -6); break;
            case 1: x = RandomIn(rng, -0.8L, 0.8L); break;
            case 2: x = RandomByExponent(rng, -1, 15); break;
            default: x = RandomByExponent(rng, 16, 62); break;
        }
        if (std::fabs(x) < 0x1p-32L) continue;
        for (bool cosine : {false, true}) {
            const elementary::X87Evaluation f = elementary::PairSinCosEvaluation(x, cosine);
            if (!f.ok) continue;
            const double err = Log2RelativeError(cosine ? Fn::Cos : Fn::Sin, x, f.value.hi, f.value.lo, 0);
            worst = std::max(worst, err);
            ASSERT_LE(err, bound) << (cosine ? "cos(" : "sin(") << Hex(x) << ")";
        }
    }
    RecordProperty("worst_log2_error", std::to_string(worst));
}

// Arguments whose short evaluation lies too close to a midpoint for its
// rounding test (about one in 2^5.5 for exp, one in 2^13 for sin and cos), in
// the run's ranges and beyond: the public functions hand them to the path in pairs
// and must give MPFR's results.
TEST(PairPath, TakesOverWhereTheShortRoundingTestCannotDecide) {
    std::mt19937_64 rng(27);
    int found[3] = {};
    for (long i = 0; i < 4000000 && (found[0] < 20 || found[1] < 20 || found[2] < 20); ++i) {
        const long double x = (i % 2) ? RandomIn(rng, 1.5L, 12.3L) : RandomIn(rng, -700.0L, 700.0L);
        if (found[0] < 20) {
            const elementary::X87Evaluation f = elementary::ShortExpEvaluation(x);
            if (!elementary::RoundsSurely(f.value, 2.0L * elementary::kShortExpError)) {
                ++found[0];
                // The short path serves ExtExpGeneral (ExtExp takes the
                // first path below 2^9).
                EXPECT_TRUE(SameBits(ExtExpGeneral(x), MpfrRounded(Fn::Exp, x))) << "exp(" << Hex(x) << ")";
            }
        }
        const long double t = (i % 2) ? RandomIn(rng, 1.5707L, 3.1416L) : x * 0x1p-2L;
        for (int c = 0; c < 2; ++c) {
            if (found[1 + c] >= 20) continue;
            const elementary::X87Evaluation f = elementary::ShortSinCosEvaluation(t, c == 1);
            if (f.ok && !elementary::RoundsSurely(f.value, 2.0L * elementary::kShortSinCosError)) {
                ++found[1 + c];
                const Fn fn = c ? Fn::Cos : Fn::Sin;
                EXPECT_TRUE(SameBits(Ours(fn, t), MpfrRounded(fn, t))) << Name(fn) << "(" << Hex(t) << ")";
            }
        }
    }
    EXPECT_EQ(found[0], 20);
    EXPECT_EQ(found[1], 20);
    EXPECT_EQ(found[2], 20);
}

// Arguments whose evaluation in pairs lies too close to a midpoint for the
// rounding test (about one in 2^21 for exp, 2^18 for sin and cos): searched
// for, then the public functions, which hand them to the accurate path, must
// give MPFR's results.
TEST(AccuratePath, TakesOverWhereTheRoundingTestCannotDecide) {
    std::mt19937_64 rng(26);
    int found[3] = {};
    for (long i = 0; i < 24000000 && (found[0] < 6 || found[1] < 6 || found[2] < 6); ++i) {
        const long double x = (i % 2) ? RandomIn(rng, 1.5L, 6.2L) : RandomIn(rng, -700.0L, 700.0L);
        if (found[0] < 6) {
            const elementary::X87Evaluation f = elementary::PairExpEvaluation(x);
            if (!elementary::RoundsSurely(f.value, 2.0L * elementary::kPairExpError)) {
                ++found[0];
                // Both entries: the first and the short path each hand such
                // an argument over too.
                const long double expected = MpfrRounded(Fn::Exp, x);
                EXPECT_TRUE(SameBits(ExtExp(x), expected)) << "exp(" << Hex(x) << ")";
                EXPECT_TRUE(SameBits(ExtExpGeneral(x), expected)) << "exp(" << Hex(x) << ")";
            }
        }
        if (i % 4 == 0) {
            for (int c = 0; c < 2; ++c) {
                if (found[1 + c] >= 6) continue;
                const long double t = x * 0x1p-6L;
                const elementary::X87Evaluation f = elementary::PairSinCosEvaluation(t, c == 1);
                if (f.ok && !elementary::RoundsSurely(f.value, 2.0L * elementary::kPairSinCosError)) {
                    ++found[1 + c];
                    const Fn fn = c ? Fn::Cos : Fn::Sin;
                    EXPECT_TRUE(SameBits(Ours(fn, t), MpfrRounded(fn, t))) << Name(fn) << "(" << Hex(t) << ")";
                }
            }
        }
    }
    EXPECT_EQ(found[0], 6);
    EXPECT_EQ(found[1], 6);
    EXPECT_EQ(found[2], 6);
}

TEST(AccuratePath, ExpAloneIsCorrectlyRounded) {
    std::mt19937_64 rng(23);
    long mismatches = 0, undecided = 0;
    for (int i = 0; i < 20000; ++i) {
        long double x = (i % 2) ? RandomIn(rng, elementary::kX87Exp.zeroBound, elementary::kX87Exp.overflowBound)
                                : RandomByExponent(rng, -66, 13);
        if (x <= elementary::kX87Exp.zeroBound || x > elementary::kX87Exp.overflowBound) continue;
        if (i % 5 == 0) x = RandomIn(rng, elementary::kX87Exp.zeroBound, -11354.0L);  // subnormal results
        const elementary::AccurateResult r = elementary::AccurateExp(x);
        undecided += !r.decided;
        if (!SameBits(extended::FromBits(r.value), MpfrRounded(Fn::Exp, x)) && ++mismatches <= 10)
            ADD_FAILURE() << "accurate exp(" << Hex(x) << ") = " << Hex(extended::FromBits(r.value));
    }
    EXPECT_EQ(undecided, 0);
}

TEST(AccuratePath, SinCosAloneAreCorrectlyRounded) {
    std::mt19937_64 rng(24);
    long mismatches = 0, undecided = 0;
    for (int i = 0; i < 20000; ++i) {
        const long double x = (i % 3) ? RandomByExponent(rng, -32, 62) : RandomIn(rng, 1.5707L, 3.1416L);
        for (bool cosine : {false, true}) {
            const elementary::AccurateResult r = elementary::AccurateSinCos(x, cosine);
            undecided += !r.decided;
            if (!SameBits(extended::FromBits(r.value), MpfrRounded(cosine ? Fn::Cos : Fn::Sin, x)) && ++mismatches <= 10)
                ADD_FAILURE() << "accurate " << (cosine ? "cos(" : "sin(") << Hex(x) << ") = "
                              << Hex(extended::FromBits(r.value));
        }
    }
    EXPECT_EQ(undecided, 0);
}

// ax = k pi/2 + r: quadrant = k mod 4 and r to within 2^-126 relative, for
// arguments up to 2^63, including the extended numbers nearest multiples of
// pi/2 (tiny r).
TEST(LargeReduction, QuadrantAndRemainderMatchMpfr) {
    std::mt19937_64 rng(25);
    mpfr_t x, pio2, k, r, got, t;
    mpfr_inits2(1200, x, pio2, k, r, got, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pio2, MPFR_RNDN);
    mpfr_div_2ui(pio2, pio2, 1, MPFR_RNDN);
    for (int i = 0; i < 20000; ++i) {
        long double ax = std::fabs(RandomByExponent(rng, 0, 62));
        if (i % 2) {  // nearest extended number to a multiple of pi/2
            mpfr_set_ld(t, std::floor(ax * 0.5L), MPFR_RNDN);
            mpfr_mul(t, t, pio2, MPFR_RNDN);
            ax = mpfr_get_ld(t, MPFR_RNDN);
        }
        const elementary::ReducedArgument red = elementary::ReduceLargeArgument(ax);
        mpfr_set_ld(x, ax, MPFR_RNDN);
        mpfr_div(k, x, pio2, MPFR_RNDN);
        mpfr_rint(k, k, MPFR_RNDN);
        mpfr_mul(r, k, pio2, MPFR_RNDN);
        mpfr_sub(r, x, r, MPFR_RNDN);
        mpfr_fmod_ui(t, k, 4, MPFR_RNDN);
        ASSERT_EQ(red.quadrant, static_cast<int>(mpfr_get_si(t, MPFR_RNDN))) << Hex(ax);
        mpfr_set_ld(got, red.hi, MPFR_RNDN);
        mpfr_set_ld(t, red.lo, MPFR_RNDN);
        mpfr_add(got, got, t, MPFR_RNDN);
        mpfr_sub(got, got, r, MPFR_RNDN);
        mpfr_div(got, got, r, MPFR_RNDN);
        mpfr_abs(got, got, MPFR_RNDN);
        ASSERT_TRUE(mpfr_zero_p(got) || mpfr_get_exp(got) < -125) << Hex(ax);
    }
    mpfr_clears(x, pio2, k, r, got, t, static_cast<mpfr_ptr>(nullptr));
}

}  // namespace
}  // namespace elementary_test
