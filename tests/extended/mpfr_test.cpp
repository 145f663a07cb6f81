// +, -, *, / and the conversion to double against MPFR: results bit for bit
// (any NaN for a NaN) and the flags invalid, division by zero, overflow and
// underflow, on random operands over the whole range and on operands aimed at
// the hard places: exact ties, cancellation, subnormal results, results
// rounding up to the smallest normal, the overflow threshold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/extended/support.hpp"

namespace extended_test {
namespace {

constexpr unsigned kCompared = kTrapFlags | extended::FlagUnderflow;

class Checker {
public:
    void Check(Op op, SoftExtended a, SoftExtended b) {
        extended::ClearExceptionFlags();
        const SoftExtended got = Apply(op, a, b);
        const unsigned flags = extended::ExceptionFlags() & kCompared;
        const Expected want = MpfrOperation(op, a, b);
        ++checked_;
        if (SameValue(got, want.value) && flags == want.flags) return;
        if (++failures_ <= 20)
            ADD_FAILURE() << Show(a) << " " << Name(op) << " " << Show(b) << ": got " << Show(got) << " "
                          << ShowFlags(flags) << ", want " << Show(want.value) << " " << ShowFlags(want.flags);
    }

    int failures() const { return failures_; }
    long checked() const { return checked_; }

private:
    int failures_ = 0;
    long checked_ = 0;
};

constexpr Op kOps[] = {Op::Add, Op::Subtract, Op::Multiply, Op::Divide};

TEST(SoftExtendedMatchesMpfr, RandomEncodingsOverTheWholeRange) {
    Operands gen(1);
    Checker check;
    for (int i = 0; i < 250000; ++i)
        for (Op op : kOps) check.Check(op, gen.AnyEncoding(), gen.AnyEncoding());
    EXPECT_EQ(check.failures(), 0) << "of " << check.checked();
}

// Operands of the program's size, and operands with nearby exponents:
// alignment shifts of 0 .. 70 bits, cancellation, carries.
TEST(SoftExtendedMatchesMpfr, NearbyExponents) {
    Operands gen(2);
    Checker check;
    for (int i = 0; i < 100000; ++i)
        for (Op op : kOps) check.Check(op, gen.ProgramRange(), gen.ProgramRange());
    for (int i = 0; i < 150000; ++i) {
        const int e = gen.Uniform(1, 0x7ffe);
        const int f = std::clamp(e + gen.Uniform(-70, 70), 1, 0x7ffe);
        check.Check(i % 2 == 0 ? Op::Add : Op::Subtract, gen.WithExponent(e), gen.WithExponent(f));
    }
    EXPECT_EQ(check.failures(), 0) << "of " << check.checked();
}

// Exact ties: a + half an ulp of a (with the sign of either), and products of
// significands with few bits whose product has 65.
TEST(SoftExtendedMatchesMpfr, ExactTies) {
    Operands gen(3);
    Checker check;
    for (int i = 0; i < 100000; ++i) {
        const int e = gen.Uniform(66, 0x7ffe);
        const SoftExtended a = gen.WithExponent(e);
        // Half an ulp of a, or an ulp and a half.
        const std::uint16_t sign = gen.Bits() & 0x8000;
        const SoftExtended half = i % 2 == 0 ? Make(std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | (e - 64)))
                                             : Make(std::uint64_t{3} << 62, static_cast<std::uint16_t>(sign | (e - 63)));
        check.Check(i % 3 == 0 ? Op::Subtract : Op::Add, a, half);
        const std::uint64_t m1 = (gen.Bits() | 1) << 31 | (std::uint64_t{1} << 63);  // 33 bits
        const std::uint64_t m2 = (gen.Bits() >> 32 | 1) | (std::uint64_t{1} << 31);  // 32 bits
        const SoftExtended p = Make(m1, static_cast<std::uint16_t>(gen.Uniform(8000, 24000)));
        const SoftExtended q = Make(m2 << 32, static_cast<std::uint16_t>(gen.Uniform(8000, 24000) | (gen.Bits() & 0x8000)));
        check.Check(Op::Multiply, p, q);
    }
    EXPECT_EQ(check.failures(), 0) << "of " << check.checked();
}

// Results in and next to the subnormal range (rounded once at their own
// precision, or up to the smallest normal), and next to the overflow
// threshold.
TEST(SoftExtendedMatchesMpfr, EdgesOfTheRange) {
    Operands gen(4);
    Checker check;
    for (int i = 0; i < 150000; ++i) {
        // Product and quotient exponents near 0 (subnormal) and 0x7fff.
        const int target = i % 2 == 0 ? gen.Uniform(-70, 3) : gen.Uniform(0x7ffc, 0x8001);
        const int ea = gen.Uniform(1, 0x7ffe);
        const int mulB = std::clamp(target - ea + 16383, 0, 0x7ffe);
        const int divB = std::clamp(ea - target + 16383, 0, 0x7ffe);
        check.Check(Op::Multiply, gen.WithExponent(ea), gen.WithExponent(mulB));
        check.Check(Op::Divide, gen.WithExponent(ea), gen.WithExponent(divB));
        // Sums of small numbers, and of large ones.
        const int small = gen.Uniform(0, 70), large = gen.Uniform(0x7ff0, 0x7ffe);
        check.Check(i % 3 == 0 ? Op::Subtract : Op::Add, gen.WithExponent(small), gen.WithExponent(gen.Uniform(0, 70)));
        check.Check(Op::Add, gen.WithExponent(large), gen.WithExponent(gen.Uniform(0x7ff0, 0x7ffe)));
    }
    // Around the smallest normal: rounding up to it, tininess after rounding.
    for (int i = 0; i < 50000; ++i) {
        const SoftExtended tiny = gen.NearSmallestNormal(), nearOne = gen.NearOne();
        check.Check(Op::Multiply, tiny, nearOne);
        check.Check(Op::Divide, tiny, nearOne);
    }
    EXPECT_EQ(check.failures(), 0) << "of " << check.checked();
}

TEST(SoftExtendedMatchesMpfr, ConversionToDouble) {
    Operands gen(5);
    int failures = 0;
    const auto check = [&](SoftExtended x) {
        extended::ClearExceptionFlags();
        const double d = static_cast<double>(x);
        const unsigned flags = extended::ExceptionFlags() & (extended::FlagInvalid | extended::FlagOverflow | extended::FlagUnderflow);
        std::uint64_t got;
        std::memcpy(&got, &d, sizeof got);
        const ExpectedDouble want = MpfrToDouble(x);
        const bool nan = (got << 1) > (std::uint64_t{0x7ff} << 53) && (want.bits << 1) > (std::uint64_t{0x7ff} << 53);
        if ((nan || got == want.bits) && flags == want.flags) return;
        if (++failures <= 20)
            ADD_FAILURE() << Show(x) << ": got " << std::hex << got << " " << ShowFlags(flags) << ", want " << want.bits
                          << " " << ShowFlags(want.flags);
    };
    for (int i = 0; i < 300000; ++i) check(gen.AnyEncoding());
    // The double range and its edges: normal, subnormal, overflowing.
    for (int i = 0; i < 400000; ++i) {
        const int edge = i % 4 == 0 ? gen.Uniform(16383 - 1022 - 60, 16383 - 1020)
                       : i % 4 == 1 ? gen.Uniform(16383 + 1020, 16383 + 1025)
                                    : gen.Uniform(16383 - 1100, 16383 + 1100);
        check(gen.WithExponent(edge));
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace extended_test
