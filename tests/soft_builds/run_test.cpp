// The program of a software-extended-type build (the x86-64 program built
// with HOPSCOTCH_SOFT_EXTENDED=ON, or the arm64 program under qemu) or of
// the i686 cross build: the canonical ds.dat, and the failure paths that go
// through the system.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

constexpr std::size_t RecordSize = 3528;
constexpr std::size_t CompleteFileSize = 201 * RecordSize;

ChildResult RunTarget(const fs::path& dir, ChildOptions options = {}) {
    options.workingDirectory = dir;
    const std::string launcher = PROGRAM_LAUNCHER;
    if (launcher.empty()) return testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, options);
    return testsupport::RunProgram(launcher, {HOPSCOTCH_PROGRAM}, options);
}

std::string Sha256Of(const fs::path& file) {
    const ChildResult sum = testsupport::RunProgram("/usr/bin/env", {"sha256sum", file.string()});
    return sum.out.substr(0, 64);
}

// The report: "Runtime error", the code in three columns, "at", eight
// upper-case hexadecimal digits, NUL, CR, LF.
void ExpectReport(const std::string& out, int code) {
    char head[32];
    std::snprintf(head, sizeof head, "Runtime error %3d at ", code);
    ASSERT_EQ(out.size(), 32u) << out;
    EXPECT_EQ(out.substr(0, 21), head);
    EXPECT_EQ(out.substr(21, 8).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(out.substr(21, 8), "00000000");
    EXPECT_EQ(out.substr(29), std::string("\0\r\n", 3));
}

TEST(SoftBuildRun, IsSilentAndWritesTheCanonicalFile) {
    TempDir dir;
    const ChildResult result = RunTarget(dir.path());
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(fs::file_size(dir / "ds.dat"), CompleteFileSize);
    EXPECT_EQ(Sha256Of(dir / "ds.dat"), "72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f");
}

#ifdef FIRST_PATH_CHECK
// The build's own check of its exp, sin and cos (tests/elementary/soft_ladder/soft_ladder_check.cpp);
// a build of the software extended type has it.
TEST(SoftBuildElementary, FirstPathsGiveTheIntegerEvaluationsResults) {
    const std::string launcher = PROGRAM_LAUNCHER;
    const ChildResult result = launcher.empty() ? testsupport::RunProgram(FIRST_PATH_CHECK, {})
                                                : testsupport::RunProgram(launcher, {FIRST_PATH_CHECK});
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("mismatches 0;"), std::string::npos) << result.out;
    RecordProperty("report", result.out);
}
#endif

TEST(SoftBuildRun, DirectoryNamedDsDatEndsWithAccessDenied) {
    TempDir dir;
    fs::create_directory(dir / "ds.dat");
    const ChildResult result = RunTarget(dir.path());
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 5);
    ExpectReport(result.out, 5);
    EXPECT_TRUE(fs::is_directory(dir / "ds.dat"));
    EXPECT_TRUE(fs::is_empty(dir / "ds.dat"));
}

// The file-size limit cuts the second record short: the write takes what
// fits and the run ends with 101, every byte up to the limit in place.
TEST(SoftBuildRun, FileSizeLimitEndsWithAShortWrite) {
    TempDir reference;
    ASSERT_EQ(RunTarget(reference.path()).exitCode, 0);
    const std::string complete = ReadFileBytes(reference / "ds.dat");

    TempDir dir;
    ChildOptions options;
    options.beforeExec = [] {
        const rlimit limit{5000, 5000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(120);
    };
    const ChildResult result = RunTarget(dir.path(), options);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.exitCode, 101);
    ExpectReport(result.out, 101);
    const std::string file = ReadFileBytes(dir / "ds.dat");
    ASSERT_EQ(file.size(), 5000u);
    EXPECT_TRUE(file == complete.substr(0, 5000));
}

// A build's own dsview, run by the emulator where it is a cross build: it
// accepts the file its program wrote and finds it identical to the canonical
// file of this machine's program, byte for byte, whatever the target's byte
// order.
TEST(SoftBuildDsview, ChecksAndComparesTheFileItsProgramWrote) {
    const std::string dsview = TARGET_DSVIEW;
    if (dsview.empty()) GTEST_SKIP() << "this build has no dsview of its own";
    TempDir dir;
    ASSERT_EQ(RunTarget(dir.path()).exitCode, 0);
    TempDir native;
    ChildOptions options;
    options.workingDirectory = native.path();
    ASSERT_EQ(testsupport::RunProgram(NATIVE_PROGRAM, {}, options).exitCode, 0);

    const auto runDsview = [&](std::vector<std::string> arguments) {
        const std::string launcher = PROGRAM_LAUNCHER;
        if (launcher.empty()) return testsupport::RunProgram(dsview, arguments);
        arguments.insert(arguments.begin(), dsview);
        return testsupport::RunProgram(launcher, arguments);
    };
    // Its own solver, in the build's arithmetic, makes the canonical records
    // that check and compare --canonical measure against.
    const ChildResult check = runDsview({"check", (native / "ds.dat").string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("; canonical: byte for byte the canonical result"), std::string::npos) << check.out;
    const ChildResult compare = runDsview({"compare", (dir / "ds.dat").string(), (native / "ds.dat").string()});
    EXPECT_EQ(compare.exitCode, 0) << compare.out << compare.err;
    EXPECT_NE(compare.out.find("identical"), std::string::npos) << compare.out;

    // A file with one value changed is told apart, at that value.
    std::string bytes = ReadFileBytes(native / "ds.dat");
    bytes[3528 * 7 + 8 * 30] ^= 1;  // record 7, node (1,9): its lowest bit
    {
        std::FILE* f = std::fopen((dir / "changed.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    const ChildResult differ = runDsview({"compare", (dir / "ds.dat").string(), (dir / "changed.dat").string()});
    EXPECT_EQ(differ.exitCode, 1) << differ.out << differ.err;
    EXPECT_NE(differ.out.find("record 7 (level 414) node (1,9)"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find("1 ulp"), std::string::npos) << differ.out;
    const ChildResult canonical = runDsview({"compare", (dir / "changed.dat").string(), "--canonical"});
    EXPECT_EQ(canonical.exitCode, 1) << canonical.out << canonical.err;
    EXPECT_EQ(canonical.out.substr(0, canonical.out.find('\n')),
              (dir / "changed.dat").string() + " and the canonical result differ")
        << canonical.out;
    EXPECT_NE(canonical.out.find("record 7 (level 414) node (1,9)"), std::string::npos) << canonical.out;

    // These builds have no libnetcdf: the export says so and writes nothing.
    const ChildResult netcdf =
        runDsview({"export", (native / "ds.dat").string(), "--format", "netcdf", "-o", (dir / "ds.nc").string()});
    EXPECT_EQ(netcdf.exitCode, 2) << netcdf.err;
    EXPECT_EQ(netcdf.err.rfind("dsview: export: --format netcdf is not in this dsview: ", 0), 0u) << netcdf.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ds.nc"));
}

}  // namespace
