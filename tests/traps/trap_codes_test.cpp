// Which run-time error code each fault signal gives on POSIX systems.

#include <gtest/gtest.h>

#include <csignal>

#include "platform/posix/trap_codes.hpp"

namespace {

using platform::posix::FaultFacts;
using platform::posix::TrapCodeFor;

// Packs its arguments into FaultFacts in order: signal, si_code, trap number, stack-overflow flag,
// privileged flag. Left out, they give trap number -1 and both flags false.
int Code(int signal, int code, long trapNumber = -1, bool stackOverflow = false, bool privileged = false) {
    return TrapCodeFor(FaultFacts{signal, code, trapNumber, stackOverflow, privileged});
}

TEST(TrapCodes, FloatingPointExceptions) {
    // FPE_FLTINV and FPE_FLTRES both give 207, so two si_codes share one code; FPE_FLTDIV shares
    // 200 with integer division.
    EXPECT_EQ(Code(SIGFPE, FPE_FLTINV), 207);  // also a fault of the x87 register stack
    EXPECT_EQ(Code(SIGFPE, FPE_FLTDIV), 200);
    EXPECT_EQ(Code(SIGFPE, FPE_FLTOVF), 205);
    EXPECT_EQ(Code(SIGFPE, FPE_FLTUND), 206);  // also a denormal operand
    EXPECT_EQ(Code(SIGFPE, FPE_FLTRES), 207);
    EXPECT_EQ(Code(SIGFPE, FPE_FLTSUB), 201);
}

TEST(TrapCodes, IntegerExceptions) {
    EXPECT_EQ(Code(SIGFPE, FPE_INTDIV), 200);
    EXPECT_EQ(Code(SIGFPE, FPE_INTOVF), 215);
    // With SI_KERNEL the si_code says nothing about the fault, so the trap number decides: INTO
    // gives 215 like FPE_INTOVF, and BOUND gives 201 like FPE_FLTSUB.
    EXPECT_EQ(Code(SIGSEGV, SI_KERNEL, platform::posix::TrapIntegerOverflow), 215);  // INTO
    EXPECT_EQ(Code(SIGSEGV, SI_KERNEL, platform::posix::TrapBoundRange), 201);       // BOUND
}

TEST(TrapCodes, MemoryAndInstructionFaults) {
    // Trap 14 gives 216 with either SEGV code. The stack-overflow flag turns it into 202, and the
    // privileged flag turns general protection into 218.
    EXPECT_EQ(Code(SIGSEGV, SEGV_MAPERR, 14), 216);
    EXPECT_EQ(Code(SIGSEGV, SEGV_ACCERR, 14), 216);
    EXPECT_EQ(Code(SIGSEGV, SI_KERNEL, platform::posix::TrapGeneralProtection), 216);
    EXPECT_EQ(Code(SIGSEGV, SEGV_MAPERR, 14, true), 202);
    EXPECT_EQ(Code(SIGSEGV, SI_KERNEL, platform::posix::TrapGeneralProtection, false, true), 218);
    EXPECT_EQ(Code(SIGILL, ILL_PRVOPC), 218);
    EXPECT_EQ(Code(SIGILL, ILL_PRVREG), 218);
    // Only the privileged SIGILL codes map to 218; an illegal operand falls through to 255.
    EXPECT_EQ(Code(SIGILL, ILL_ILLOPN), 255);
    EXPECT_EQ(Code(SIGBUS, BUS_ADRERR), 216);
    EXPECT_EQ(Code(SIGBUS, BUS_ADRALN), 216);
}

// A signal sent with SI_USER, or with si_code 0, gives 255.
TEST(TrapCodes, AnythingElseGives255) {
    EXPECT_EQ(Code(SIGFPE, SI_USER), 255);
    EXPECT_EQ(Code(SIGFPE, 0), 255);
}

}  // namespace
