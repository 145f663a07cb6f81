// The place in a Windows program's failure report names its line: a file
// failure and a trap of each program under Wine, the place passed through
// the program's own mingw addr2line, and the file and line compared with
// those of the check or the faulting instruction in the source. The place is
// an address in the program file (the image base it is linked for plus the
// offset from the image's start), whatever address the image was loaded at.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "tests/failure/place_cases.hpp"
#include "tests/support/child_process.hpp"
#include "tests/windows/failure_report_bytes.hpp"
#include "tests/windows/pe_symbols.hpp"
#include "tests/windows/wine.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildResult;
using testsupport::TempDir;
using wintest::WindowsBuild;

const places::Case& Shared(const std::string& name) {
    for (const places::Case& c : places::Cases)
        if (name == c.name) return c;
    throw std::logic_error("no place case " + name);
}

// The ud2 of the fault program: qemu-i386 raises it as the processor does,
// with the instruction's address, so the 32-bit program shows a trap's place
// under the emulator too.
const places::Case IllegalInstruction = {
    "IllegalInstruction", "", false, 0, 255, "tests/traps/fault_models.hpp", "asm volatile(\"ud2\"", 0};

struct Row {
    places::Case check;        // what fails, and the line its place must name
    const char* program;       // relative to the Windows build directory
    const char* emulatorSkip;  // why qemu-i386 cannot show it; nullptr: it can
};

const Row Rows[] = {
    {Shared("CreationCheck"), "hopscotch.exe", nullptr},
    {Shared("DivisionByZero"), "tests/windows/faults/fault_DivideByZero.exe", "it raises no x87 exception"},
    {IllegalInstruction, "tests/windows/faults/fault_IllegalInstruction.exe", nullptr},
};

class WindowsPlaceLine : public testing::TestWithParam<std::tuple<WindowsBuild, Row>> {};

TEST_P(WindowsPlaceLine, NamesTheLineOfTheCheckOrInstruction) {
    const WindowsBuild& build = std::get<0>(GetParam());
    const Row& row = std::get<1>(GetParam());
    SKIP_UNLESS_RUNNABLE(build);
    if (row.emulatorSkip != nullptr) SKIP_UNDER_EMULATION(build, row.emulatorSkip);
    const fs::path program = wintest::WindowsProgram(build, row.program);
    ASSERT_EQ(wintest::ImageBase(program), std::optional<std::uint64_t>(wintest::LinkedImageBase));

    TempDir dir;
    if (row.check.directoryNamedDsDat) fs::create_directory(dir / "ds.dat");
    const ChildResult result = wintest::RunWindowsProgram(build, dir.path(), row.program);
    ASSERT_TRUE(result.exited) << wintest::Described(result);
    ASSERT_EQ(result.exitCode, row.check.exitCode) << wintest::Described(result);
    const wintest::FailureReportBytes report = wintest::ParseFailureReport(result.out);
    ASSERT_TRUE(report.wellFormed) << testing::PrintToString(result.out);
    EXPECT_GE(report.place, wintest::LinkedImageBase);

    char place[16];
    std::snprintf(place, sizeof place, "0x%08X", static_cast<unsigned>(report.place));
    const ChildResult listing = testsupport::RunProgram(build.addr2line, {"-i", "-e", program.string(), place});
    ASSERT_TRUE(listing.exited && listing.exitCode == 0) << listing.out;
    const int line = places::ExpectedLine(SOURCE_DIR, row.check);
    ASSERT_GT(line, 0) << row.check.anchor;
    EXPECT_TRUE(places::NamesLine(places::Addr2lineLines(listing.out), row.check.file, line))
        << "place " << place << " gives\n" << listing.out << "expected .../" << row.check.file << ":" << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsPlaceLine,
                         testing::Combine(testing::ValuesIn(wintest::WindowsBuilds()), testing::ValuesIn(Rows)),
                         [](const testing::TestParamInfo<WindowsPlaceLine::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).check.name;
                         });

}  // namespace
