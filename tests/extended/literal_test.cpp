// The _ext literal and constant evaluation: literals hold exactly the value
// written (checked at compile time), and arithmetic evaluated by the
// compiler gives the bits the same expression gives at run time.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/extended/support.hpp"

namespace extended_test {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

constexpr bool Is(SoftExtended x, std::uint64_t significand, std::uint16_t signExponent) {
    return x.significand == significand && x.signExponent == signExponent;
}

// Hexadecimal floating literals, up to 64 significant bits, over the range.
static_assert(Is(0xc.ccccccccccccccdp-8_ext, 0xcccccccccccccccdu, 0x3ffa));
static_assert(Is(0x1p0_ext, kTop, 0x3fff));
static_assert(Is(0x1.8p1_ext, 0xc000000000000000u, 0x4000));
static_assert(Is(0x.8p1_ext, kTop, 0x3fff));
static_assert(Is(0xffffffffffffffff.p0_ext, ~std::uint64_t{0}, 0x3fff + 63));
static_assert(Is(0x0000ffffffffffffffff0000p-16_ext, ~std::uint64_t{0}, 0x3fff + 63));
static_assert(Is(0xf.fffffffffffffffp16380_ext, ~std::uint64_t{0}, 0x7ffe));  // the largest
static_assert(Is(0x1p-16382_ext, kTop, 1));                                    // the smallest normal
static_assert(Is(0x1p-16445_ext, 1, 0));                                       // the smallest subnormal
static_assert(Is(0x1.fffffffffffffffcp-16383_ext, ~std::uint64_t{0} >> 1, 0)); // the largest subnormal
static_assert(Is(0x0p0_ext, 0, 0));
static_assert(Is(-0x1p0_ext, kTop, 0xbfff));
// Integers in every base, and decimal literals with a dyadic value.
static_assert(Is(0_ext, 0, 0));
static_assert(Is(400_ext, 0xc800000000000000u, 0x3fff + 8));
static_assert(Is(0x10_ext, kTop, 0x3fff + 4));
static_assert(Is(0b101_ext, 0xa000000000000000u, 0x4001));
static_assert(Is(017_ext, 0xf000000000000000u, 0x4002));
static_assert(Is(1'000'000_ext, 1000000ull << 44, 0x3fff + 19));
static_assert(Is(18446744073709551615_ext, ~std::uint64_t{0}, 0x3fff + 63));
static_assert(Is(2.0_ext, kTop, 0x4000));
static_assert(Is(0.5_ext, kTop, 0x3ffe));
static_assert(Is(2.5e-1_ext, kTop, 0x3ffd));
static_assert(Is(1e3_ext, 0xfa00000000000000u, 0x3fff + 9));
static_assert(Is(1e20_ext, 0xad78ebc5ac620000u, 0x3fff + 66));
static_assert(Is(100000000000000000000.0_ext, 0xad78ebc5ac620000u, 0x3fff + 66));
static_assert(Is(0.0000152587890625_ext, kTop, 0x3fff - 16));  // 2^-16

// Constant arithmetic: exact conversions, rounding as at run time.
constexpr SoftExtended kH = 0.05;
constexpr SoftExtended kH2 = kH * kH;
static_assert(Is(kH, 0xccccccccccccd000u, 0x3ffa));
static_assert(Is(1.0_ext / 3.0_ext, 0xaaaaaaaaaaaaaaabu, 0x3ffd));
static_assert(Is(SoftExtended(-7), 0xe000000000000000u, 0xc001));
static_assert(1.0_ext < 2.0_ext && -0.0_ext == 0.0_ext && !(1.0_ext != 1.0_ext));
static_assert(Is(1.0_ext - 1.0_ext, 0, 0));

TEST(SoftExtendedConstants, CompileTimeArithmeticMatchesRunTime) {
    // The same expressions through the inline and out-of-line paths.
    SoftExtended h = 0.05;
    EXPECT_TRUE(SameBits(h * h, kH2));
    // And the general arithmetic (what the compiler evaluates) against the
    // operators on random operands of every kind.
    Operands gen(21);
    int mismatches = 0;
    for (int i = 0; i < 400000; ++i) {
        const SoftExtended a = i % 2 == 0 ? gen.AnyEncoding() : gen.ProgramRange();
        const SoftExtended b = i % 2 == 0 ? gen.AnyEncoding() : gen.ProgramRange();
        using namespace extended::detail;
        const extended::Bits x = BitsOf(a), y = BitsOf(b);
        const SoftExtended general[] = {SoftExtended::FromBits(Add(x, y, false).value),
                                        SoftExtended::FromBits(Add(x, y, true).value),
                                        SoftExtended::FromBits(Multiply(x, y).value),
                                        SoftExtended::FromBits(Divide(x, y).value)};
        const SoftExtended runtime[] = {a + b, a - b, a * b, a / b};
        for (int k = 0; k < 4; ++k)
            if (!SameBits(general[k], runtime[k]) && ++mismatches <= 10)
                ADD_FAILURE() << Show(a) << " op" << k << " " << Show(b) << ": " << Show(general[k]) << " vs "
                              << Show(runtime[k]);
        const DoubleOutcome d = ToDouble(x);
        const double rd = static_cast<double>(a);
        if (std::memcmp(&d.bits, &rd, sizeof rd) != 0 && ++mismatches <= 10) ADD_FAILURE() << "double " << Show(a);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace extended_test
