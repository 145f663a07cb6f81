// Complete runs of the Windows programs under Wine.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <string>

#include "tests/support/child_process.hpp"
#include "tests/windows/wine.hpp"

namespace {

using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr std::size_t RecordSize = 3528;
constexpr std::size_t NodesPerRecord = RecordSize / 8;
constexpr std::size_t GridSize = 21;
constexpr std::size_t CompleteFileSize = 201 * RecordSize;

// Where two result files first differ, by record, node and value.
std::string FirstDifference(const std::string& windows, const std::string& linux) {
    const std::size_t size = std::min(windows.size(), linux.size());
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        if (windows.compare(at, 8, linux, at, 8) == 0) continue;
        double w, l;
        std::memcpy(&w, windows.data() + at, 8);
        std::memcpy(&l, linux.data() + at, 8);
        const std::size_t node = at / 8 % NodesPerRecord;
        std::ostringstream text;
        text << "record " << at / RecordSize << ", node (" << node / GridSize << ", " << node % GridSize
             << "): Windows " << std::hexfloat << w << ", Linux " << l;
        return text.str();
    }
    return "sizes " + std::to_string(windows.size()) + " and " + std::to_string(linux.size());
}

class WindowsCompleteRun : public testing::TestWithParam<wintest::WindowsBuild> {};

// The same source built for both systems computes the same bits: the same
// extended arithmetic, rounded at the same points, with the same elementary
// functions.
TEST_P(WindowsCompleteRun, IsSilentAndWritesTheLinuxBuildsFileByteForByte) {
    SKIP_UNLESS_RUNNABLE(GetParam());
    TempDir windowsDir;
    const ChildResult windows = wintest::RunWindowsProgram(GetParam(), windowsDir.path(), "hopscotch.exe");
    ASSERT_TRUE(windows.exited) << wintest::Described(windows);
    ASSERT_EQ(windows.exitCode, 0) << wintest::Described(windows);
    EXPECT_EQ(windows.out, "");

    TempDir linuxDir;
    testsupport::ChildOptions options;
    options.workingDirectory = linuxDir.path();
    const ChildResult linux = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, options);
    ASSERT_TRUE(linux.exited);
    ASSERT_EQ(linux.exitCode, 0);

    const std::string windowsFile = ReadFileBytes(windowsDir / "ds.dat");
    const std::string linuxFile = ReadFileBytes(linuxDir / "ds.dat");
    ASSERT_EQ(linuxFile.size(), CompleteFileSize);
    EXPECT_EQ(windowsFile.size(), CompleteFileSize);
    EXPECT_TRUE(windowsFile == linuxFile) << "first difference at " << FirstDifference(windowsFile, linuxFile);
}

// checked_run.exe is the whole program with the x87 control word and the SSE
// control bits checked at every boundary evaluation, between all the file
// calls into the system, and with the heap closed once the run has started.
TEST_P(WindowsCompleteRun, KeepsItsFloatingPointEnvironmentAndAllocatesNothing) {
    SKIP_UNLESS_RUNNABLE(GetParam());
    TempDir dir;
    const ChildResult result = wintest::RunWindowsProgram(GetParam(), dir.path(), "tests/windows/checked_run.exe");
    ASSERT_TRUE(result.exited) << wintest::Described(result);
    EXPECT_NE(result.exitCode, 90) << "the program allocated during the run";
    EXPECT_NE(result.exitCode, 91) << "the x87 control word changed during the run";
    EXPECT_NE(result.exitCode, 92) << "the SSE control bits changed during the run";
    ASSERT_EQ(result.exitCode, 0) << wintest::Described(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFileBytes(dir / "ds.dat"), wintest::CompleteWindowsResult(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsCompleteRun, testing::ValuesIn(wintest::WindowsBuilds()),
                         [](const testing::TestParamInfo<wintest::WindowsBuild>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
