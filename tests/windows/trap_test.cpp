// Traps of the Windows programs under Wine: the fault programs of
// tests/traps, built for Windows, and the exception codes the computation
// cannot raise itself, through the program's own trap handler.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>

#include "tests/support/child_process.hpp"
#include "tests/traps/fault_models.hpp"
#include "tests/windows/failure_report_bytes.hpp"
#include "tests/windows/pe_symbols.hpp"
#include "tests/windows/wine.hpp"

namespace {

using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr std::size_t RecordSize = 3528;

using wintest::WindowsBuild;

std::string BuildName(const testing::TestParamInfo<WindowsBuild>& info) { return info.param.name; }

// The fault programs whose faults qemu-i386 does not raise as the processor
// does, with the reason. It raises no x87 or SSE exception at all, and it
// hands Wine an access violation, an integer division by zero or a
// privileged instruction without its trap number (Wine: "unexpected trap
// -1"), so that Wine raises another exception for it. Its illegal
// instruction and its stack overflow still reach the program as the same
// exceptions as from the processor (Wine takes a trap it does not know for
// an illegal instruction, and finds the stack overflow by the stack
// pointer), with the faulting instruction's address: those run.
const char* EmulatorSkipReason(const std::string& kind) {
    static const struct {
        const char* kind;
        const char* reason;
    } skipped[] = {
        {"Overflow", "it raises no x87 exception"},
        {"OverflowAtStart", "it raises no x87 exception"},
        {"DivideByZero", "it raises no x87 exception"},
        {"Invalid", "it raises no x87 exception"},
        {"StackFault", "it raises no x87 exception"},
        {"StoreOverflowBeforeWrite", "it raises no x87 exception"},
        {"SseDivideByZero", "it raises no SSE exception"},
        {"QuietExceptions", "it raises no x87 or SSE exception, so masked ones show nothing"},
        {"IntegerDivideByZero", "it gives Wine the fault without its trap number (-1), Wine raises another exception"},
        {"AccessViolation", "it gives Wine the fault without its trap number (-1), Wine raises another exception"},
        {"PrivilegedInstruction", "it gives Wine the fault without its trap number (-1), Wine raises another exception"},
    };
    for (const auto& entry : skipped)
        if (kind == entry.kind) return entry.reason;
    return nullptr;
}

class WindowsFaultProgram : public testing::TestWithParam<std::tuple<WindowsBuild, faults::Expectation>> {};

// The code of the fault, the report with the address of the faulting
// instruction in the site function, and the records written before the
// fault exactly as an undisturbed run writes them.
TEST_P(WindowsFaultProgram, EndsWithTheCodeOfItsFaultAndKeepsEarlierRecords) {
    const WindowsBuild& build = std::get<0>(GetParam());
    const faults::Expectation& expected = std::get<1>(GetParam());
    SKIP_UNLESS_RUNNABLE(build);
    if (const char* reason = EmulatorSkipReason(expected.kind)) SKIP_UNDER_EMULATION(build, reason);
    const std::string program = std::string("tests/windows/faults/fault_") + expected.kind + ".exe";
    TempDir dir;
    const ChildResult result = wintest::RunWindowsProgram(build, dir.path(), program);
    ASSERT_TRUE(result.exited) << wintest::Described(result);
    EXPECT_EQ(result.exitCode, expected.exitCode) << wintest::Described(result);

    if (expected.exitCode == 0) {
        EXPECT_EQ(result.out, "");
    } else {
        const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
        ASSERT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
        EXPECT_EQ(report.code, expected.exitCode);
        EXPECT_NE(report.place, 0u);
        if (expected.siteName != nullptr) {
            const auto site =
                wintest::FunctionAddresses(wintest::WindowsProgram(build, program), expected.siteName, build.nm);
            ASSERT_TRUE(site.has_value()) << "no symbol " << expected.siteName;
            EXPECT_TRUE(site->Contains(report.place))
                << std::hex << "place " << report.place << " outside " << expected.siteName << " [" << site->begin
                << ", " << site->end << ")";
        }
    }

    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "ds.dat")) << "no ds.dat; " << wintest::Described(result);
    const std::string& reference = wintest::CompleteWindowsResult(build);
    ASSERT_FALSE(reference.empty()) << "the undisturbed run failed";
    const std::string file = ReadFileBytes(dir / "ds.dat");
    const std::size_t size = static_cast<std::size_t>(expected.records) * RecordSize;
    ASSERT_EQ(file.size(), size);
    EXPECT_TRUE(file == reference.substr(0, size)) << "records before the fault differ from an undisturbed run";
}

INSTANTIATE_TEST_SUITE_P(Models, WindowsFaultProgram,
                         testing::Combine(testing::ValuesIn(wintest::WindowsBuilds()),
                                          testing::ValuesIn(faults::Expectations)),
                         [](const testing::TestParamInfo<WindowsFaultProgram::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).kind;
                         });

struct RaisedException {
    const char* argument;  // for raise_exception.exe
    int exitCode;
};

// Every exception code of the handler's table, and one it does not name.
// Codes 0xC000008D, 0xC000008F and 0xC0000093 belong to exceptions that the
// program keeps masked; the integer and other processor faults are the fault
// programs' part. STATUS_CONTROL_C_EXIT (0xC000013A, 217) is left out: Wine's
// UnhandledExceptionFilter ends the process itself for that code before any
// program filter sees it.
const RaisedException RaisedExceptions[] = {
    {"C0000090", 207}, {"C0000092", 207}, {"C000008E", 200}, {"C0000091", 205}, {"C000008D", 206},
    {"C0000093", 206}, {"C000008F", 207}, {"C0000005", 216}, {"C000008C", 201}, {"C0000094", 200},
    {"C0000095", 215}, {"C0000096", 218}, {"C00000FD", 202}, {"E0424F4F", 255},
};

class WindowsTrapHandler : public testing::TestWithParam<WindowsBuild> {};

TEST_P(WindowsTrapHandler, MapsEveryExceptionCodeOfItsTable) {
    const WindowsBuild& build = GetParam();
    SKIP_UNLESS_RUNNABLE(build);
    for (const RaisedException& raised : RaisedExceptions) {
        SCOPED_TRACE(raised.argument);
        TempDir dir;
        const ChildResult result = wintest::RunWindowsProgram(build, dir.path(), "tests/windows/raise_exception.exe",
                                                              {raised.argument});
        ASSERT_TRUE(result.exited) << wintest::Described(result);
        EXPECT_EQ(result.exitCode, raised.exitCode) << wintest::Described(result);
        const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
        EXPECT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
        EXPECT_EQ(report.code, raised.exitCode);
        EXPECT_NE(report.place, 0u);
    }
}

// Double arithmetic runs on SSE, whose faults Windows reports under one code
// for all kinds; they end with the codes of the same faults on the x87, at
// the faulting instruction. (Division by zero is a fault program.)
TEST_P(WindowsTrapHandler, GivesSseFaultsTheCodesOfTheirKind) {
    const WindowsBuild& build = GetParam();
    SKIP_UNLESS_RUNNABLE(build);
    SKIP_UNDER_EMULATION(build, "it raises no SSE exception");
    const struct {
        const char* argument;
        const char* site;
        int exitCode;
    } cases[] = {
        {"sse-overflow", "(anonymous namespace)::Multiply", 205},
        {"sse-invalid", "(anonymous namespace)::Divide", 207},
    };
    const std::string program = "tests/windows/raise_exception.exe";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        TempDir dir;
        const ChildResult result = wintest::RunWindowsProgram(build, dir.path(), program, {c.argument});
        ASSERT_TRUE(result.exited) << wintest::Described(result);
        EXPECT_EQ(result.exitCode, c.exitCode) << wintest::Described(result);
        const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
        ASSERT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
        EXPECT_EQ(report.code, c.exitCode);
        const auto site = wintest::FunctionAddresses(wintest::WindowsProgram(build, program), c.site, build.nm);
        ASSERT_TRUE(site.has_value()) << "no symbol " << c.site;
        EXPECT_TRUE(site->Contains(report.place)) << std::hex << "place " << report.place;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsTrapHandler, testing::ValuesIn(wintest::WindowsBuilds()), BuildName);

}  // namespace
