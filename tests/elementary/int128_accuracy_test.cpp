// The 128-bit integer path of exp, sin and cos (Int128Exp, Int128Sin,
// Int128Cos) against MPFR, bit for bit: random arguments
// over the whole range, the thresholds of exp and its subnormal results, tiny
// arguments of sin and cos, arguments next to multiples of pi/4; and the
// special arguments with their flags. (sin and cos beyond 2^63 and the
// hardest reductions: whole_range_test.cpp.)

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include "elementary/int128.hpp"
#include "elementary/int128_tables.hpp"
#include "tests/elementary/mpfr_bits_oracle.hpp"

namespace elementary_test::bits {
namespace {

using extended::FlagDivideByZero;
using extended::FlagInexact;
using extended::FlagInvalid;
using extended::FlagOverflow;
using extended::FlagUnderflow;
using extended::Outcome;

constexpr unsigned kTrapping = FlagInvalid | FlagDivideByZero | FlagOverflow;
constexpr uint64_t kTop = uint64_t{1} << 63;

Outcome Soft(Fn fn, Bits x) {
    switch (fn) {
        case Fn::Exp: return elementary::Int128Exp(x);
        case Fn::Sin: return elementary::Int128Sin(x);
        default: return elementary::Int128Cos(x);
    }
}

// Checks each argument: the result equals MPFR's bit for bit, and a finite
// argument (for exp, not above the overflow threshold) raises none of
// invalid, division by zero, overflow.
class Checker {
public:
    explicit Checker(Fn fn) : fn_(fn) {}

    void Check(Bits x) {
        const Outcome r = Soft(fn_, x);
        const Bits want = MpfrRounded(fn_, x);
        ++checked_;
        if (!Same(r.value, want) && ++mismatches_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Text(x) << ") = " << Text(r.value) << ", MPFR " << Text(want);
        const bool ordinary = fn_ != Fn::Exp || NotAbove(x, elementary::kInt128ExpTables.overflowBound);
        if ((r.flags & kTrapping) != 0 && ordinary && ++flagged_ <= 10)
            ADD_FAILURE() << Name(fn_) << "(" << Text(x) << ") raised flags " << r.flags;
    }

    // x and its `steps` neighbours on either side.
    void CheckAround(Bits x, int steps) {
        Bits up = x, down = x;
        for (int i = 0; i <= steps; ++i) {
            Check(up);
            if (i > 0) Check(down);
            up = NextUp(up);
            down = NextDown(down);
        }
    }

    void ExpectAllMatched() const {
        EXPECT_EQ(mismatches_, 0) << Name(fn_) << ": " << checked_ << " checked";
        EXPECT_EQ(flagged_, 0) << Name(fn_);
    }

    long checked() const { return checked_; }

private:
    Fn fn_;
    long checked_ = 0;
    long mismatches_ = 0;
    long flagged_ = 0;
};

Bits Value(uint64_t significand, int exponent, bool negative = false) {
    return {significand, static_cast<uint16_t>((exponent + kBias) | (negative ? 0x8000 : 0))};
}

const Bits kOverflowBound = elementary::kInt128ExpTables.overflowBound;
const Bits kZeroBound = elementary::kInt128ExpTables.zeroBound;
const Bits kFastLow = Value(0xb168000000000000u, 13, true);  // -11354

// -16382 ln2 rounded: exp of it lies next to the smallest normal number.
Bits SmallestNormalResultArgument() {
    mpfr_t v;
    mpfr_init2(v, 200);
    mpfr_const_log2(v, MPFR_RNDN);
    mpfr_mul_si(v, v, -16382, MPFR_RNDN);
    mpfr_prec_round(v, 64, MPFR_RNDN);
    const Bits x = BitsFromMpfr(v);
    mpfr_clear(v);
    return x;
}

struct RandomRange {
    const char* what;
    std::function<Bits(std::mt19937_64&)> draw;
    int count;
};

TEST(Int128ExpMatchesMpfr, RandomArgumentsOverTheWholeRange) {
    const RandomRange ranges[] = {
        {"every binade up to 2^13", [](std::mt19937_64& g) { return RandomNormal(g, -72, 13); }, 500000},
        {"zero to overflow threshold", [](std::mt19937_64& g) { return RandomBetween(g, kZeroBound, kOverflowBound); },
         300000},
        {"the run's exponents", [](std::mt19937_64& g) { return RandomBetween(g, Value(uint64_t{0xc0} << 56, 0), Value(uint64_t{0xc5} << 56, 3)); },
         200000},  // [1.5, 12.3]
    };
    std::mt19937_64 rng(41);
    Checker check(Fn::Exp);
    for (const RandomRange& r : ranges)
        for (int i = 0; i < r.count; ++i) check.Check(r.draw(rng));
    check.ExpectAllMatched();
}

TEST(Int128SinCosMatchMpfr, RandomArgumentsOverTheWholeRange) {
    const RandomRange ranges[] = {
        {"every binade from 2^-40 to 2^63", [](std::mt19937_64& g) { return RandomNormal(g, -40, 63); }, 400000},
        {"[-8, 8]", [](std::mt19937_64& g) { return RandomNormal(g, -4, 2); }, 100000},
        {"the run's times", [](std::mt19937_64& g) { return RandomBetween(g, Value(uint64_t{0xc90f} << 48, 0), Value(uint64_t{0xc910} << 48, 1)); },
         200000},  // [1.5707, 3.1416]
    };
    for (Fn fn : {Fn::Sin, Fn::Cos}) {
        std::mt19937_64 rng(fn == Fn::Sin ? 42 : 43);
        Checker check(fn);
        for (const RandomRange& r : ranges)
            for (int i = 0; i < r.count; ++i) check.Check(r.draw(rng));
        check.ExpectAllMatched();
    }
}

// Around each boundary of exp: the overflow and zero thresholds, the lowest
// argument of the first evaluation, the argument whose result is the
// smallest normal, the bounds below which exp rounds to 1; and subnormal
// results all over their range.
TEST(Int128ExpMatchesMpfr, NextToItsThresholds) {
    Checker check(Fn::Exp);
    const Bits bounds[] = {
        kOverflowBound,
        kZeroBound,
        kFastLow,
        SmallestNormalResultArgument(),
        Value(kTop, -65), Value(kTop, -65, true), Value(kTop, -64), Value(kTop, -64, true),
    };
    for (Bits b : bounds) check.CheckAround(b, 3000);
    std::mt19937_64 rng(44);
    for (int i = 0; i < 100000; ++i) check.Check(RandomBetween(rng, kZeroBound, kFastLow));
    check.ExpectAllMatched();
    // Just beyond the thresholds: infinity and zero; at them the largest
    // finite result and zero, just above zero's the smallest subnormal.
    EXPECT_TRUE(Same(elementary::Int128Exp(NextUp(kOverflowBound)).value, Bits{kTop, 0x7fff}));
    EXPECT_EQ((elementary::Int128Exp(kOverflowBound).value.signExponent & 0x7fff), 0x7ffe);
    EXPECT_TRUE(Same(elementary::Int128Exp(kZeroBound).value, Bits{0, 0}));
    EXPECT_TRUE(Same(elementary::Int128Exp(NextUp(kZeroBound)).value, Bits{1, 0}));
}

// Tiny arguments: sin x = x and cos x = 1 below 2^-32, and the neighbourhood
// of that bound; subnormal arguments.
TEST(Int128SinCosMatchMpfr, TinyArguments) {
    std::mt19937_64 rng(45);
    for (Fn fn : {Fn::Sin, Fn::Cos}) {
        Checker check(fn);
        for (Bits b : {Value(kTop, -32), Value(kTop, -32, true), Value(kTop, -31), Value(kTop, -16382),
                       Value(kTop, -16382, true)})
            check.CheckAround(b, 2000);
        for (int i = 0; i < 50000; ++i) check.Check(RandomNormal(rng, -16382, -30));
        for (int i = 0; i < 5000; ++i) check.Check(RandomSubnormal(rng));
        check.ExpectAllMatched();
    }
}

// The extended numbers nearest k pi/4 and their neighbours, small k and k
// spread up to 2^61: for odd multiples of pi/2 the cosine (for multiples of
// pi the sine) is tiny.
TEST(Int128SinCosMatchMpfr, NextToMultiplesOfPiOver4) {
    std::mt19937_64 rng(46);
    Checker sine(Fn::Sin), cosine(Fn::Cos);
    auto around = [&](Bits x, int steps) {
        sine.CheckAround(x, steps);
        cosine.CheckAround(x, steps);
        sine.Check(Negated(x));
        cosine.Check(Negated(x));
    };
    for (uint64_t k = 1; k <= 3000; ++k) around(NearestMultipleOfPiOver4(k), 4);
    for (int i = 0; i < 3000; ++i) {
        const int e = 12 + static_cast<int>(rng() % 50);
        around(NearestMultipleOfPiOver4((rng() >> (64 - e)) | (uint64_t{1} << (e - 1))), 2);
    }
    sine.ExpectAllMatched();
    cosine.ExpectAllMatched();
}

struct SpecialCase {
    Fn fn;
    Bits x;
    Bits expected;
    unsigned flags;
};

TEST(Int128SpecialValues, ResultsAndFlags) {
    const Bits qnan = {0xc000000000000000u, 0x7fff}, qnanPayload = {0xc000000000001234u, 0xffff};
    const Bits snan = {0xa000000000000000u, 0x7fff}, snanQuieted = {0xe000000000000000u, 0x7fff};
    const Bits defaultNaN = {0xc000000000000000u, 0xffff};
    const Bits inf = {kTop, 0x7fff}, negInf = {kTop, 0xffff};
    const Bits zero = {0, 0}, negZero = {0, 0x8000}, one = Value(kTop, 0);
    const Bits minSub = {1, 0}, negMinSub = {1, 0x8000};
    const Bits max = Value(~uint64_t{0}, 16383), negMax = Value(~uint64_t{0}, 16383, true);
    const Bits unnormal = {0x4000000000000000u, 0x3fff}, pseudoInf = {0, 0x7fff};
    const SpecialCase cases[] = {
        {Fn::Exp, qnan, qnan, 0},
        {Fn::Exp, qnanPayload, qnanPayload, 0},
        {Fn::Exp, snan, snanQuieted, FlagInvalid},
        {Fn::Exp, inf, inf, 0},
        {Fn::Exp, negInf, zero, 0},
        {Fn::Exp, zero, one, 0},
        {Fn::Exp, negZero, one, 0},
        {Fn::Exp, minSub, one, FlagInexact},
        {Fn::Exp, negMinSub, one, FlagInexact},
        {Fn::Exp, max, inf, FlagOverflow | FlagInexact},
        {Fn::Exp, negMax, zero, FlagUnderflow | FlagInexact},
        {Fn::Exp, unnormal, defaultNaN, FlagInvalid},
        {Fn::Exp, pseudoInf, defaultNaN, FlagInvalid},
        {Fn::Sin, qnan, qnan, 0},
        {Fn::Sin, snan, snanQuieted, FlagInvalid},
        {Fn::Sin, inf, defaultNaN, FlagInvalid},
        {Fn::Sin, negInf, defaultNaN, FlagInvalid},
        {Fn::Sin, zero, zero, 0},
        {Fn::Sin, negZero, negZero, 0},
        {Fn::Sin, negMinSub, negMinSub, FlagInexact | FlagUnderflow},
        {Fn::Sin, unnormal, defaultNaN, FlagInvalid},
        {Fn::Cos, qnanPayload, qnanPayload, 0},
        {Fn::Cos, snan, snanQuieted, FlagInvalid},
        {Fn::Cos, inf, defaultNaN, FlagInvalid},
        {Fn::Cos, negInf, defaultNaN, FlagInvalid},
        {Fn::Cos, zero, one, 0},
        {Fn::Cos, negZero, one, 0},
        {Fn::Cos, minSub, one, FlagInexact},
        {Fn::Cos, pseudoInf, defaultNaN, FlagInvalid},
    };
    for (const SpecialCase& c : cases) {
        const Outcome r = Soft(c.fn, c.x);
        EXPECT_TRUE(Same(r.value, c.expected)) << Name(c.fn) << "(" << Text(c.x) << ") = " << Text(r.value);
        EXPECT_EQ(r.flags, c.flags) << Name(c.fn) << "(" << Text(c.x) << ")";
    }
}

}  // namespace
}  // namespace elementary_test::bits
