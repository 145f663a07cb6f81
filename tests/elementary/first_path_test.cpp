// The double-double first path of sin and cos of a double (SinCosFirstFused,
// SinCosFirstSplit) on its own, against MPFR: its constants, its error bound
// (the one its rounding test assumes) where the bound is tightest, and the
// two variants' identical bits.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>

#include "solver/elementary_cpu.hpp"
#include "solver/elementary_first.hpp"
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

// The reduction's pieces: pi/1024 = p1 + p2 + p3 to 2^-139, p1 and p2 with
// at most 36 significant bits (exact products with |k| < 2^17), 1024/pi
// rounded to nearest; and the path at exact multiples k p1, where the
// reduced argument is -(k p2 + k p3).
TEST(TrigFirstPath, ReductionConstants) {
    const elementary::TrigFirstReduction& c = elementary::kTrigFirstReduction;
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
            const elementary::DoublePair f = elementary::SinCosFirstSplit(x, cosine);
            EXPECT_LE(Log2RelativeError(cosine ? Fn::Cos : Fn::Sin, x, f.hi, f.lo, 0),
                      std::log2(elementary::kTrigFirstError));
        }
}

// Arguments where the bound is tightest: r at the ends of [-pi/2048,
// pi/2048] (x next to odd multiples of pi/2048), the table's second point
// with r near -pi/2048 (the smallest result for its M), x next to multiples
// of pi/2 with r just above the hand-over bound 2^-16, the run's time levels,
// and the whole range 2^-32 <= |x| < 2^8 by exponent. Each variant stays
// within kTrigFirstError; both give the same bits (their exact products
// agree).
TEST(TrigFirstPath, ErrorWithinTheRoundingTestsBoundInBothVariants) {
    std::mt19937_64 rng(51);
    const double bound = std::log2(elementary::kTrigFirstError);
    const long double piOver2048 = 0x1.921fb54442d18469p-10L;
    double worst = -1000;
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
            const elementary::DoublePair s = elementary::SinCosFirstSplit(x, cosine);
            if (elementary::CpuHasFma()) {
                const elementary::DoublePair f = elementary::SinCosFirstFused(x, cosine);
                ASSERT_TRUE(SameBits(f.hi, s.hi) && SameBits(f.lo, s.lo)) << Hex(x);
            }
            if (std::isnan(s.hi)) {
                ++handedOver;
                continue;
            }
            const double err = Log2RelativeError(cosine ? Fn::Cos : Fn::Sin, x, s.hi, s.lo, 0);
            worst = std::max(worst, err);
            ASSERT_LE(err, bound) << (cosine ? "cos(" : "sin(") << Hex(x) << ")";
        }
    }
    EXPECT_GT(handedOver, 0);
    RecordProperty("worst_log2_error", std::to_string(worst));
}

}  // namespace
}  // namespace elementary_test
