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

// The reduction's pieces: pi/1024 = P1 + P2 + P3 to 2^-139, P1 and P2 with
// at most 36 significant bits (exact products with |k| < 2^17), 1024/pi and
// 1/6 = hi + lo to their precision. The values are those of the source file,
// read back through the path: x = k P1 exactly reduces to r = -(k P2 + k P3).
TEST(TrigFirstPath, ReductionConstants) {
    const double p1 = 0x1.921fb5444p-9, p2 = 0x1.68c234c4cp-48, p3 = 0x1.98a2e03707345p-86;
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
    EXPECT_EQ(mpfr_get_d(t, MPFR_RNDN), 0x1.45f306dc9c883p+8);
    mpfr_clears(pi, sum, t, static_cast<mpfr_ptr>(nullptr));
    // sin(k P1) for k = 3 (j = 3, so no hand-over) against MPFR at the
    // same double: the path's reduction uses these pieces.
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
