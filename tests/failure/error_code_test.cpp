// The exit codes of file errors, by their properties rather than by a copy
// of the tables: the POSIX layer gives each situation that creating, writing
// or closing the result file can meet one code of its own and everything
// else the catch-all; no file error ends with 0 or with a code a fault ends
// a run with, on any system; the trap tables (POSIX signals, Windows
// exception codes) give nothing but fault codes.

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "output/result_file.hpp"
#include "platform/platform.hpp"
#include "platform/posix/error_code.hpp"
#include "platform/posix/trap_codes.hpp"
#include "platform/windows/exception_codes.hpp"
#include "runtime/exit_codes.hpp"

namespace {

using platform::ErrorUnlisted;
using platform::posix::ErrorCodeFromErrno;

// The errnos of one situation: those a script cannot tell apart, nor needs
// to. The codes are the table's business; which errnos go together is what
// the table must keep.
const std::vector<std::vector<int>> ErrnoSituations = {
    {ENOENT, ENOTDIR, ELOOP},  // a missing directory on the path
    {EMFILE, ENFILE},          // no descriptor left
    {EACCES, EPERM, EISDIR},   // not writable by this user, or a directory
    {EBADF},
    {ENOMEM},
    {EROFS},
    {EIO},
    {ETXTBSY, EBUSY},  // in use
    {EAGAIN, EWOULDBLOCK},
    {EOPNOTSUPP, ENOTSUP},
    {ENXIO, ENODEV},  // a socket, a device file without its device
    {EINVAL},
    {EPIPE},
    {ENOSPC, EDQUOT},
    {ENAMETOOLONG},
    {EFBIG, EOVERFLOW},
};

// Every errno the system names: Linux stops below 140.
constexpr int HighestErrnoTried = 4095;

std::set<int> FaultCodesThatEndARun() {
    std::set<int> codes;
    for (const std::uint8_t code : FaultExitCodes)
        if (code != MaskedFaultExitCode) codes.insert(code);
    return codes;
}

TEST(ErrorCode, EachSituationHasOneCodeOfItsOwn) {
    std::map<int, std::size_t> situationOfCode;
    for (std::size_t s = 0; s < ErrnoSituations.size(); ++s) {
        const int code = ErrorCodeFromErrno(ErrnoSituations[s].front());
        for (const int error : ErrnoSituations[s])
            EXPECT_EQ(ErrorCodeFromErrno(error), code) << "errno " << error << " parts from its situation";
        EXPECT_NE(code, ErrorUnlisted) << "errno " << ErrnoSituations[s].front();
        const auto [at, fresh] = situationOfCode.emplace(code, s);
        EXPECT_TRUE(fresh) << "code " << code << " stands for errno " << ErrnoSituations[at->second].front()
                           << " and errno " << ErrnoSituations[s].front();
    }
    // The writer's own situations: a record written in part, closing a file
    // that is not open.
    for (const std::int32_t own : {ErrorShortWrite, ErrorCloseNotOpen})
        EXPECT_EQ(situationOfCode.count(own), 0u) << "code " << own << " is also a system error's";
}

TEST(ErrorCode, EveryOtherErrnoGivesTheCatchAll) {
    std::set<int> listed;
    for (const auto& situation : ErrnoSituations) listed.insert(situation.begin(), situation.end());
    for (int error = 0; error <= HighestErrnoTried; ++error) {
        if (listed.count(error) == 0) {
            EXPECT_EQ(ErrorCodeFromErrno(error), ErrorUnlisted) << "errno " << error;
        }
    }
    EXPECT_EQ(ErrorCodeFromErrno(-1), ErrorUnlisted);
}

// Whatever an errno gives, the run ends with that very code, which is
// neither 0 nor a fault's: the table needs no rewriting on its way out.
TEST(ErrorCode, EveryCodeEndsTheRunAsItIsOutsideTheFaultCodes) {
    const std::set<int> faults = FaultCodesThatEndARun();
    std::vector<std::int32_t> codes = {ErrorFileNotOpen, ErrorShortWrite, ErrorCloseNotOpen, ErrorNameTooLong};
    for (int error = 0; error <= HighestErrnoTried; ++error) codes.push_back(ErrorCodeFromErrno(error));
    for (const std::int32_t code : codes) {
        EXPECT_GT(code, 0);
        EXPECT_LT(code, 256);
        EXPECT_EQ(faults.count(code), 0u) << "code " << code;
        EXPECT_EQ(FileErrorExitCode(code), code) << "code " << code;
    }
}

// Windows' own codes go out by their low 8 bits. Those whose low byte is 0
// or a fault's code end with the catch-all; a file mapped by another process
// is a file in use.
TEST(FileErrorExitCode, WindowsCodesEndWithTheirLowByteUnlessItIsZeroOrAFaultsCode) {
    struct Case {
        std::int32_t error;
        int exitCode;
    };
    const Case cases[] = {
        {1224, 32},  // ERROR_USER_MAPPED_FILE: low byte 200, a division by zero
        {1226, 29},  // low byte 202, a stack overflow
        {1229, 29},  // 205, an overflow
        {1231, 29},  // 207, an invalid operation
        {1240, 29},  // 216, an access violation
        {730, 29},   // 218, a privileged instruction
        {1242, 29},  // 218
        {1241, 29},  // 217, the Windows program's end by Ctrl+C
        {256, 29},   // 0, a success
        {1280, 29},
        {5, 5},      // ERROR_ACCESS_DENIED
        {32, 32},    // ERROR_SHARING_VIOLATION
        {206, 206},  // ERROR_FILENAME_EXCED_RANGE: underflow is masked, so 206 is free
        {267, 11},   // ERROR_DIRECTORY
        {112, 112},  // ERROR_DISK_FULL
    };
    for (const Case& c : cases) EXPECT_EQ(FileErrorExitCode(c.error), c.exitCode) << "error " << c.error;
}

// Over every 16-bit code: never 0, never a fault's code, and the low byte
// itself unless that is 0 or a fault's code (29 then).
TEST(FileErrorExitCode, NoCodeEndsAsASuccessOrAsAFault) {
    const std::set<int> faults = FaultCodesThatEndARun();
    for (std::int32_t error = 1; error < 0x10000; ++error) {
        const int code = FileErrorExitCode(error);
        ASSERT_NE(code, 0) << "error " << error;
        ASSERT_EQ(faults.count(code), 0u) << "error " << error;
        if (error == ErrorUserMappedFile) continue;
        const int low = error & 0xFF;
        const bool lowByteFree = low != 0 && faults.count(low) == 0;
        ASSERT_EQ(code, lowByteFree ? low : ErrorUnlisted) << "error " << error;
    }
}

// The other half of the split: every code the POSIX trap table gives, for
// any signal, si_code and x86 vector, is one of the fault codes.
TEST(FileErrorExitCode, TheTrapTableGivesOnlyFaultCodes) {
    const std::set<int> faults(std::begin(FaultExitCodes), std::end(FaultExitCodes));
    for (const int signal : {SIGFPE, SIGSEGV, SIGILL, SIGBUS, SIGTRAP, SIGABRT})
        for (int code = -8; code <= 16; ++code)
            for (const long trap : {-1L, 0L, 4L, 5L, 13L, 14L, 16L})
                for (const bool stackOverflow : {false, true})
                    for (const bool privileged : {false, true}) {
                        const int exitCode = platform::posix::TrapCodeFor({signal, code, trap, stackOverflow, privileged});
                        EXPECT_EQ(faults.count(exitCode), 1u) << "signal " << signal << " code " << code << " trap "
                                                              << trap << " gives " << exitCode;
                    }
}

// The same for the Windows programs' table of exception codes (a pure
// function, built here as well): every exception code of the system's
// ranges, with every MXCSR of the SSE faults' kinds, gives a fault code.
TEST(FileErrorExitCode, TheWindowsExceptionTableGivesOnlyFaultCodes) {
    const std::set<int> faults(std::begin(FaultExitCodes), std::end(FaultExitCodes));
    std::vector<std::uint32_t> exceptions;
    for (std::uint32_t low = 0; low < 0x400; ++low)
        for (const std::uint32_t high : {0x00000000u, 0x40000000u, 0x80000000u, 0xC0000000u})
            exceptions.push_back(high | low);
    exceptions.push_back(0xE06D7363u);  // a C++ exception that nothing caught
    exceptions.push_back(0xFFFFFFFFu);
    for (const std::uint32_t exception : exceptions)
        for (std::uint32_t sseControl = 0; sseControl < 0x2000; sseControl += 0x3F)
            for (const std::uint32_t flags : {0u, 0x01u, 0x04u, 0x08u, 0x12u, 0x20u, 0x3Fu}) {
                const int exitCode = platform::RunTimeErrorOfException(exception, sseControl | flags);
                ASSERT_EQ(faults.count(exitCode), 1u) << std::hex << "exception 0x" << exception << " MXCSR 0x"
                                                      << (sseControl | flags) << std::dec << " gives " << exitCode;
            }
}

}  // namespace
