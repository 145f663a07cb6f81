// The places where a software extended format could part from the x87, each
// with its expected bits and flags, checked against the x87 too where the
// host has one: the sign of exact zeros, rounding with the smaller operand
// far below, a sum rounded to extended and then to double (never straight
// to double), subnormal results rounded once at their own precision or up to
// the smallest normal, overflow of arithmetic and of a store to double, the
// invalid operations and their NaN, division by zero, NaN operands,
// conversions to and from integers and doubles. The arithmetic cases go
// through the inline and out-of-line paths and through the core arithmetic
// under them.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/extended/support.hpp"
#include "tests/extended/x87_oracle.hpp"

namespace extended_test {
namespace {

using extended::FlagDenormal;
using extended::FlagDivideByZero;
using extended::FlagInexact;
using extended::FlagInvalid;
using extended::FlagOverflow;
using extended::FlagUnderflow;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr SoftExtended kOne = Make(kTop, 16383);
constexpr SoftExtended kTwo = Make(kTop, 16384);
constexpr SoftExtended kFive = Make(0xa000000000000000u, 16385);
constexpr SoftExtended kHalf = Make(kTop, 16382);
constexpr SoftExtended kZero = Make(0, 0);
constexpr SoftExtended kNegZero = Make(0, 0x8000);
constexpr SoftExtended kInf = Make(kTop, 0x7fff);
constexpr SoftExtended kNegInf = Make(kTop, 0xffff);
constexpr SoftExtended kMax = Make(~std::uint64_t{0}, 0x7ffe);
constexpr SoftExtended kMinNormal = Make(kTop, 1);
constexpr SoftExtended kMaxSubnormal = Make(kTop - 1, 0);
constexpr SoftExtended kMinSubnormal = Make(1, 0);
constexpr SoftExtended kIndefinite = Make(0xc000000000000000u, 0xffff);
constexpr SoftExtended kQuietNaN = Make(0xc000000000000123u, 0x7fff);
constexpr SoftExtended kSignalingNaN = Make(0x8000000000000123u, 0x7fff);
constexpr SoftExtended kOnePlusUlp = Make(kTop + 1, 16383);  // 1 + 2^-63

// Inexact may be missing where the inline path gave the result (see
// soft_extended.hpp); every other flag must be exact.
void ExpectFlags(unsigned got, unsigned want, const std::string& what) {
    EXPECT_EQ(got & ~FlagInexact, want & ~FlagInexact) << what << ": " << ShowFlags(got) << " vs " << ShowFlags(want);
    if ((got & FlagInexact) != 0) {
        EXPECT_NE(want & FlagInexact, 0u) << what;
    }
}

struct ArithmeticCase {
    const char* what;
    Op op;
    SoftExtended a, b;
    SoftExtended want;
    unsigned flags;
};

const ArithmeticCase kArithmetic[] = {
    // Exact zeros: +0 for x - x in every form, the xor of the signs for * and /.
    {"x - x", Op::Subtract, kFive, kFive, kZero, 0},
    {"-x + x", Op::Add, -kFive, kFive, kZero, 0},
    {"(-x) - (-x)", Op::Subtract, -kFive, -kFive, kZero, 0},
    {"(-0) + (-0)", Op::Add, kNegZero, kNegZero, kNegZero, 0},
    {"(-0) - (+0)", Op::Subtract, kNegZero, kZero, kNegZero, 0},
    {"(+0) + (-0)", Op::Add, kZero, kNegZero, kZero, 0},
    {"(-0) - (-0)", Op::Subtract, kNegZero, kNegZero, kZero, 0},
    {"-0 * 5", Op::Multiply, kNegZero, kFive, kNegZero, 0},
    {"0 / -5", Op::Divide, kZero, -kFive, kNegZero, 0},
    {"-5 * 0", Op::Multiply, -kFive, kZero, kNegZero, 0},
    {"tiny * -tiny underflows to -0", Op::Multiply, kMinSubnormal, -kHalf, kNegZero, FlagDenormal | FlagUnderflow | FlagInexact},
    // Rounding to nearest even at 64 bits.
    {"1 + 2^-64 ties to even (down)", Op::Add, kOne, Make(kTop, 16383 - 64), kOne, FlagInexact},
    {"(1 + 2^-63) + 2^-64 ties to even (up)", Op::Add, kOnePlusUlp, Make(kTop, 16383 - 64), Make(kTop + 2, 16383), FlagInexact},
    {"2 - 2^-65 rounds to 2", Op::Subtract, kTwo, Make(kTop, 16384 - 66), kTwo, FlagInexact},
    {"max * (1 + 2^-63) overflows", Op::Multiply, kMax, kOnePlusUlp, kInf, FlagOverflow | FlagInexact},
    {"max + max overflows", Op::Add, kMax, kMax, kInf, FlagOverflow | FlagInexact},
    {"-max * 2 overflows to -inf", Op::Multiply, -kMax, kTwo, kNegInf, FlagOverflow | FlagInexact},
    {"max + half an ulp ties to even: overflow", Op::Add, kMax, Make(kTop, 0x7ffe - 64), kInf, FlagOverflow | FlagInexact},
    {"max / (1 - 2^-64) overflows", Op::Divide, kMax, Make(~std::uint64_t{0}, 16382), kInf, FlagOverflow | FlagInexact},
    // The smaller operand 64 or more binades down: the bits the alignment
    // shifts out of the 128-bit sum stick, so a set low bit still breaks a
    // tie and a far operand still makes the result inexact.
    {"1 + (2^-64 + 2^-127): above the tie, up (gap 64)", Op::Add, kOne, Make(kTop + 1, 16383 - 64), kOnePlusUlp,
     FlagInexact},
    {"1 - (2^-65 + 2^-128): below the tie, down (gap 65)", Op::Subtract, kOne, Make(kTop + 1, 16383 - 65),
     Make(~std::uint64_t{0}, 16382), FlagInexact},
    {"1 + 2^-127 is inexact (gap 127)", Op::Add, kOne, Make(kTop, 16383 - 127), kOne, FlagInexact},
    {"1 + (2^-130 + 2^-193) is inexact (gap 130)", Op::Add, kOne, Make(kTop + 1, 16383 - 130), kOne, FlagInexact},
    {"1 - 2^-200 is inexact (gap 200)", Op::Subtract, kOne, Make(kTop, 16383 - 200), kOne, FlagInexact},
    {"2^-16318 + min subnormal is inexact (gap 127)", Op::Add, Make(kTop, 65), kMinSubnormal, Make(kTop, 65),
     FlagDenormal | FlagInexact},
    // Subnormal results: exact, rounded once at their own precision (ties
    // to even), up to the smallest normal (not tiny after rounding).
    {"max subnormal + min subnormal = min normal", Op::Add, kMaxSubnormal, kMinSubnormal, kMinNormal, FlagDenormal},
    {"min normal / 2 is exact", Op::Divide, kMinNormal, kTwo, Make(kTop >> 1, 0), 0},
    {"3 units * 0.5 ties to 2 units", Op::Multiply, Make(3, 0), kHalf, Make(2, 0), FlagDenormal | FlagUnderflow | FlagInexact},
    {"5 units * 0.5 ties to 2 units", Op::Multiply, Make(5, 0), kHalf, Make(2, 0), FlagDenormal | FlagUnderflow | FlagInexact},
    {"max subnormal * (1 + 2^-63) rounds up to min normal", Op::Multiply, kMaxSubnormal, kOnePlusUlp, kMinNormal,
     FlagDenormal | FlagInexact},
    {"min normal * (1 - 2^-64): tiny, rounds to min normal", Op::Multiply, kMinNormal, Make(~std::uint64_t{0}, 16382),
     kMinNormal, FlagUnderflow | FlagInexact},
    {"min normal - min subnormal = max subnormal", Op::Subtract, kMinNormal, kMinSubnormal, kMaxSubnormal, FlagDenormal},
    {"min subnormal / 2 ties to 0", Op::Divide, kMinSubnormal, kTwo, kZero, FlagDenormal | FlagUnderflow | FlagInexact},
    {"min subnormal * 0.75 rounds to min subnormal", Op::Multiply, kMinSubnormal, Make(0xc000000000000000u, 16382),
     kMinSubnormal, FlagDenormal | FlagUnderflow | FlagInexact},
    // Invalid operations give the real indefinite.
    {"inf - inf", Op::Subtract, kInf, kInf, kIndefinite, FlagInvalid},
    {"inf + -inf", Op::Add, kInf, kNegInf, kIndefinite, FlagInvalid},
    {"0 * inf", Op::Multiply, kZero, kInf, kIndefinite, FlagInvalid},
    {"0 / 0", Op::Divide, kNegZero, kZero, kIndefinite, FlagInvalid},
    {"inf / inf", Op::Divide, kInf, kNegInf, kIndefinite, FlagInvalid},
    {"inf + inf", Op::Add, kInf, kInf, kInf, 0},
    {"5 / inf", Op::Divide, kFive, kNegInf, kNegZero, 0},
    // Division by zero.
    {"1 / 0", Op::Divide, kOne, kZero, kInf, FlagDivideByZero},
    {"1 / -0", Op::Divide, kOne, kNegZero, kNegInf, FlagDivideByZero},
    {"min subnormal / 0 (no denormal flag)", Op::Divide, kMinSubnormal, kZero, kInf, FlagDivideByZero},
    {"inf / 0 is exact", Op::Divide, kInf, kZero, kInf, 0},
    // NaN operands: quiet ones pass quietly, signaling ones are quieted with
    // invalid; of two, the larger significand.
    {"qNaN + 1", Op::Add, kQuietNaN, kOne, kQuietNaN, 0},
    {"1 - qNaN keeps the NaN's sign", Op::Subtract, kOne, kQuietNaN, kQuietNaN, 0},
    {"sNaN * 1", Op::Multiply, kSignalingNaN, kOne, kQuietNaN, FlagInvalid},
    {"sNaN / 0", Op::Divide, kSignalingNaN, kZero, kQuietNaN, FlagInvalid},
    {"qNaN + sNaN: the quiet one", Op::Add, Make(0xc000000000000001u, 0xffff), kSignalingNaN,
     Make(0xc000000000000001u, 0xffff), FlagInvalid},
    {"qNaN + qNaN: the larger significand", Op::Add, kQuietNaN, kIndefinite, kQuietNaN, 0},
    {"unnormal operand", Op::Add, Make(0x4000000000000000u, 16383), kOne, kIndefinite, FlagInvalid},
    {"pseudo-denormal operand", Op::Add, Make(kTop, 0), kZero, kMinNormal, FlagDenormal},
};

// The general arithmetic of soft_extended_core.hpp, which constant
// evaluation and the out-of-line paths use and which the inline paths leave
// every hard case to. Its flags are exact, inexact included.
extended::Outcome CoreApply(Op op, SoftExtended a, SoftExtended b) {
    using extended::BitsOf;
    switch (op) {
        case Op::Add: return extended::detail::Add(BitsOf(a), BitsOf(b), false);
        case Op::Subtract: return extended::detail::Add(BitsOf(a), BitsOf(b), true);
        case Op::Multiply: return extended::detail::Multiply(BitsOf(a), BitsOf(b));
        default: return extended::detail::Divide(BitsOf(a), BitsOf(b));
    }
}

TEST(SoftExtendedCases, Arithmetic) {
    for (const ArithmeticCase& c : kArithmetic) {
        extended::ClearExceptionFlags();
        const SoftExtended got = Apply(c.op, c.a, c.b);
        const unsigned flags = extended::ExceptionFlags();
        EXPECT_TRUE(SameBits(got, c.want)) << c.what << ": " << Show(got) << " vs " << Show(c.want);
        ExpectFlags(flags, c.flags, c.what);
        const extended::Outcome core = CoreApply(c.op, c.a, c.b);
        EXPECT_TRUE(SameBits(SoftExtended::FromBits(core.value), c.want))
            << c.what << " by the core arithmetic: " << Show(SoftExtended::FromBits(core.value));
        EXPECT_EQ(core.flags, c.flags) << c.what << " by the core arithmetic: " << ShowFlags(core.flags);
#if defined(SOFT_EXTENDED_HAVE_X87)
        const X87Value x87 = X87Apply(c.op, c.a, c.b);
        EXPECT_TRUE(SameBits(x87.value, c.want)) << c.what << " on the x87: " << Show(x87.value);
        EXPECT_EQ(x87.status, c.flags) << c.what << " on the x87: " << ShowFlags(x87.status);
#endif
    }
}

struct DoubleCase {
    const char* what;
    SoftExtended x;
    std::uint64_t want;
    unsigned flags;
};

const DoubleCase kToDouble[] = {
    // 1 + 2^-53 + 2^-70 rounds to 1 + 2^-53 in extended: a tie for double,
    // to even. Rounded straight to double it would be 1 + 2^-52.
    {"extended tie rounds to even", Make(kTop | (std::uint64_t{1} << 10), 16383), 0x3ff0000000000000u, FlagInexact},
    {"just above the tie rounds up", Make(kTop | (std::uint64_t{1} << 10) | 1, 16383), 0x3ff0000000000001u, FlagInexact},
    {"odd tie rounds up", Make(kTop | (std::uint64_t{3} << 10), 16383), 0x3ff0000000000002u, FlagInexact},
    {"largest double is exact", Make(~std::uint64_t{0} << 11, 16383 + 1023), 0x7fefffffffffffffu, 0},
    {"largest double + half an ulp overflows", Make(~std::uint64_t{0} << 10, 16383 + 1023), 0x7ff0000000000000u,
     FlagOverflow | FlagInexact},
    {"just below that tie stays finite", Make((~std::uint64_t{0} << 11) | 0x3ff, 16383 + 1023), 0x7fefffffffffffffu,
     FlagInexact},
    {"2^1024 overflows", Make(kTop, 16383 + 1024), 0x7ff0000000000000u, FlagOverflow | FlagInexact},
    {"-max extended overflows to -inf", -kMax, 0xfff0000000000000u, FlagOverflow | FlagInexact},
    {"a subnormal double is exact", Make(kTop, 16383 - 1074), 0x0000000000000001u, 0},
    {"half the smallest subnormal ties to 0", Make(kTop, 16383 - 1075), 0x0000000000000000u, FlagUnderflow | FlagInexact},
    {"three halves of it round to 2 units", Make(0xc000000000000000u, 16383 - 1074), 0x0000000000000002u,
     FlagUnderflow | FlagInexact},
    // Just below the smallest normal double: rounded at 53 bits with an
    // unbounded exponent, 1 - 2^-55 and 1 - 2^-54 (a tie, to even) become 1,
    // not tiny; 1 - 2^-53 stays, tiny. As subnormals all three round up.
    {"smallest normal * (1 - 2^-55): rounds up to it, not tiny", Make(~std::uint64_t{0} << 9, 16383 - 1023),
     0x0010000000000000u, FlagInexact},
    {"smallest normal * (1 - 2^-54): rounds up to it, not tiny", Make(~std::uint64_t{0} << 10, 16383 - 1023),
     0x0010000000000000u, FlagInexact},
    {"smallest normal * (1 - 2^-53): rounds up to it, tiny", Make(~std::uint64_t{0} << 11, 16383 - 1023),
     0x0010000000000000u, FlagUnderflow | FlagInexact},
    {"extended subnormal to double 0", kMinSubnormal, 0x0000000000000000u, FlagUnderflow | FlagInexact},
    {"-0", kNegZero, 0x8000000000000000u, 0},
    {"-inf", kNegInf, 0xfff0000000000000u, 0},
    {"a quiet NaN converts quietly, payload's top kept", kQuietNaN, 0x7ff8000000000000u, 0},
    {"the indefinite", kIndefinite, 0xfff8000000000000u, 0},
    {"a signaling NaN is quieted with invalid", Make(0x8000000000000800u, 0x7fff), 0x7ff8000000000001u, FlagInvalid},
};

TEST(SoftExtendedCases, ConversionToDouble) {
    for (const DoubleCase& c : kToDouble) {
        extended::ClearExceptionFlags();
        const double d = static_cast<double>(c.x);
        const unsigned flags = extended::ExceptionFlags();
        std::uint64_t got;
        std::memcpy(&got, &d, sizeof got);
        EXPECT_EQ(got, c.want) << c.what;
        ExpectFlags(flags, c.flags, c.what);
#if defined(SOFT_EXTENDED_HAVE_X87)
        const X87Double x87 = X87ToDouble(c.x);
        EXPECT_EQ(x87.bits, c.want) << c.what << " on the x87";
        EXPECT_EQ(x87.status, c.flags) << c.what << " on the x87: " << ShowFlags(x87.status);
#endif
    }
}

TEST(SoftExtendedCases, ConversionFromDouble) {
    struct Case {
        const char* what;
        std::uint64_t bits;
        SoftExtended want;
        unsigned flags;
    };
    const Case cases[] = {
        {"1", 0x3ff0000000000000u, kOne, 0},
        {"-0", 0x8000000000000000u, kNegZero, 0},
        {"largest double", 0x7fefffffffffffffu, Make(~std::uint64_t{0} << 11, 16383 + 1023), 0},
        {"smallest subnormal double: a denormal operand", 0x0000000000000001u, Make(kTop, 16383 - 1074), FlagDenormal},
        {"largest subnormal double", 0x800fffffffffffffu, Make(~std::uint64_t{0} << 12, 0x8000 | (16383 - 1023)),
         FlagDenormal},
        {"inf", 0x7ff0000000000000u, kInf, 0},
        {"quiet NaN", 0xfff8000000000001u, Make(0xc000000000000800u, 0xffff), 0},
        {"signaling NaN: quieted, invalid", 0x7ff0000000000001u, Make(0xc000000000000800u, 0x7fff), FlagInvalid},
    };
    for (const Case& c : cases) {
        double d;
        std::memcpy(&d, &c.bits, sizeof d);
        extended::ClearExceptionFlags();
        const SoftExtended got = d;
        EXPECT_TRUE(SameBits(got, c.want)) << c.what << ": " << Show(got);
        EXPECT_EQ(extended::ExceptionFlags(), c.flags) << c.what;
#if defined(SOFT_EXTENDED_HAVE_X87)
        const X87Value x87 = X87FromDouble(d);
        EXPECT_TRUE(SameBits(x87.value, c.want)) << c.what << " on the x87: " << Show(x87.value);
        EXPECT_EQ(x87.status, c.flags) << c.what << " on the x87";
#endif
    }
}

TEST(SoftExtendedCases, IntegerConversions) {
    struct Case {
        const char* what;
        SoftExtended x;
        std::int64_t want;
        unsigned flags;
    };
    constexpr std::int64_t kMin = INT64_MIN;
    const Case cases[] = {
        {"-2.5 truncates to -2", Make(0xa000000000000000u, 0x8000 | 16384), -2, FlagInexact},
        {"0.75 truncates to 0", Make(0xc000000000000000u, 16382), 0, FlagInexact},
        {"-0", kNegZero, 0, 0},
        {"2^63 - 1", Make(~std::uint64_t{0} << 1, 16383 + 62), INT64_MAX, 0},
        {"-2^63 is in range", Make(kTop, 0x8000 | (16383 + 63)), kMin, 0},
        {"2^63 is out of range", Make(kTop, 16383 + 63), kMin, FlagInvalid},
        {"-2^63 - 1 is out of range", Make(kTop + 1, 0x8000 | (16383 + 63)), kMin, FlagInvalid},
        {"inf", kInf, kMin, FlagInvalid},
        {"a quiet NaN is invalid too", kQuietNaN, kMin, FlagInvalid},
        {"a subnormal", kMinSubnormal, 0, FlagInexact},
    };
    for (const Case& c : cases) {
        extended::ClearExceptionFlags();
        EXPECT_EQ(static_cast<std::int64_t>(c.x), c.want) << c.what;
        ExpectFlags(extended::ExceptionFlags(), c.flags, c.what);
#if defined(SOFT_EXTENDED_HAVE_X87)
        const X87Integer x87 = X87ToInt64(c.x);
        EXPECT_EQ(x87.value, c.want) << c.what << " on the x87";
        EXPECT_EQ(x87.status, c.flags) << c.what << " on the x87";
#endif
    }
    // From integers: exact, every width and sign.
    EXPECT_TRUE(SameBits(SoftExtended(INT64_MIN), Make(kTop, 0x8000 | (16383 + 63))));
    EXPECT_TRUE(SameBits(SoftExtended(UINT64_MAX), Make(~std::uint64_t{0}, 16383 + 63)));
    EXPECT_TRUE(SameBits(SoftExtended(-5), -kFive));
    EXPECT_TRUE(SameBits(SoftExtended(0), kZero));
    EXPECT_TRUE(SameBits(SoftExtended(std::int64_t{0x7fffffffffffffff}), Make(~std::uint64_t{0} << 1, 16383 + 62)));
    // Mixed arithmetic converts the integer exactly, not through double.
    EXPECT_TRUE(SameBits(kZero + ((std::int64_t{1} << 62) + 1), Make(kTop + 2, 16383 + 62)));
}

TEST(SoftExtendedCases, Comparisons) {
    struct Case {
        const char* what;
        SoftExtended a, b;
        bool less, equal, greater;  // all false: unordered
        unsigned flags;
    };
    const Case cases[] = {
        {"-0 == +0", kNegZero, kZero, false, true, false, 0},
        {"-1 < -0", -kOne, kNegZero, true, false, false, 0},
        {"min subnormal > 0", kMinSubnormal, kZero, false, false, true, FlagDenormal},
        {"pseudo-denormal == min normal", Make(kTop, 0), kMinNormal, false, true, false, FlagDenormal},
        {"-inf < -max", kNegInf, -kMax, true, false, false, 0},
        {"1 < 1 + ulp", kOne, kOnePlusUlp, true, false, false, 0},
        {"-1 > -(1 + ulp)", -kOne, -kOnePlusUlp, false, false, true, 0},
        {"2 > 1 + ulp", kTwo, kOnePlusUlp, false, false, true, 0},
        {"qNaN: unordered, quiet", kQuietNaN, kQuietNaN, false, false, false, 0},
        {"qNaN vs 1", kOne, kIndefinite, false, false, false, 0},
        {"sNaN: unordered, invalid", kSignalingNaN, kOne, false, false, false, FlagInvalid},
    };
    for (const Case& c : cases) {
        extended::ClearExceptionFlags();
        EXPECT_EQ(c.a < c.b, c.less) << c.what;
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a > c.b, c.greater) << c.what;
        EXPECT_EQ(c.a <= c.b, c.less || c.equal) << c.what;
        EXPECT_EQ(c.a >= c.b, c.greater || c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
        EXPECT_EQ(extended::ExceptionFlags(), c.flags) << c.what;
#if defined(SOFT_EXTENDED_HAVE_X87)
        const X87Integer x87 = X87Compare(c.a, c.b);
        EXPECT_EQ(x87.value, c.less ? 0 : c.greater ? 1 : c.equal ? 2 : 3) << c.what << " on the x87";
        EXPECT_EQ(x87.status, c.flags) << c.what << " on the x87";
#endif
    }
}

}  // namespace
}  // namespace extended_test
