// The result file that cannot be created, under Wine: the system's own error
// code gives the exit code, the report is the only output, and a file that
// was there stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/support/child_process.hpp"
#include "tests/windows/failure_report_bytes.hpp"
#include "tests/windows/wine.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr std::size_t CompleteFileSize = 201 * 3528;
const std::string EarlierContent = "an earlier ds.dat, not the program's\n";

enum class Existing { Directory, ReadOnlyFile, File };

struct Case {
    const char* name;
    Existing existing;
    const char* holderShareMode;  // another process holds ds.dat open; nullptr: none does
    int exitCode;                 // 0: the run completes
};

// ERROR_ACCESS_DENIED is 5, ERROR_SHARING_VIOLATION 32. The program shares
// the file for reading and writing, so only a holder that allows both lets
// it through. A file another process has mapped (as numpy.memmap does)
// cannot be cut to length 0: ERROR_USER_MAPPED_FILE, 1224, whose low byte
// 200 is a division by zero's code; it ends as a file in use.
const Case Cases[] = {
    {"DirectoryNamedDsDat", Existing::Directory, nullptr, 5},
    {"ReadOnlyFile", Existing::ReadOnlyFile, nullptr, 5},
    {"HeldWithoutSharing", Existing::File, "none", 32},
    {"HeldSharedForReadingOnly", Existing::File, "read", 32},
    {"HeldSharedForWritingOnly", Existing::File, "write", 32},
    {"HeldSharedForReadingAndWriting", Existing::File, "both", 0},
    {"MappedByAnotherProcess", Existing::File, "mapped", 32},
};

class WindowsResultFile : public testing::TestWithParam<std::tuple<wintest::WindowsBuild, Case>> {};

TEST_P(WindowsResultFile, CreationFailsWithTheSystemsCodeAndLeavesTheFileAlone) {
    const wintest::WindowsBuild& build = std::get<0>(GetParam());
    const Case& c = std::get<1>(GetParam());
    SKIP_UNLESS_RUNNABLE(build);
    TempDir dir;
    const fs::path file = dir / "ds.dat";
    if (c.existing == Existing::Directory) {
        fs::create_directory(file);
    } else {
        std::ofstream(file, std::ios::binary) << EarlierContent;
    }
    if (c.existing == Existing::ReadOnlyFile) {
        const ChildResult attrib = wintest::RunUnderWine(dir.path(), {"cmd", "/c", "attrib", "+r", "ds.dat"});
        ASSERT_TRUE(attrib.exited && attrib.exitCode == 0) << wintest::Described(attrib);
    }

    ChildResult result;
    if (c.holderShareMode != nullptr) {
        wintest::StageProgram(build, dir.path(), "hopscotch.exe");
        result = wintest::RunWindowsProgram(build, dir.path(), "tests/windows/hold_open.exe",
                                            {c.holderShareMode, "hopscotch.exe"});
    } else {
        result = wintest::RunWindowsProgram(build, dir.path(), "hopscotch.exe");
    }
    ASSERT_TRUE(result.exited) << wintest::Described(result);
    ASSERT_EQ(result.exitCode, c.exitCode) << wintest::Described(result);

    if (c.exitCode == 0) {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(fs::file_size(file), CompleteFileSize);
        return;
    }
    const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
    ASSERT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
    EXPECT_EQ(report.code, c.exitCode);
    EXPECT_NE(report.place, 0u);
    if (c.existing == Existing::Directory) {
        EXPECT_TRUE(fs::is_directory(file));
        EXPECT_TRUE(fs::is_empty(file));
    } else {
        EXPECT_EQ(ReadFileBytes(file), EarlierContent);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsResultFile,
                         testing::Combine(testing::ValuesIn(wintest::WindowsBuilds()), testing::ValuesIn(Cases)),
                         [](const testing::TestParamInfo<WindowsResultFile::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
