#pragma once

// Starting the programs of the Windows cross builds under Wine, from the
// native tests.
//
// Two Windows builds: the 32-bit program (PE32, i386) and the 64-bit one
// (PE32+, x86-64). The 64-bit one runs under Wine's 64-bit loader on every
// x86-64 machine. The 32-bit one goes through Wine's 32-bit loader, which
// the kernel runs natively where it executes 32-bit x86 code; elsewhere
// qemu-i386-static runs it, registered for 32-bit x86 programs in a
// binfmt_misc of a user namespace of the run's own (i386_execution.hpp).
// Under the emulator the tests of faults it does not raise as the processor
// does are skipped, with the reason, never passed; where neither way works
// every 32-bit test is skipped.
//
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace wintest {

struct WindowsBuild {
    const char* name;                 // "Win32", "Win64": part of the test names
    std::filesystem::path directory;  // the cross build's directory
    bool needs32BitExecution;         // Wine runs it with its 32-bit loader
    const char* nm;                   // nm for its symbol table
    const char* addr2line;            // addr2line for its debug information
};

// Both builds, the 32-bit one first.
const std::vector<WindowsBuild>& WindowsBuilds();

// Whether the 32-bit programs run here, natively or under an emulator:
// decided once, by starting a tiny i386 program, first as it is and then
// under qemu-i386-static in a namespace of its own. HOPSCOTCH_NO_32BIT (set
// and not "0") leaves out the first, so that a machine that runs 32-bit code
// can check what the tests do on one that cannot. `why` gets one line for
// the answer no.
bool Runs32BitPrograms(std::string* why = nullptr);

// Whether they run under an emulator, which raises no x87 or SSE exception
// and gives Wine some faults without their trap number.
bool Emulates32BitPrograms();

// One line: how the 32-bit programs run here, or why they do not.
std::string HowThe32BitProgramsRun();

// For a forked child about to start Wine's 32-bit loader outside the tests
// (the prefix's boot): enters the namespace of the emulator where the
// 32-bit programs need it; does nothing elsewhere.
void Enter32BitExecution();

// Whether the build's programs can run here; `why` as above.
bool CanRun(const WindowsBuild& build, std::string* why);

// The path of a program of a Windows build, given relative to its build
// directory ("hopscotch.exe", "tests/windows/faults/fault_Overflow.exe").
std::filesystem::path WindowsProgram(const WindowsBuild& build, const std::string& relative);

// Copies a program of the Windows build into `dir`, where the user that runs
// Wine can read it whatever the permissions of the build directory; gives
// its path there.
std::filesystem::path StageProgram(const WindowsBuild& build, const std::filesystem::path& dir,
                                   const std::string& relative);

// Runs `wine <arguments...>` with `dir` as the current directory and gives
// the exit code and the bytes on standard output. The 64-bit loader, unless
// `for32Bit`.
testsupport::ChildResult RunUnderWine(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                                      bool for32Bit = false);

// Stages a program of the Windows build into `dir` and runs it there.
testsupport::ChildResult RunWindowsProgram(const WindowsBuild& build, const std::filesystem::path& dir,
                                           const std::string& relative,
                                           const std::vector<std::string>& arguments = {});

// A run's exit code, standard output and standard error, for the message of
// a failing test.
std::string Described(const testsupport::ChildResult& result);

// ds.dat of an undisturbed run of the build's hopscotch.exe, made once per
// test program; empty when that run failed, which is then described on
// standard error.
const std::string& CompleteWindowsResult(const WindowsBuild& build);

}  // namespace wintest

// Skips the current test, with the reason, where the build's programs run
// under an emulator that does not raise the fault the test needs as the
// processor does.
#define SKIP_UNDER_EMULATION(build, reason)                                  \
    do {                                                                     \
        if ((build).needs32BitExecution && wintest::Emulates32BitPrograms()) \
            GTEST_SKIP() << "under emulation: " << (reason);                 \
    } while (false)

// Skips the current test where the build's programs cannot run here.
#define SKIP_UNLESS_RUNNABLE(build)                                      \
    do {                                                                 \
        std::string whyNot_;                                             \
        if (!wintest::CanRun((build), &whyNot_)) GTEST_SKIP() << whyNot_; \
    } while (false)
