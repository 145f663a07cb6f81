// The fault programs: the whole program with one fault injected (see
// fault_models.hpp). Each must end with its report and exit code, name the
// faulting instruction's function as the place, and leave in ds.dat exactly
// the records a fault-free run writes before that point.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "solver/constants.hpp"
#include "tests/support/child_process.hpp"
#include "tests/traps/fault_models.hpp"

namespace faults {
void PrintTo(const Expectation& expected, std::ostream* out) { *out << expected.kind; }
}  // namespace faults

// The target the fault programs are built for: by default this build's own
// program; a driver for another build (the software extended type, arm64
// under an emulator) says which faults its target can raise and how its
// programs are started.
#ifndef TARGET_X87_TRAPS
#define TARGET_X87_TRAPS (ExtIsX87 ? 1 : 0)
#endif
#ifndef TARGET_X86
#if defined(__i386__) || defined(__x86_64__)
#define TARGET_X86 1
#else
#define TARGET_X86 0
#endif
#endif
// Whether the place of a memory fault (access violation, stack overflow) is
// the faulting instruction: so wherever the trap handler reads the machine's
// registers; elsewhere the signal names only the data address.
#ifndef TARGET_MEMORY_FAULT_PLACES
#define TARGET_MEMORY_FAULT_PLACES 1
#endif
// The POSIX layer without its Linux specifics (HOPSCOTCH_POSIX_FALLBACKS):
// the place of a fault is the address the signal gives. For an x87 exception
// that is the instruction at which the x87 trapped, which may lie after the
// faulting function's return; a privileged instruction comes without any
// address and cannot be told from an access violation.
#if defined(HOPSCOTCH_POSIX_FALLBACKS)
#undef TARGET_MEMORY_FAULT_PLACES
#define TARGET_MEMORY_FAULT_PLACES 0
#define TARGET_X87_FAULT_PLACES 0
#define TARGET_PRIVILEGED_CODE 216
#endif
#ifndef TARGET_X87_FAULT_PLACES
#define TARGET_X87_FAULT_PLACES 1
#endif
#ifndef TARGET_PRIVILEGED_CODE
#define TARGET_PRIVILEGED_CODE 218
#endif
#ifndef PROGRAM_LAUNCHER
#define PROGRAM_LAUNCHER ""
#endif
// Models whose fault the target cannot raise at all, each with the reason,
// as "Kind: reason|Kind: reason": their tests are reported as skipped.
#ifndef TARGET_SKIPPED_FAULTS
#define TARGET_SKIPPED_FAULTS ""
#endif
// The disassembler that lists the functions of a WebAssembly program.
#ifndef WASM_OBJDUMP
#define WASM_OBJDUMP "llvm-objdump"
#endif

namespace {

using faults::Expectation;
using testsupport::ChildOptions;
using testsupport::ReadFileBytes;
using testsupport::RunProgram;
using testsupport::TempDir;

std::filesystem::path FaultProgramPath(const std::string& kind) {
    return std::filesystem::path(FAULT_PROGRAM_DIR) / ("fault_" + kind);
}

// Starts a program of the target, through its launcher where it has one.
testsupport::ChildResult RunTargetProgram(const std::filesystem::path& program, const ChildOptions& options) {
    const std::string launcher = PROGRAM_LAUNCHER;
    if (launcher.empty()) return RunProgram(program, {}, options);
    return RunProgram(launcher, {program.string()}, options);
}

// Why the target cannot raise the model's fault; empty when it can.
std::string SkipReason(const std::string& kind) {
    std::istringstream entries(TARGET_SKIPPED_FAULTS);
    for (std::string entry; std::getline(entries, entry, '|');)
        if (entry.rfind(kind + ": ", 0) == 0) return entry.substr(kind.size() + 2);
    return "";
}

// The models whose faults the target can raise, with the codes it gives.
std::vector<Expectation> Applicable() {
    std::vector<Expectation> list;
    for (auto expected : faults::Expectations) {
        if (!faults::AppliesTo(expected, TARGET_X87_TRAPS != 0, TARGET_X86 != 0)) continue;
        if (std::string(expected.kind) == "PrivilegedInstruction") expected.exitCode = TARGET_PRIVILEGED_CODE;
        list.push_back(expected);
    }
    return list;
}

// The models whose fault is an x87 exception where the x87 computes.
bool IsX87Exception(const std::string& kind) {
    return TARGET_X87_TRAPS != 0 &&
           (kind == "Overflow" || kind == "OverflowAtStart" || kind == "DivideByZero" || kind == "Invalid" ||
            kind == "StackFault");
}

// A function of a program, by its offset from the start of the image (the
// numbering of the report's place).
struct Function {
    std::string name;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

// The functions of a WebAssembly program (program.wasm beside the launcher
// `program`), numbered as its places: offsets from the start of the code
// section, as llvm-objdump numbers them. Each runs to the next.
std::vector<Function> WasmFunctionsOf(const std::filesystem::path& module) {
    // "0000ab51 <faults::OverflowSite(SoftExtended)>:" starts a function.
    const auto listing = RunProgram(WASM_OBJDUMP, {"-d", "--no-show-raw-insn", module.string()});
    std::vector<Function> functions;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 13 || line[8] != ' ' || line[9] != '<' || line.substr(line.size() - 2) != ">:") continue;
        Function f;
        f.start = std::stoull(line.substr(0, 8), nullptr, 16);
        f.name = line.substr(10, line.size() - 12);
        if (!functions.empty()) functions.back().size = f.start - functions.back().start;
        functions.push_back(f);
    }
    if (!functions.empty()) functions.back().size = std::filesystem::file_size(module);
    return functions;
}

// The sized functions of a program, from its symbol table. The report's
// place is numbered as the symbols are: from 0 in a position-independent
// program, by address in one linked for a fixed address.
std::vector<Function> FunctionsOf(const std::filesystem::path& program) {
    const std::filesystem::path module = program.string() + ".wasm";
    if (std::filesystem::exists(module)) return WasmFunctionsOf(module);
    const auto listing = RunProgram(NM_PROGRAM, {"-C", "-S", "--defined-only", program.string()});
    std::vector<Function> functions;
    std::istringstream lines(listing.out);
    for (std::string line; std::getline(lines, line);) {
        // "value size type name" for sized symbols, "value type name" else.
        std::istringstream fields(line);
        std::string value, second, third;
        fields >> value >> second;
        if (second.size() == 1) continue;
        fields >> third;
        if (third != "T" && third != "t" && third != "W" && third != "w") continue;
        Function f;
        std::getline(fields >> std::ws, f.name);
        f.start = std::stoull(value, nullptr, 16);
        f.size = std::stoull(second, nullptr, 16);
        functions.push_back(f);
    }
    return functions;
}

std::string FunctionAt(const std::vector<Function>& functions, std::uint64_t place) {
    for (const auto& f : functions)
        if (place >= f.start && place < f.start + f.size) return f.name;
    return "";
}

// The file a fault-free run leaves, read once.
const std::string& ReferenceFile() {
    static const std::string bytes = [] {
        TempDir dir;
        ChildOptions options;
        options.workingDirectory = dir.path();
        const auto result = RunTargetProgram(HOPSCOTCH_PROGRAM, options);
        EXPECT_TRUE(result.exited && result.exitCode == 0);
        return ReadFileBytes(dir / "ds.dat");
    }();
    return bytes;
}

struct Outcome {
    testsupport::ChildResult result;
    std::string file;
};

Outcome RunFaultProgram(const std::string& kind) {
    TempDir dir;
    ChildOptions options;
    options.workingDirectory = dir.path();
    Outcome outcome;
    outcome.result = RunTargetProgram(FaultProgramPath(kind), options);
    if (std::filesystem::exists(dir / "ds.dat")) outcome.file = ReadFileBytes(dir / "ds.dat");
    return outcome;
}

// The report's place, or -1 when the output is no report.
long long PlaceOf(const std::string& out) {
    if (out.size() != 32) return -1;
    return std::stoll(out.substr(21, 8), nullptr, 16);
}

std::vector<Expectation> WithSite() {
    std::vector<Expectation> list;
    for (const auto& expected : Applicable()) {
        const std::string kind = expected.kind;
        const bool memoryFault = kind == "AccessViolation" || kind == "StackOverflow" ||
                                 (TARGET_PRIVILEGED_CODE == 216 && kind == "PrivilegedInstruction");
        if (expected.siteName == nullptr) continue;
        if (!TARGET_MEMORY_FAULT_PLACES && memoryFault) continue;
        list.push_back(expected);
    }
    return list;
}

std::string KindName(const ::testing::TestParamInfo<Expectation>& info) { return info.param.kind; }

class FaultProgram : public ::testing::TestWithParam<Expectation> {};
class FaultSite : public ::testing::TestWithParam<Expectation> {};

TEST_P(FaultProgram, EndsWithItsCodeAndKeepsTheRecordsWrittenBefore) {
    const Expectation& expected = GetParam();
    if (const std::string reason = SkipReason(expected.kind); !reason.empty()) GTEST_SKIP() << reason;
    const Outcome run = RunFaultProgram(expected.kind);
    const auto& result = run.result;

    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitCode, expected.exitCode);
    EXPECT_EQ(result.err, "");
    if (expected.exitCode == 0) {
        EXPECT_EQ(result.out, "");
    } else {
        char head[32];
        std::snprintf(head, sizeof head, "Runtime error %3d at ", expected.exitCode);
        ASSERT_EQ(result.out.size(), 32u) << result.out;
        EXPECT_EQ(result.out.substr(0, 21), head);
        const std::string place = result.out.substr(21, 8);
        EXPECT_EQ(place.find_first_not_of("0123456789ABCDEF"), std::string::npos) << place;
        EXPECT_NE(place, "00000000");
        EXPECT_EQ(result.out.substr(29), std::string("\0\r\n", 3));
    }

    const std::string& reference = ReferenceFile();
    const std::size_t size = static_cast<std::size_t>(expected.records) * RecordSize;
    ASSERT_EQ(reference.size(), RecordCount * std::size_t{RecordSize});
    EXPECT_EQ(run.file.size(), size);
    EXPECT_TRUE(run.file == reference.substr(0, size)) << "the records differ from those of a fault-free run";
}

// The place is the faulting instruction: for an x87 exception the one that
// failed, not the later one at which the x87 trapped (after the site's
// return, in its caller).
TEST_P(FaultSite, PlaceLiesInTheFaultingFunction) {
    const Expectation& expected = GetParam();
    if (const std::string reason = SkipReason(expected.kind); !reason.empty()) GTEST_SKIP() << reason;
    const Outcome run = RunFaultProgram(expected.kind);
    const long long place = PlaceOf(run.result.out);
    ASSERT_GT(place, 0) << run.result.out;

    const auto functions = FunctionsOf(FaultProgramPath(expected.kind));
    ASSERT_FALSE(functions.empty());
    const std::string function = FunctionAt(functions, static_cast<std::uint64_t>(place));
    if (!TARGET_X87_FAULT_PLACES && IsX87Exception(expected.kind)) {
        // Where the x87 trapped: in the faulting function or, after its
        // return, in the code of the fault model that called it.
        EXPECT_NE(function.find("faults::"), std::string::npos) << "place " << std::hex << place << " lies in \""
                                                                << function << "\"";
        return;
    }
    EXPECT_EQ(function.rfind(std::string(expected.siteName) + "(", 0), 0u)
        << "place " << std::hex << place << " lies in \"" << function << "\"";
}

INSTANTIATE_TEST_SUITE_P(Traps, FaultProgram, ::testing::ValuesIn(Applicable()), KindName);
INSTANTIATE_TEST_SUITE_P(Traps, FaultSite, ::testing::ValuesIn(WithSite()), KindName);

// The solver's last store before level 800 goes out overflows. The trap
// comes before the record is written, and the place is the store in the
// solver, not the writer that raised the pending exception.
TEST(PendingException, StoreThatOverflowsNeverReachesTheFile) {
    if (const std::string reason = SkipReason("StoreOverflowBeforeWrite"); !reason.empty()) GTEST_SKIP() << reason;
    if (!TARGET_X87_FAULT_PLACES) GTEST_SKIP() << "the place is where the x87 trapped, in the writer";
    const Outcome run = RunFaultProgram("StoreOverflowBeforeWrite");
    ASSERT_TRUE(run.result.exited);
    ASSERT_EQ(run.result.exitCode, 205);
    EXPECT_EQ(run.file.size(), (RecordCount - 1) * std::size_t{RecordSize});

    const long long place = PlaceOf(run.result.out);
    ASSERT_GT(place, 0);
    const auto functions = FunctionsOf(FaultProgramPath("StoreOverflowBeforeWrite"));
    const std::string function = FunctionAt(functions, static_cast<std::uint64_t>(place));
    EXPECT_NE(function, "");
    EXPECT_EQ(function.find("WriteRecord"), std::string::npos) << function;
}

// The place is an offset in the image: the same from run to run whatever the
// load address.
TEST(TrapPlace, IsTheSameInEveryRun) {
    if (const std::string reason = SkipReason("DivideByZero"); !reason.empty()) GTEST_SKIP() << reason;
    const Outcome first = RunFaultProgram("DivideByZero");
    const Outcome second = RunFaultProgram("DivideByZero");
    ASSERT_EQ(first.result.out.size(), 32u);
    EXPECT_EQ(first.result.out, second.result.out);
}

TEST(FaultPrograms, OneIsBuiltForEveryModel) {
    for (const auto& expected : Applicable())
        EXPECT_TRUE(std::filesystem::exists(FaultProgramPath(expected.kind))) << expected.kind;
}

}  // namespace
