// The double-double first path on its own, against MPFR: sin and cos of a
// double (FirstSinCosFused, FirstSinCosSplit) and exp of an extended argument
// as two doubles (FirstExpFused, FirstExpSplit): their constants, their error
// bounds (the ones their rounding tests assume) where the bounds are
// tightest, the two variants' identical bits, exp's hand-over to the path in
// pairs, and the rounding test on the bits against the x87's.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <vector>

#include "elementary/elementary.hpp"
#include "elementary/first.hpp"
#include "elementary/first_fma.hpp"
#include "elementary/soft_round.hpp"
#include "elementary/x87_round.hpp"
#include "extended/long_double.hpp"
#include "solver/model.hpp"
#include "tests/elementary/check.hpp"

namespace elementary_test {
namespace {

// Significant bits of a double (0 for 0).
int SignificantBits(double v) {
    if (v == 0) return 0;
    int e;
    double m = std::frexp(std::fabs(v), &e);
    int bits = 0;
    while (m != 0) {
        m = m * 2 - std::floor(m * 2);
        ++bits;
    }
    return bits;
}

// Whether hi + lo lies within e/2 of fn(x) (MPFR).
bool WithinHalfOf(Fn fn, double x, const elementary::FirstEvaluation& f) {
    mpfr_t exact, approx;
    mpfr_inits2(400, exact, approx, static_cast<mpfr_ptr>(nullptr));
    MpfrPrecise(fn, x, exact);
    mpfr_set_d(approx, f.hi, MPFR_RNDN);
    mpfr_add_d(approx, approx, f.lo, MPFR_RNDN);
    mpfr_sub(approx, approx, exact, MPFR_RNDN);
    mpfr_abs(approx, approx, MPFR_RNDN);
    const bool within = mpfr_cmp_d(approx, f.e / 2) <= 0;
    mpfr_clears(exact, approx, static_cast<mpfr_ptr>(nullptr));
    return within;
}

// The reduction's pieces: pi/1024 = p1 + p2 + p3 to 2^-139, p1 and p2 with
// at most 36 significant bits (exact products with |k| < 2^17), 1024/pi
// rounded to nearest; and the path at exact multiples k p1, where the
// reduced argument is -(k p2 + k p3).
TEST(FirstSinCos, ReductionConstants) {
    const elementary::FirstSinCosReduction& c = elementary::kFirstSinCosReduction;
    const double p1 = c.p1, p2 = c.p2, p3 = c.p3;
    EXPECT_LE(SignificantBits(p1), 36);
    EXPECT_LE(SignificantBits(p2), 36);
    mpfr_t pi, sum, t;
    mpfr_inits2(400, pi, sum, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(pi, MPFR_RNDN);
    mpfr_div_2ui(pi, pi, 10, MPFR_RNDN);
    mpfr_set_d(sum, p1, MPFR_RNDN);
    mpfr_add_d(sum, sum, p2, MPFR_RNDN);
    mpfr_add_d(sum, sum, p3, MPFR_RNDN);
    mpfr_sub(t, pi, sum, MPFR_RNDN);
    EXPECT_LT(mpfr_get_exp(t), -138);  // |d| < 2^-139
    mpfr_ui_div(t, 1, pi, MPFR_RNDN);
    EXPECT_EQ(mpfr_get_d(t, MPFR_RNDN), c.inversePiOver1024);
    mpfr_clears(pi, sum, t, static_cast<mpfr_ptr>(nullptr));
    for (double x : {3 * p1, 1000 * p1, -77777 * p1})
        for (bool cosine : {false, true}) {
            const elementary::FirstEvaluation f = elementary::FirstSinCosSplit(x, cosine);
            EXPECT_TRUE(WithinHalfOf(cosine ? Fn::Cos : Fn::Sin, x, f)) << Hex(x);
        }
}

// Arguments where the bound matters most: r at the ends of [-pi/2048,
// pi/2048] (x next to odd multiples of pi/2048), the table's second point
// with r near -pi/2048 (the smallest result for its M), x next to multiples
// of pi/2 with r just above the hand-over bound 2^-16, the run's time levels,
// and the whole range 2^-32 <= |x| < 2^8 by exponent. Each variant's error
// stays within half its e; both give the same bits (their exact products
// agree); and e is small enough to decide nearly always: at most 2^-76 |hi|
// wherever the result is at least 1/4.
TEST(FirstSinCos, ErrorWithinTheRoundingTestsBoundInBothVariants) {
    std::mt19937_64 rng(51);
    const long double piOver2048 = 0x1.921fb54442d18469p-10L;
    double widest = -1000;
    long handedOver = 0;
    for (int i = 0; i < 120000; ++i) {
        long double xe;
        const long double n = std::floor(RandomIn(rng, -81000.0L, 81000.0L));
        switch (i % 6) {
            case 0: xe = RandomIn(rng, -255.9L, 255.9L); break;
            case 1: xe = RandomByExponent(rng, -32, 7); break;
            case 2: xe = (2.0L * n + 1.0L) * piOver2048 + RandomIn(rng, -0x1p-40L, 0x1p-40L); break;
            case 3: xe = std::floor(RandomIn(rng, -160.0L, 160.0L)) * 1024.0L * piOver2048 +
                         RandomIn(rng, -0x1p-14L, 0x1p-14L); break;
            case 4: xe = 2.0L * piOver2048 * (RandomIn(rng, 0.5L, 0.5000001L)); break;
            default: xe = RandomIn(rng, 1.5707L, 3.1416L); break;
        }
        const double x = static_cast<double>(xe);
        if (std::fabs(x) < 0x1p-32 || std::fabs(x) >= 256.0) continue;
        for (bool cosine : {false, true}) {
            const elementary::FirstEvaluation s = elementary::FirstSinCosSplit(x, cosine);
            if (elementary::CpuHasFma()) {
                const elementary::FirstEvaluation f = elementary::FirstSinCosFused(x, cosine);
                ASSERT_TRUE(SameBits(f.hi, s.hi) && SameBits(f.lo, s.lo) && SameBits(f.e, s.e)) << Hex(x);
            }
            if (std::isnan(s.hi)) {
                ++handedOver;
                continue;
            }
            ASSERT_TRUE(WithinHalfOf(cosine ? Fn::Cos : Fn::Sin, x, s)) << (cosine ? "cos(" : "sin(") << Hex(x) << ")";
            if (std::fabs(s.hi) >= 0.25) {
                widest = std::max(widest, std::log2(s.e / std::fabs(s.hi)));
                ASSERT_LE(s.e, 0x1p-76 * std::fabs(s.hi)) << Hex(x);
            }
        }
    }
    EXPECT_GT(handedOver, 0);
    RecordProperty("widest_log2_e_relative", std::to_string(widest));
}

// exp's reduction: ln2/256 = c1 + c2 + c3 to 2^-136, c1 and c2 with at most
// 35 significant bits (exact products with |k| < 2^18), 256/ln2 rounded to
// nearest.
TEST(FirstExp, ReductionConstants) {
    const elementary::FirstExpReduction& c = elementary::kFirstExpReduction;
    EXPECT_LE(SignificantBits(c.c1), 35);
    EXPECT_LE(SignificantBits(c.c2), 35);
    mpfr_t ln2, sum, t;
    mpfr_inits2(400, ln2, sum, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);
    mpfr_div_2ui(ln2, ln2, 8, MPFR_RNDN);
    mpfr_set_d(sum, c.c1, MPFR_RNDN);
    mpfr_add_d(sum, sum, c.c2, MPFR_RNDN);
    mpfr_add_d(sum, sum, c.c3, MPFR_RNDN);
    mpfr_sub(t, ln2, sum, MPFR_RNDN);
    EXPECT_LT(mpfr_get_exp(t), -135);  // |d| < 2^-136
    mpfr_ui_div(t, 1, ln2, MPFR_RNDN);
    EXPECT_EQ(mpfr_get_d(t, MPFR_RNDN), c.invLn2Over256);
    mpfr_clears(ln2, sum, t, static_cast<mpfr_ptr>(nullptr));
}

// x = xh + xl as the x87 entry forms it (xh rounded) and as the software
// type's entry does (xh truncated: the leading 53 bits of the significand).
elementary::DoubleDouble Split(long double x) {
    const double xh = static_cast<double>(x);
    return {xh, static_cast<double>(x - xh)};
}

elementary::DoubleDouble SplitTruncated(long double x) {
    const extended::Bits b = extended::BitsOf(x);
    const int e = (b.signExponent & 0x7fff) - 16383;
    const double sign = (b.signExponent & 0x8000) ? -1.0 : 1.0;
    return {sign * std::ldexp(static_cast<double>(b.significand >> 11), e - 52),
            sign * std::ldexp(static_cast<double>(b.significand & 0x7ff), e - 63)};
}

// Arguments where the bound is tightest or the reduction most delicate: r at
// the ends of [-ln2/512, ln2/512] (x next to odd multiples of ln2/512), r
// tiny (x next to multiples of ln2/256), x next to the ends of the range
// (2^-63 and 2^9), the whole range by exponent, either sign, every 64-bit
// significand (xl != 0), and the run's arguments S' and 2 S', each split
// with xh rounded and with xh truncated. Each variant stays within
// kFirstExpError, |lo| < 2^-29 |hi|, e lies between 2 kFirstExpError |hi|
// and 2^-76 |hi|, and both give the same bits.
TEST(FirstExp, ErrorWithinTheRoundingTestsBoundInBothVariants) {
    std::mt19937_64 rng(61);
    const double bound = std::log2(elementary::kFirstExpError);
    const long double ln2Over512 = 0x1.62e42fefa39ef358p-10L;
    double worst = -1000;
    std::vector<long double> args;
    for (int i = 0; i < 120000; ++i) {
        const long double n = std::floor(RandomIn(rng, -94000.0L, 94000.0L));
        switch (i % 6) {
            case 0: args.push_back(RandomIn(rng, -511.99L, 511.99L)); break;
            case 1: args.push_back((i % 12 == 1 ? -1 : 1) * RandomByExponent(rng, -63, 8)); break;
            case 2: args.push_back((2.0L * n + 1.0L) * ln2Over512 + RandomIn(rng, -0x1p-50L, 0x1p-50L)); break;
            case 3: args.push_back(2.0L * n * ln2Over512 + RandomIn(rng, -0x1p-40L, 0x1p-40L)); break;
            case 4: args.push_back((i % 12 == 4 ? -1 : 1) * RandomIn(rng, 511.0L, 512.0L)); break;
            default: args.push_back((i % 12 == 5 ? -1 : 1) * RandomIn(rng, 0x1p-63L, 0x1p-60L)); break;
        }
    }
    for (int j = 0; j <= 20; j += 3)
        for (int step = 400; step <= 800; step += 37) {
            const double t = step * (3.14159265359 / 800.0);
            const long double s = FixedProblem::ExponentExtended(j / 20.0, (20 - j) / 20.0, t);
            args.push_back(s);
            args.push_back(s * 2.0L);
        }
    for (const long double x : args) {
        if (!(std::fabs(x) >= 0x1p-63L && std::fabs(x) < 0x1p9L)) continue;
        for (const elementary::DoubleDouble xp : {Split(x), SplitTruncated(x)}) {
            const elementary::FirstEvaluation s = elementary::FirstExpSplit(xp.hi, xp.lo);
            if (elementary::CpuHasFma()) {
                const elementary::FirstEvaluation f = elementary::FirstExpFused(xp.hi, xp.lo);
                ASSERT_TRUE(SameBits(f.hi, s.hi) && SameBits(f.lo, s.lo) && SameBits(f.e, s.e)) << Hex(x);
            }
            ASSERT_LT(std::fabs(s.lo), 0x1p-29 * std::fabs(s.hi)) << Hex(x);
            ASSERT_GE(s.e, 2 * elementary::kFirstExpError * std::fabs(s.hi)) << Hex(x);
            ASSERT_LE(s.e, 0x1p-76 * std::fabs(s.hi)) << Hex(x);
            const double err = Log2RelativeError(Fn::Exp, x, s.hi, s.lo, 0);
            worst = std::max(worst, err);
            ASSERT_LE(err, bound) << "exp(" << Hex(x) << ")";
        }
    }
    RecordProperty("worst_log2_error", std::to_string(worst));
}

// Arguments whose first evaluation lies too close to a midpoint for its
// rounding test (about one in 2^12): ExtExp hands them to the 128-bit path and
// must give MPFR's results, with either variant of the first path.
TEST(FirstExp, HandsOverWhereItsRoundingTestCannotDecide) {
    std::mt19937_64 rng(62);
    const bool saved = elementary::gFirstPathUsesFma;
    int found = 0;
    for (long i = 0; i < 4000000 && found < 40; ++i) {
        const long double x = (i % 2) ? RandomIn(rng, 1.0L, 6.3L) : RandomIn(rng, -511.0L, 511.0L);
        const elementary::DoubleDouble xp = Split(x);
        long double rounded;
        if (elementary::FirstRoundsSurely(elementary::FirstExpSplit(xp.hi, xp.lo), &rounded)) continue;
        ++found;
        const long double expected = MpfrRounded(Fn::Exp, x);
        for (bool fused : {false, true}) {
            if (fused && !elementary::CpuHasFma()) continue;
            elementary::gFirstPathUsesFma = fused;
            EXPECT_TRUE(SameBits(ExtExp(x), expected)) << "exp(" << Hex(x) << ")" << (fused ? " fused" : " split");
        }
    }
    elementary::gFirstPathUsesFma = saved;
    EXPECT_EQ(found, 40);
}

// The rounding test on bits (the software type's build) against the x87's:
// wherever it decides, the x87 decides the same value; it declines only
// where an end may leave hi's binade. Evaluations of all three paths, and
// made-up ones at the edges: hi a power of two with the interval reaching
// below it, hi just below a power of two with the interval reaching above,
// ends on a midpoint, either sign.
TEST(FirstRoundingOnBits, AgreesWithTheX87) {
    std::mt19937_64 rng(63);
    long decided = 0, declinedWhereX87Decides = 0, total = 0;
    auto check = [&](const elementary::FirstEvaluation& v) {
        extended::Bits rounded;
        long double x87;
        const bool bits = elementary::FirstRoundsToBits(v, &rounded);
        const bool onX87 = elementary::FirstRoundsSurely(v, &x87);
        ++total;
        if (bits) {
            ++decided;
            ASSERT_TRUE(onX87) << Hex(v.hi) << " " << Hex(v.lo) << " " << Hex(v.e);
            ASSERT_TRUE(SameBits(extended::FromBits(rounded), x87))
                << Hex(v.hi) << " " << Hex(v.lo) << " " << Hex(v.e);
        } else if (onX87) {
            ++declinedWhereX87Decides;
        }
    };
    for (int i = 0; i < 300000; ++i) {
        const long double x = RandomIn(rng, -511.0L, 511.0L);
        const elementary::DoubleDouble xp = Split(x);
        check(elementary::FirstExpSplit(xp.hi, xp.lo));
        const double t = static_cast<double>(RandomIn(rng, -200.0L, 200.0L));
        check(elementary::FirstSinCosSplit(t, i % 2 == 0));
    }
    const long ordinary = declinedWhereX87Decides;
    // The edges: e and lo chosen so that the ends straddle or touch a
    // midpoint (in units u of the extended grid at hi) or leave the binade.
    for (int i = 0; i < 200000; ++i) {
        const int exponent = static_cast<int>(rng() % 40) - 20;
        const double sign = (rng() & 1) ? -1.0 : 1.0;
        const uint64_t fraction = (i % 4 == 0) ? 0 : (i % 4 == 1) ? 0x000fffffffffffffu : (rng() >> 12);
        uint64_t hb = (static_cast<uint64_t>(exponent + 1023) << 52) | fraction;
        double hi;
        std::memcpy(&hi, &hb, sizeof hi);
        hi *= sign;
        const double u = std::ldexp(1.0, exponent - 63);
        const double lo = u * (static_cast<double>(static_cast<int64_t>(rng() % 64) - 32) / 4.0 +
                               static_cast<double>(rng() % 3) * 0x1p-20);
        const double e = u * ((i % 8 == 0) ? 0.0 : std::ldexp(1.0, -static_cast<int>(rng() % 24)));
        check({hi, lo, e});
    }
    EXPECT_GT(decided, total / 2);
    EXPECT_EQ(ordinary, 0);  // on the paths' own results it never declines more often than the x87
    EXPECT_GT(declinedWhereX87Decides, 0);  // the edge cases do reach the binade checks
}

}  // namespace
}  // namespace elementary_test
