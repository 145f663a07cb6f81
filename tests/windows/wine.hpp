#pragma once

// Starting the programs of the Windows cross builds under Wine, from the
// native tests.
//
// Two Windows builds: the 32-bit program (PE32, i386) and the 64-bit one
// (PE32+, x86-64). The 64-bit one runs under Wine's 64-bit loader on every
// x86-64 machine; the 32-bit one needs a kernel that executes 32-bit x86
// code, which some machines lack. Its tests are skipped there, with the
// reason, never passed.
//
// Every run uses the prefix the test fixture made for this test run, and
// the Wine server the fixture started for it, with no display. Wine's error
// messages (and only those) go to the program's standard error, which a
// failing test prints. A test run as root starts Wine as
// the unprivileged user nobody: root passes every permission check, so a
// read-only file would not stop a program started as root. The working
// directory then belongs to nobody for the run.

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
};

// Both builds, the 32-bit one first.
const std::vector<WindowsBuild>& WindowsBuilds();

// Whether this machine executes 32-bit x86 programs: decided once, by
// starting a tiny i386 program. The environment variable
// HOPSCOTCH_NO_32BIT (set and not "0") makes it answer no, so that a machine
// that has the support can check what the tests do on one that has not.
// `why` gets one line for the answer no.
bool Runs32BitPrograms(std::string* why = nullptr);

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

// Skips the current test where the build's programs cannot run here.
#define SKIP_UNLESS_RUNNABLE(build)                                      \
    do {                                                                 \
        std::string whyNot_;                                             \
        if (!wintest::CanRun((build), &whyNot_)) GTEST_SKIP() << whyNot_; \
    } while (false)
