// The stages of the 128-bit integer path on their own: the evaluations stay
// within the error bounds their rounding test assumes, the rounding test
// (Int128RoundsToBits) decides exactly where it may, arguments it cannot decide are
// handed to the accurate path and come out right, and the accurate core is
// correctly rounded whichever nearby multiple of ln2 it reduces by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "elementary/accurate.hpp"
#include "elementary/int128.hpp"
#include "elementary/soft_round.hpp"
#include "elementary/int128_tables.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

namespace elementary_test::bits {
namespace {

using elementary::Int128Evaluation;

constexpr uint64_t kTop = uint64_t{1} << 63;

Bits Value(uint64_t significand, int exponent, bool negative = false) {
    return {significand, static_cast<uint16_t>((exponent + kBias) | (negative ? 0x8000 : 0))};
}

const Bits kFastLow = Value(0xb168000000000000u, 13, true);  // -11354
const Bits kOverflowBound = elementary::kInt128ExpTables.overflowBound;

Int128Evaluation First(Fn fn, Bits x) {
    return fn == Fn::Exp ? elementary::Int128ExpEvaluation(x) : elementary::Int128SinCosEvaluation(x, fn == Fn::Cos);
}

// |approximation - fn(x)| in units of 2^-scale (the units of a.error).
double ErrorInUnits(Fn fn, Bits x, const Int128Evaluation& a) {
    mpfr_t mx, exact, approx;
    mpfr_init2(mx, 64);
    mpfr_init2(exact, 400);
    mpfr_init2(approx, 400);
    SetFromBits(mx, x);
    switch (fn) {
        case Fn::Exp: mpfr_exp(exact, mx, MPFR_RNDN); break;
        case Fn::Sin: mpfr_sin(exact, mx, MPFR_RNDN); break;
        default: mpfr_cos(exact, mx, MPFR_RNDN); break;
    }
    SetScaled(approx, a.value, a.scale);
    if (a.negative) mpfr_neg(approx, approx, MPFR_RNDN);
    mpfr_sub(approx, approx, exact, MPFR_RNDN);
    mpfr_abs(approx, approx, MPFR_RNDN);
    mpfr_mul_2si(approx, approx, a.scale, MPFR_RNDN);
    const double units = mpfr_get_d(approx, MPFR_RNDU);
    mpfr_clears(mx, exact, approx, static_cast<mpfr_ptr>(nullptr));
    return units;
}

struct Family {
    const char* what;
    Bits (*draw)(std::mt19937_64&);
};

// Each family of arguments covers one branch of the evaluation.
const Family kExpFamilies[] = {
    {"-11354 to the overflow threshold", [](std::mt19937_64& g) { return RandomBetween(g, kFastLow, kOverflowBound); }},
    {"every binade from 2^-65 to 2^13",
     [](std::mt19937_64& g) {
         Bits x = RandomNormal(g, -65, 13);
         while (!NotAbove(kFastLow, x) || !NotAbove(x, kOverflowBound)) x = RandomNormal(g, -65, 13);
         return x;
     }},
    {"the run's exponents", [](std::mt19937_64& g) { return RandomBetween(g, Value(0xc0ull << 56, 0), Value(0xc5ull << 56, 3)); }},
};

const Family kSinCosFamilies[] = {
    {"no reduction (below 2^-9)", [](std::mt19937_64& g) { return RandomNormal(g, -32, -10); }},
    {"2^-9 to 16", [](std::mt19937_64& g) { return RandomNormal(g, -9, 3); }},
    {"16 to 2^63", [](std::mt19937_64& g) { return RandomNormal(g, 4, 62); }},
    {"next to multiples of pi/2",
     [](std::mt19937_64& g) {
         const int e = 1 + static_cast<int>(g() % 60);
         return NextUp(NearestMultipleOfPiOver4(2 * ((g() >> (64 - e)) | 1)));
     }},
    {"the run's times", [](std::mt19937_64& g) { return RandomBetween(g, Value(0xc90full << 48, 0), Value(0xc910ull << 48, 1)); }},
};

TEST(Int128Evaluation, ExpWithinItsErrorBound) {
    std::mt19937_64 rng(51);
    double worst = 0;  // largest error / bound
    for (const Family& f : kExpFamilies) {
        for (int i = 0; i < 60000; ++i) {
            const Bits x = f.draw(rng);
            const Int128Evaluation a = elementary::Int128ExpEvaluation(x);
            const double err = ErrorInUnits(Fn::Exp, x, a);
            worst = std::max(worst, err / static_cast<double>(a.error));
            ASSERT_LE(err, static_cast<double>(a.error)) << "exp(" << Text(x) << "), " << f.what;
        }
    }
    RecordProperty("worst_error_over_bound", std::to_string(worst));
}

TEST(Int128Evaluation, SinCosWithinTheirErrorBound) {
    std::mt19937_64 rng(52);
    double worst = 0;
    for (const Family& f : kSinCosFamilies) {
        for (int i = 0; i < 30000; ++i) {
            const Bits x = f.draw(rng);
            for (Fn fn : {Fn::Sin, Fn::Cos}) {
                const Int128Evaluation a = First(fn, x);
                const double err = ErrorInUnits(fn, x, a);
                worst = std::max(worst, err / static_cast<double>(a.error));
                ASSERT_LE(err, static_cast<double>(a.error)) << Name(fn) << "(" << Text(x) << "), " << f.what;
            }
        }
    }
    RecordProperty("worst_error_over_bound", std::to_string(worst));
}

// The rounding test on values next to a midpoint, a carry into the next
// binade, too few significant bits, an error bound too wide for the bits
// below the significand.
TEST(Int128RoundingTest, DecidesExactlyWhereNoMidpointIsWithinTheBound) {
    using extended::U128;
    struct Case {
        U128 value;
        int scale;
        uint64_t error;
        bool negative;
        bool decided;
        Bits expected;
    };
    const uint64_t half = kTop;  // of the 64 bits below the significand for values in [2^127, 2^128)
    const Case cases[] = {
        {{kTop, half}, 127, 0, false, false, {}},                         // a midpoint
        {{kTop, half + 5}, 127, 4, false, true, Value(kTop + 1, 0)},     // above it by more than the bound
        {{kTop, half + 5}, 127, 5, false, false, {}},                    // ... by the bound
        {{kTop, half - 5}, 127, 4, false, true, Value(kTop, 0)},         // below it
        {{kTop, half - 5}, 127, 4, true, true, Value(kTop, 0, true)},    // negative
        {{~uint64_t{0}, ~uint64_t{0}}, 127, 1, false, true, Value(kTop, 1)},  // rounds up into the next binade
        {{kTop, 0}, 127 + 16382, 0, false, true, Value(kTop, -16382)},  // the smallest normal
        {{0, kTop}, 70, 0, false, false, {}},                           // only 64 significant bits
        {{0, 0}, 0, 0, false, false, {}},                               // zero
        {{0, 3}, 0, 0, false, false, {}},
        {{1u << 2, 0}, 80, 0, false, true, Value(kTop, 2 + 64 - 80)},  // 67 bits, three below the significand
        {{1u << 2, 1}, 80, 0, false, true, Value(kTop, 2 + 64 - 80)},
        {{1u << 2, 4}, 80, 0, false, false, {}},                        // a midpoint three bits below
        {{kTop, 1u << 30}, 127, half / 2, false, false, {}},           // bound as wide as a quarter ulp
    };
    for (const Case& c : cases) {
        Bits out = {0, 0};
        const bool decided = elementary::Int128RoundsToBits({c.value, c.scale, c.error, c.negative}, &out);
        EXPECT_EQ(decided, c.decided) << std::hex << c.value.hi << " " << c.value.lo << " error " << c.error;
        if (decided && c.decided) {
            EXPECT_TRUE(Same(out, c.expected)) << std::hex << c.value.hi << " " << c.value.lo << ": " << Text(out);
        }
    }
}

// x = the extended number nearest log(M) for a midpoint M between two
// extended numbers next to 1: exp(x) lies within 2^-104 of M, inside the
// first evaluation's bound.
Bits NearestLogOfMidpoint(uint64_t t, bool below) {
    mpfr_t v;
    mpfr_init2(v, 300);
    mpfr_set_ui(v, static_cast<unsigned long>(2 * t + 1), MPFR_RNDN);
    mpfr_mul_2si(v, v, below ? -65 : -64, MPFR_RNDN);
    if (below) mpfr_ui_sub(v, 1, v, MPFR_RNDN);
    else mpfr_add_ui(v, v, 1, MPFR_RNDN);
    mpfr_log(v, v, MPFR_RNDN);
    mpfr_prec_round(v, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(v);
    mpfr_clear(v);
    return x;
}

// x0 = the extended number nearest (3 2^-95)^(1/3), in [2^-32, 2^-31): there
// x^3/6 is half an ulp of x, so sin x lies next to the midpoint below x for
// some 2^25 neighbours of x0.
Bits SineHardCenter() {
    mpfr_t v;
    mpfr_init2(v, 300);
    mpfr_set_ui_2exp(v, 3, -95, MPFR_RNDN);
    mpfr_cbrt(v, v, MPFR_RNDN);
    mpfr_prec_round(v, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(v);
    mpfr_clear(v);
    return x;
}

// Families of arguments whose first evaluation lies too close to a midpoint
// for the rounding test: each must have members the test hands over, and
// every member must come out as MPFR's result.
TEST(AccurateCore, TakesOverWhereTheRoundingTestCannotDecide) {
    struct HardFamily {
        const char* what;
        Fn fn;
        std::vector<Bits> args;
    };
    std::vector<HardFamily> families;
    std::mt19937_64 rng(53);
    HardFamily expAbove{"exp: log of a midpoint above 1", Fn::Exp, {}}, expBelow{"exp: ... below 1", Fn::Exp, {}};
    for (int i = 0; i < 200; ++i) {
        expAbove.args.push_back(NearestLogOfMidpoint((uint64_t{1} << 23) | (rng() >> 41), false));
        expBelow.args.push_back(NearestLogOfMidpoint((uint64_t{1} << 23) | (rng() >> 41), true));
    }
    families.push_back(expAbove);
    families.push_back(expBelow);
    HardFamily sine{"sin: x^3/6 half an ulp of x", Fn::Sin, {}};
    Bits up = SineHardCenter(), down = up;
    for (int i = 0; i < 300; ++i, up = NextUp(up), down = NextDown(down)) {
        sine.args.push_back(up);
        sine.args.push_back(Negated(down));
    }
    families.push_back(sine);
    HardFamily cosine{"cos: x^2/2 next to a quarter ulp of 1", Fn::Cos, {}};
    Bits c = Value(kTop, -32);
    for (int i = 0; i < 40; ++i, c = NextUp(c)) cosine.args.push_back(c);
    families.push_back(cosine);
    // The 300 extended numbers closest to a multiple of pi/2, over every
    // exponent: there the remainder keeps fewer bits than the path needs.
    std::vector<NearMultiple> near = ClosestToMultiplesOfPiOver2();
    std::partial_sort(near.begin(), near.begin() + 300, near.end(),
                      [](const NearMultiple& a, const NearMultiple& b) { return a.log2Distance < b.log2Distance; });
    std::vector<Bits> reductions;
    for (int i = 0; i < 300; ++i) reductions.push_back(near[i].x);
    families.push_back({"sin: closest to multiples of pi/2", Fn::Sin, reductions});
    families.push_back({"cos: closest to multiples of pi/2", Fn::Cos, reductions});

    for (const HardFamily& f : families) {
        long handedOver = 0, mismatches = 0;
        for (Bits x : f.args) {
            Bits rounded;
            if (!elementary::Int128RoundsToBits(First(f.fn, x), &rounded)) ++handedOver;
            const Bits got = f.fn == Fn::Exp ? elementary::Int128Exp(x).value
                             : f.fn == Fn::Sin ? elementary::Int128Sin(x).value
                                               : elementary::Int128Cos(x).value;
            const Bits want = MpfrRounded(f.fn, x);
            if (!Same(got, want) && ++mismatches <= 5)
                ADD_FAILURE() << Name(f.fn) << "(" << Text(x) << ") = " << Text(got) << ", MPFR " << Text(want);
        }
        EXPECT_EQ(mismatches, 0) << f.what;
        EXPECT_GT(handedOver, 0) << f.what;
        RecordProperty(std::string(f.what) + ": handed over", std::to_string(handedOver));
    }
}

// The accurate core alone, on bits: correctly rounded and certain of it, for
// each multiple of ln2 within one of x/ln2 that has the sign of x (the result
// must not depend on which one reduces x); subnormal results included.
TEST(AccurateCore, ExpCoreCorrectlyRoundedForEveryNearbyMultiple) {
    std::mt19937_64 rng(54);
    const Bits zeroBound = elementary::kInt128ExpTables.zeroBound;
    long mismatches = 0, undecided = 0;
    for (int i = 0; i < 6000; ++i) {
        Bits x = (i % 3 == 0) ? RandomBetween(rng, zeroBound, kOverflowBound)
                 : (i % 3 == 1) ? RandomNormal(rng, -66, 13)
                                : RandomBetween(rng, NextUp(zeroBound), kFastLow);
        if (NotAbove(x, zeroBound) || !NotAbove(x, kOverflowBound)) continue;
        const Bits want = MpfrRounded(Fn::Exp, x);
        const int64_t k0 = static_cast<int64_t>((elementary::NearestMultipleOfLn2Over256(x) + 128) >> 8);
        const int64_t k = (x.signExponent & 0x8000) ? -k0 : k0;
        for (int64_t d = -1; d <= 1; ++d) {
            const bool xNegative = (x.signExponent & 0x8000) != 0;
            if (xNegative ? k + d > 0 : k + d < 0) continue;  // the sign of x, or 0
            const elementary::AccurateResult r = elementary::AccurateExpCore(x, k + d);
            undecided += !r.decided;
            if (!Same(r.value, want) && ++mismatches <= 5)
                ADD_FAILURE() << "exp(" << Text(x) << ") with k " << k + d << " = " << Text(r.value);
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(undecided, 0);
}

TEST(AccurateCore, SinCosCoreCorrectlyRounded) {
    std::mt19937_64 rng(55);
    long mismatches = 0, undecided = 0;
    for (int i = 0; i < 10000; ++i) {
        const Bits x = (i % 3) ? RandomNormal(rng, -32, 62) : kSinCosFamilies[4].draw(rng);
        for (Fn fn : {Fn::Sin, Fn::Cos}) {
            const elementary::AccurateResult r = elementary::AccurateSinCosCore(x, fn == Fn::Cos);
            undecided += !r.decided;
            if (!Same(r.value, MpfrRounded(fn, x)) && ++mismatches <= 5)
                ADD_FAILURE() << Name(fn) << "(" << Text(x) << ") = " << Text(r.value);
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(undecided, 0);
}

}  // namespace
}  // namespace elementary_test::bits
