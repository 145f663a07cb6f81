// SoftExtended against the x87 itself, operation by operation: results bit
// for bit (NaN payloads included) and the status-word flags, with the x87 at
// its default control word (64-bit precision, nearest, all masked). Only
// where the host's long double is the x87 format.

#include <gtest/gtest.h>

#include <cstring>

#include "tests/extended/support.hpp"
#include "tests/extended/x87_oracle.hpp"

namespace extended_test {
namespace {

#if defined(SOFT_EXTENDED_HAVE_X87)

// Inexact is recorded by the out-of-line paths only (see soft_extended.hpp):
// it may be missing, never wrong.
bool FlagsAgree(unsigned soft, unsigned x87) {
    // The five exception bits other than inexact must agree exactly.
    const unsigned exact = ~static_cast<unsigned>(extended::FlagInexact) & kStatusFlags;
    if ((soft & exact) != (x87 & exact)) return false;
    // Inexact raised by SoftExtended must also appear on the x87, but the x87 may report it when
    // SoftExtended does not.
    return (soft & extended::FlagInexact) == 0 || (x87 & extended::FlagInexact) != 0;
}

// Runs each operation in SoftExtended and on the x87 with the same operands. It counts each
// disagreement and reports the first 25, building the message only on failure.
class X87Checker {
public:
    void Binary(Op op, SoftExtended a, SoftExtended b) {
        // Cleared before the operation, so the flags read next are that operation's own.
        extended::ClearExceptionFlags();
        const SoftExtended got = Apply(op, a, b);
        const unsigned flags = extended::ExceptionFlags();
        const X87Value want = X87Apply(op, a, b);
        Report(SameBits(got, want.value) && FlagsAgree(flags, want.status), [&] {
            return Show(a) + " " + Name(op) + " " + Show(b) + ": got " + Show(got) + " " + ShowFlags(flags) +
                   ", x87 " + Show(want.value) + " " + ShowFlags(want.status);
        });
    }

    // Checks both conversions out of SoftExtended: to double, which rounds, and to int64, which
    // truncates.
    void Conversions(SoftExtended x) {
        extended::ClearExceptionFlags();
        const double d = static_cast<double>(x);
        unsigned flags = extended::ExceptionFlags();
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        const X87Double want = X87ToDouble(x);
        Report(bits == want.bits && FlagsAgree(flags, want.status), [&] {
            return "double(" + Show(x) + "): got " + Hex(bits) + " " + ShowFlags(flags) + ", x87 " + Hex(want.bits) +
                   " " + ShowFlags(want.status);
        });

        extended::ClearExceptionFlags();
        // Compared with FISTTP, which truncates as this cast does.
        const std::int64_t i = static_cast<std::int64_t>(x);
        flags = extended::ExceptionFlags();
        const X87Integer wantInt = X87ToInt64(x);
        Report(i == wantInt.value && FlagsAgree(flags, wantInt.status), [&] {
            return "int64(" + Show(x) + "): got " + std::to_string(i) + " " + ShowFlags(flags) + ", x87 " +
                   std::to_string(wantInt.value) + " " + ShowFlags(wantInt.status);
        });
    }

    void FromDouble(std::uint64_t bits) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        extended::ClearExceptionFlags();
        const SoftExtended got = d;
        const unsigned flags = extended::ExceptionFlags();
        const X87Value want = X87FromDouble(d);
        // Flags are compared exactly here rather than through FlagsAgree, so a missing inexact
        // counts as a failure too.
        Report(SameBits(got, want.value) && flags == want.status, [&] {
            return "from double " + Hex(bits) + ": got " + Show(got) + " " + ShowFlags(flags) + ", x87 " +
                   Show(want.value) + " " + ShowFlags(want.status);
        });
    }

    // Asks the x87 for the order first, then derives from it the expected result of each of the
    // six operators.
    void Compare(SoftExtended a, SoftExtended b) {
        const X87Integer want = X87Compare(a, b);
        const bool lt = want.value == 0, gt = want.value == 1, eq = want.value == 2;
        extended::ClearExceptionFlags();
        // All six run after a single clear, so the sticky flags hold their union; matching the
        // status of the single FUCOMPP requires each comparison to raise the same set.
        const bool results[6] = {a == b, a != b, a < b, a <= b, a > b, a >= b};
        const bool expected[6] = {eq, !eq, lt, lt || eq, gt, gt || eq};
        // Six comparisons raise what one does.
        const unsigned flags = extended::ExceptionFlags();
        Report(std::equal(results, results + 6, expected) && flags == want.status, [&] {
            std::string got;
            for (bool r : results) got += r ? '1' : '0';
            return "compare " + Show(a) + " " + Show(b) + ": got ==,!=,<,<=,>,>= " + got + " " + ShowFlags(flags) +
                   ", x87 order " + std::to_string(want.value) + " " + ShowFlags(want.status);
        });
    }

    int failures() const { return failures_; }

private:
    static std::string Hex(std::uint64_t v) {
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
        return text;
    }

    template <class Describe>
    void Report(bool ok, Describe describe) {
        if (ok) return;
        // failures_ counts every disagreement; only the first 25 are printed.
        if (++failures_ <= 25) ADD_FAILURE() << describe();
    }

    int failures_ = 0;
};

constexpr Op kOps[] = {Op::Add, Op::Subtract, Op::Multiply, Op::Divide};

TEST(SoftExtendedMatchesX87, RandomCanonicalEncodings) {
    Operands gen(11);
    X87Checker check;
    // Each pair goes through four operations and six comparisons, and a also goes through both
    // conversions.
    for (int i = 0; i < 600000; ++i) {
        const SoftExtended a = gen.AnyEncoding(), b = gen.AnyEncoding();
        for (Op op : kOps) check.Binary(op, a, b);
        check.Compare(a, b);
        check.Conversions(a);
    }
    EXPECT_EQ(check.failures(), 0);
}

TEST(SoftExtendedMatchesX87, StructuredOperands) {
    Operands gen(12);
    X87Checker check;
    for (int i = 0; i < 300000; ++i) {
        // The program's magnitudes.
        SoftExtended a = gen.ProgramRange(), b = gen.ProgramRange();
        for (Op op : kOps) check.Binary(op, a, b);
        check.Compare(a, b);
        // Nearby exponents: alignment, cancellation, equal magnitudes.
        const int e = gen.Uniform(0, 0x7ffe);
        a = gen.WithExponent(e);
        // Keeps b's exponent field within 68 of a's, a little past the 64-bit significand, so
        // alignment shifts run from none to beyond every bit.
        b = gen.WithExponent(std::clamp(e + gen.Uniform(-68, 68), 0, 0x7ffe));
        // One pair in eight gives b the same magnitude as a with a random sign, so a + b or a - b
        // cancels exactly to zero.
        if (i % 8 == 0) b = Make(a.significand, static_cast<std::uint16_t>(a.signExponent ^ (gen.Bits() & 0x8000)));
        for (Op op : kOps) check.Binary(op, a, b);
        check.Compare(a, b);
        // Products and quotients at the ends of the range.
        const int target = i % 2 == 0 ? gen.Uniform(-70, 3) : gen.Uniform(0x7ffc, 0x8001);
        const int ea = gen.Uniform(1, 0x7ffe);
        // The product's field is about ea + eb - 16383, so eb = target - ea + 16383; for example,
        // ea = 100 and target = 0 give eb = 16283. Clamping can leave the target out of reach.
        check.Binary(Op::Multiply, gen.WithExponent(ea), gen.WithExponent(std::clamp(target - ea + 16383, 0, 0x7ffe)));
        // The quotient's field is about ea - eb + 16383, hence eb = ea - target + 16383.
        check.Binary(Op::Divide, gen.WithExponent(ea), gen.WithExponent(std::clamp(ea - target + 16383, 0, 0x7ffe)));
        // Around the smallest normal.
        check.Binary(Op::Multiply, gen.NearSmallestNormal(), gen.NearOne());
        check.Binary(Op::Divide, gen.NearSmallestNormal(), gen.NearOne());
        // Conversions around the double range and the integer range.
        check.Conversions(gen.WithExponent(gen.Uniform(16383 - 1100, 16383 + 1100)));
        // Magnitudes from 2^-2 to just under 2^65, across the int64 limit at 2^63.
        check.Conversions(gen.WithExponent(gen.Uniform(16383 - 2, 16383 + 64)));
    }
    EXPECT_EQ(check.failures(), 0);
}

TEST(SoftExtendedMatchesX87, ConversionFromDouble) {
    Operands gen(13);
    X87Checker check;
    for (int i = 0; i < 300000; ++i) {
        std::uint64_t bits = gen.Bits();
        // Every exponent class: zero/subnormal, normal, infinity/NaN.
        if (i % 4 == 0) bits &= 0x800fffffffffffffu >> (gen.Uniform(0, 1) * 52);
        // Another quarter sets the exponent field to all ones, giving infinities and NaNs; the
        // rest are mostly normal numbers.
        if (i % 4 == 1) bits |= 0x7ff0000000000000u;
        check.FromDouble(bits);
    }
    EXPECT_EQ(check.failures(), 0);
}

// Encodings the x87 rejects or treats specially: unnormals, pseudo-denormals,
// pseudo-infinities and pseudo-NaNs.
TEST(SoftExtendedMatchesX87, NoncanonicalEncodings) {
    Operands gen(14);
    X87Checker check;
    const auto odd = [&]() {
        const std::uint16_t sign = gen.Bits() & 0x8000;
        switch (gen.Uniform(0, 2)) {
            // Unnormals: the integer bit is clear under a nonzero exponent field, 0x7fff included.
            case 0: return Make(gen.Bits() & ~(std::uint64_t{1} << 63), static_cast<std::uint16_t>(sign | gen.Uniform(1, 0x7fff)));
            case 1: return Make(gen.Bits() | (std::uint64_t{1} << 63), sign);  // pseudo-denormal
            // Shifting right clears the integer bit under the all-ones exponent field.
            default: return Make(gen.Bits() >> 1, static_cast<std::uint16_t>(sign | 0x7fff));  // pseudo-inf/NaN
        }
    };
    for (int i = 0; i < 100000; ++i) {
        const SoftExtended a = odd(), b = i % 2 == 0 ? odd() : gen.AnyEncoding();
        for (Op op : kOps) {
            check.Binary(op, a, b);
            // Runs both orders, so the odd encoding appears in each operand position.
            check.Binary(op, b, a);
        }
        check.Compare(a, b);
        check.Conversions(a);
    }
    EXPECT_EQ(check.failures(), 0);
}

#else

TEST(SoftExtendedMatchesX87, NeedsAnX87Host) { GTEST_SKIP() << "the host's long double is not the x87 format"; }

#endif

}  // namespace
}  // namespace extended_test
