// ResetFpu and the trap handler's installation, each in a child process:
// the tests unmask floating-point traps and raise faults.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/fpu_environment.hpp"
#include "platform/platform.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::ChildResult;
using testsupport::RunInChild;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerHandlesFaults = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerHandlesFaults = true;
#else
constexpr bool SanitizerHandlesFaults = false;
#endif
#else
constexpr bool SanitizerHandlesFaults = false;
#endif

// The process was ended by the fault's default action: the signal, or in a
// build with AddressSanitizer, whose handler is the default, its report.
void ExpectEndedBy(const ChildResult& result, int signal) {
    if (SanitizerHandlesFaults && result.exited) {
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find("AddressSanitizer"), std::string::npos) << result.err;
        return;
    }
    EXPECT_FALSE(result.exited) << "exit code " << result.exitCode;
    EXPECT_EQ(result.signal, signal);
}

// The x87 environment as FNSTENV stores it (32-bit protected-mode layout).
struct X87Environment {
    std::uint32_t control, status, tag, ip, cs, dataOffset, dataSelector;
};

struct FpuState {
    std::uint16_t control, status, tag;
    std::uint32_t mxcsr;
};

FpuState ReadFpuState() {
    X87Environment env{};
    std::uint32_t mxcsr = 0;
    asm volatile("fnstenv %0" : "=m"(env));
    asm volatile("fldcw %0" : : "m"(env.control));  // FNSTENV masks all exceptions; put them back
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return {static_cast<std::uint16_t>(env.control), static_cast<std::uint16_t>(env.status),
            static_cast<std::uint16_t>(env.tag), mxcsr};
}

// Runs `body` in a child that reports the state it leaves on standard output.
FpuState StateAfter(void (*body)()) {
    const auto result = RunInChild([body] {
        body();
        const FpuState state = ReadFpuState();
        ::write(STDOUT_FILENO, &state, sizeof state);
    });
    FpuState state{};
    EXPECT_TRUE(result.exited && result.exitCode == 0) << "signal " << result.signal;
    EXPECT_EQ(result.out.size(), sizeof state);
    if (result.out.size() == sizeof state) std::memcpy(&state, result.out.data(), sizeof state);
    return state;
}

constexpr std::uint32_t MxcsrPolicy = 0x1900;  // invalid, zero divide, overflow unmasked; no flags

TEST(ResetFpu, LoadsTheControlWordAndClearsTheUnit) {
    const FpuState state = StateAfter([] {
        // Another control word, raised flags, two registers in use.
        const std::uint16_t other = 0x037F;
        static const double zero = 0.0;
        std::uint32_t mxcsrWithFlags = 0x1F80 | 0x3F;
        asm volatile("ldmxcsr %0" : : "m"(mxcsrWithFlags));
        asm volatile(
            "fldcw %0\n\t"
            "fld1\n\t"
            "fdivl %1\n\t"  // 1/0, masked: infinity and the zero-divide flag
            "fld1"
            :
            : "m"(other), "m"(zero));
        ResetFpu();
    });
    EXPECT_EQ(state.control & ~0x40, 0x1332);  // reserved bit 6 reads as 1 on current processors
    EXPECT_EQ(state.status, 0);      // no flags, top of stack 0
    EXPECT_EQ(state.tag, 0xFFFF);    // all eight registers empty
    EXPECT_EQ(state.mxcsr, MxcsrPolicy);
    EXPECT_EQ(FpuControlWord, 0x1332);
}

// An unmasked overflow left pending, then `clear`, then more x87 work.
ChildResult PendingOverflowThen(void (*clear)()) {
    return RunInChild([clear] {
        ResetFpu();
        static const long double big = 1e3000L;
        asm volatile(
            "fldt %0\n\t"
            "fmul %%st(0), %%st"  // 1e6000 overflows the extended range: pending
            :
            : "m"(big));
        clear();
        volatile long double v = 2.0L;
        v = v * v;
        ::_exit(0);
    });
}

TEST(ResetFpu, ClearsAPendingExceptionBeforeItTraps) {
    const auto result = PendingOverflowThen([] { ResetFpu(); });
    EXPECT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
}

TEST(ResetFpu, PendingExceptionTrapsAtTheNextWait) {
    const auto result = PendingOverflowThen([] { RaisePendingFpuException(); });
    ExpectEndedBy(result, SIGFPE);
}

// A callback that ends the process with the code it receives.
[[noreturn]] void ExitWithCode(std::uint8_t code, std::uint32_t /*place*/) { ::_exit(code); }

// Faults the sanitizers must leave to the trap handler.
#define FAULT __attribute__((noinline, no_sanitize("address", "undefined")))

FAULT void DivideIntegerByZero() {
    volatile int one = 1;
    volatile int zero = 0;
    volatile int result = one / zero;
    (void)result;
}

FAULT void WriteToNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

TEST(TrapHandler, HandsTheFaultToTheCallback) {
    const auto result = RunInChild([] {
        platform::InstallTrapHandler(&ExitWithCode);
        DivideIntegerByZero();
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 200);
}

TEST(TrapHandler, CatchesFaultsBlockedAtStartUp) {
    const auto result = RunInChild([] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGFPE);
        ::sigprocmask(SIG_BLOCK, &set, nullptr);
        platform::InstallTrapHandler(&ExitWithCode);
        DivideIntegerByZero();
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 200);
}

TEST(TrapHandler, AfterRemovalAFaultEndsTheProcessByItsSignal) {
    const auto result = RunInChild([] {
        platform::InstallTrapHandler(&ExitWithCode);
        platform::RemoveTrapHandler();
        DivideIntegerByZero();
    });
    ExpectEndedBy(result, SIGFPE);
}

// A callback that breaks its promise does not loop: the fault ends the
// process by its signal.
TEST(TrapHandler, CallbackThatReturnsLeavesTheFaultToTheSystem) {
    const auto result = RunInChild([] {
        platform::InstallTrapHandler([](std::uint8_t, std::uint32_t) {});
        WriteToNull();
    });
    ExpectEndedBy(result, SIGSEGV);
}

// A fault inside the callback is not caught again.
TEST(TrapHandler, FaultInTheCallbackEndsTheProcess) {
    const auto result = RunInChild([] {
        platform::InstallTrapHandler([](std::uint8_t, std::uint32_t) {
            WriteToNull();
            ::_exit(1);
        });
        DivideIntegerByZero();
    });
    ExpectEndedBy(result, SIGSEGV);
}

}  // namespace
