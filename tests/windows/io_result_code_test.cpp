// The exit code of a Windows error code under Wine: its low 8 bits, except
// that a file error never ends as a success or as a fault (a low byte of 0
// or of a fault's code ends with 29, the program's code for a failure
// without a code of its own) and a file mapped by another process ends as a
// file in use; the report shows the code the process ends with.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/child_process.hpp"
#include "tests/windows/failure_report_bytes.hpp"
#include "tests/windows/wine.hpp"

namespace {

struct Case {
    const char* ioResult;
    int exitCode;
};

// Low bytes 200 (division by zero), 202, 205, 207, 216, 217 and 218 (faults),
// 0 (success), and codes that keep theirs.
const Case Cases[] = {
    {"1224", 32}, {"1226", 29}, {"1229", 29}, {"1231", 29}, {"1240", 29}, {"730", 29},
    {"1242", 29}, {"1241", 29}, {"256", 29},  {"1280", 29}, {"5", 5},     {"267", 11},
};

class WindowsIoResult : public testing::TestWithParam<std::tuple<wintest::WindowsBuild, Case>> {};

TEST_P(WindowsIoResult, EndsWithTheLowEightBitsButNeverZeroNorAFaultsCode) {
    const wintest::WindowsBuild& build = std::get<0>(GetParam());
    const Case& c = std::get<1>(GetParam());
    SKIP_UNLESS_RUNNABLE(build);
    testsupport::TempDir dir;
    const auto result =
        wintest::RunWindowsProgram(build, dir.path(), "tests/windows/io_result_code.exe", {c.ioResult});
    ASSERT_TRUE(result.exited) << wintest::Described(result);
    EXPECT_EQ(result.exitCode, c.exitCode) << wintest::Described(result);
    const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
    ASSERT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
    EXPECT_EQ(report.code, c.exitCode);
    EXPECT_NE(report.place, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsIoResult,
                         testing::Combine(testing::ValuesIn(wintest::WindowsBuilds()), testing::ValuesIn(Cases)),
                         [](const testing::TestParamInfo<WindowsIoResult::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).ioResult;
                         });

}  // namespace
