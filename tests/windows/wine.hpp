#pragma once

// Starting the programs of the Windows cross build under Wine, from the
// native tests.
//
// Every run uses the prefix the test fixture made for this test run, with
// Wine's debug output off and no display. A test run as root starts Wine as
// the unprivileged user nobody: root passes every permission check, so a
// read-only file would not stop a program started as root. The working
// directory then belongs to nobody for the run.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace wintest {

// The path of a program of the Windows build, given relative to its build
// directory ("hopscotch.exe", "tests/windows/faults/fault_Overflow.exe").
std::filesystem::path WindowsProgram(const std::string& relative);

// Copies a program of the Windows build into `dir`, where the user that runs
// Wine can read it whatever the permissions of the build directory; gives
// its path there.
std::filesystem::path StageProgram(const std::filesystem::path& dir, const std::string& relative);

// Runs `wine <arguments...>` with `dir` as the current directory and gives
// the exit code and the bytes on standard output.
testsupport::ChildResult RunUnderWine(const std::filesystem::path& dir, const std::vector<std::string>& arguments);

// Stages a program of the Windows build into `dir` and runs it there.
testsupport::ChildResult RunWindowsProgram(const std::filesystem::path& dir, const std::string& relative,
                                           const std::vector<std::string>& arguments = {});

// ds.dat of an undisturbed run of hopscotch.exe, made once per test program;
// empty when that run failed.
const std::string& CompleteWindowsResult();

}  // namespace wintest
