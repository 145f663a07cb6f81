// The trap hook: an exception enabled in the hook's mask calls it at once,
// with that exception's bit and a place inside the function whose expression
// raised it; exceptions not enabled only set flags.

#include <gtest/gtest.h>
#include <unwind.h>

#include <cstring>

#include "tests/extended/support.hpp"

namespace extended_test {
namespace {

struct Trap {
    unsigned flag;
    const void* place;
    unsigned flagsSeen;  // the sticky flags when the hook ran
};

Trap gLast;
int gCalls = 0;

void RecordTrap(unsigned flag, const void* place) {
    gLast = {flag, place, extended::ExceptionFlags()};
    ++gCalls;
}

// Installs the hook for a test and removes it afterwards.
class TrapHook : public ::testing::Test {
protected:
    void SetUp() override {
        extended::ClearExceptionFlags();
        extended::SetTrapHook(RecordTrap, kTrapFlags);
        gCalls = 0;
        gLast = {};
    }
    void TearDown() override {
        extended::SetTrapHook(nullptr, 0);
        extended::ClearExceptionFlags();
    }
};

constexpr SoftExtended kOne = Make(std::uint64_t{1} << 63, 16383);
constexpr SoftExtended kZero = Make(0, 0);
constexpr SoftExtended kInf = Make(std::uint64_t{1} << 63, 0x7fff);
constexpr SoftExtended kMax = Make(~std::uint64_t{0}, 0x7ffe);
constexpr SoftExtended kSignalingNaN = Make(0x8000000000000001u, 0x7fff);

// The trapping expressions, each in its own function, in tail position (the
// out-of-line call must still return into the function). Kept in one piece
// so that the function containing an address is the function itself, and
// never cloned for constant arguments.
#if defined(__GNUC__) && !defined(__clang__)
#define WHOLE_FUNCTION __attribute__((noipa, optimize("no-reorder-blocks-and-partition")))
#else
#define WHOLE_FUNCTION __attribute__((noinline))
#endif

WHOLE_FUNCTION SoftExtended DivideHere(SoftExtended a, SoftExtended b) { return a / b; }
WHOLE_FUNCTION SoftExtended MultiplyHere(SoftExtended a, SoftExtended b) { return a * b; }
WHOLE_FUNCTION SoftExtended SubtractHere(SoftExtended a, SoftExtended b) { return a - b; }
WHOLE_FUNCTION double StoreHere(SoftExtended x) { return static_cast<double>(x); }
WHOLE_FUNCTION bool LessHere(SoftExtended a, SoftExtended b) { return a < b; }

// Two trapping divisions in one function: the places of both.
WHOLE_FUNCTION void TwoDivisions(SoftExtended a, SoftExtended b, const void** first, const void** second) {
    const SoftExtended q = a / b;
    *first = gLast.place;
    const SoftExtended r = (a + a) / b;
    *second = gLast.place;
    EXPECT_TRUE(SameBits(q, r));
}

// The start of the function holding `place`, from the unwind tables.
const void* EnclosingFunction(const void* place) {
    return _Unwind_FindEnclosingFunction(const_cast<void*>(place));
}

template <class F>
const void* Address(F* f) {
    const void* p;
    std::memcpy(&p, &f, sizeof p);
    return p;
}

TEST_F(TrapHook, EnabledExceptionsCallTheHookWithThePlaceInTheCaller) {
    struct Case {
        const char* what;
        unsigned flag;
        const void* function;
        bool (*run)();
    };
    const Case cases[] = {
        {"1 / 0", extended::FlagDivideByZero, Address(&DivideHere),
         [] { return SameBits(DivideHere(kOne, kZero), kInf); }},
        {"0 * inf", extended::FlagInvalid, Address(&MultiplyHere),
         [] { return SameBits(MultiplyHere(kZero, kInf), Make(0xc000000000000000u, 0xffff)); }},
        {"max * 2", extended::FlagOverflow, Address(&MultiplyHere),
         [] { return SameBits(MultiplyHere(kMax, kMax), kInf); }},
        {"inf - inf", extended::FlagInvalid, Address(&SubtractHere),
         [] { return SameBits(SubtractHere(kInf, kInf), Make(0xc000000000000000u, 0xffff)); }},
        {"store of max to double", extended::FlagOverflow, Address(&StoreHere),
         [] { return StoreHere(kMax) == __builtin_inf(); }},
        {"comparison with a signaling NaN", extended::FlagInvalid, Address(&LessHere),
         [] { return !LessHere(kSignalingNaN, kOne); }},
    };
    for (const Case& c : cases) {
        gCalls = 0;
        gLast = {};
        extended::ClearExceptionFlags();
        // The hook returns here, so the operation gives its masked result.
        EXPECT_TRUE(c.run()) << c.what;
        EXPECT_EQ(gCalls, 1) << c.what;
        EXPECT_EQ(gLast.flag, c.flag) << c.what;
        EXPECT_NE(gLast.flagsSeen & c.flag, 0u) << c.what << ": flags raised before the hook runs";
        ASSERT_NE(gLast.place, nullptr) << c.what;
        EXPECT_EQ(EnclosingFunction(gLast.place), c.function) << c.what;
    }
}

TEST_F(TrapHook, EachExpressionHasItsOwnPlace) {
    const void* first = nullptr;
    const void* second = nullptr;
    TwoDivisions(kOne, kZero, &first, &second);
    EXPECT_EQ(gCalls, 2);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(EnclosingFunction(first), Address(&TwoDivisions));
    EXPECT_EQ(EnclosingFunction(second), Address(&TwoDivisions));
}

TEST_F(TrapHook, ExceptionsNotEnabledOnlySetFlags) {
    // Underflow, inexact and denormal are never enabled by the program.
    const SoftExtended tiny = Make(1, 0);
    EXPECT_TRUE(SameBits(MultiplyHere(tiny, Make(std::uint64_t{1} << 63, 16382)), kZero));
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(extended::ExceptionFlags(), extended::FlagDenormal | extended::FlagUnderflow | extended::FlagInexact);

    // With only invalid enabled, a division by zero does not trap.
    extended::SetTrapHook(RecordTrap, extended::FlagInvalid);
    extended::ClearExceptionFlags();
    EXPECT_TRUE(SameBits(DivideHere(kOne, kZero), kInf));
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(extended::ExceptionFlags(), extended::FlagDivideByZero);

    // Without a hook nothing traps, whatever the mask.
    extended::SetTrapHook(nullptr, kTrapFlags);
    extended::ClearExceptionFlags();
    EXPECT_TRUE(SameBits(MultiplyHere(kMax, kMax), kInf));
    EXPECT_EQ(gCalls, 0);
    EXPECT_EQ(extended::ExceptionFlags(), extended::FlagOverflow | extended::FlagInexact);
}

TEST_F(TrapHook, OneCallPerOperationInPriorityOrder) {
    // Overflow comes with inexact: with both enabled, the hook sees overflow.
    extended::SetTrapHook(RecordTrap, extended::FlagOverflow | extended::FlagInexact);
    MultiplyHere(kMax, kMax);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gLast.flag, extended::FlagOverflow);
    // Inexact alone traps as inexact when enabled.
    gCalls = 0;
    extended::SetTrapHook(RecordTrap, extended::FlagInexact);
    MultiplyHere(kMax, kMax);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(gLast.flag, extended::FlagInexact);
}

}  // namespace
}  // namespace extended_test
