// The netCDF export under the output rules of every dsview output: a commit
// that fails keeps the previous file, a signal leaves the previous file or
// the new one, nothing else. libnetcdf makes the file in memory, so the
// faults of the fault shim reach dsview's own commit only. A dsview built
// without libnetcdf says so and writes nothing.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
namespace fs = std::filesystem;

// Every export runs in a directory of its own, from ../ds.dat to ds.nc, so
// that the command, kept in the file's history attribute, is the same.
#if DSVIEW_HAS_NETCDF

struct NetcdfFixture {
    testsupport::TempDir dir;
    std::string fresh;  // what the export writes
    int places = 0;

    NetcdfFixture() {
        WriteBytes(dir / "ds.dat", CompleteRunBytes());
        const fs::path place = Place();
        fs::remove(place / "ds.nc");
        const auto run = RunDsviewWith(Export(), Setup(place));
        if (run.exitCode != 0) throw std::runtime_error(run.err);
        fresh = testsupport::ReadFileBytes(place / "ds.nc");
    }

    static std::vector<std::string> Export() { return {"export", "../ds.dat", "--format", "netcdf", "-o", "ds.nc"}; }

    static ChildSetup Setup(const fs::path& place) {
        ChildSetup setup;
        setup.workingDirectory = place;
        return setup;
    }

    // A fresh directory holding a previous ds.nc.
    fs::path Place() {
        const fs::path place = dir / ("place" + std::to_string(places++));
        fs::create_directory(place);
        WriteBytes(place / "ds.nc", "previous\n");
        return place;
    }
};

TEST(NetcdfExport, FailedCommitKeepsThePreviousFile) {
    NetcdfFixture f;
    ASSERT_EQ(f.fresh.substr(1, 3), "HDF");
    const struct {
        const char* fault;
        const char* what;
    } cases[] = {
        {"fchmod:1:EPERM", "the new file's mode"},
        {"fsync:1:EIO", "the flush of the new file"},
        {"rename:1:EIO", "the rename into place"},
        {"fsync:2:EIO", "the flush of the directory, after the rename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = f.Place();
        ChildSetup setup = NetcdfFixture::Setup(place);
        setup.faults = c.fault;
        const auto run = RunDsviewWith(NetcdfFixture::Export(), setup);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("dsview: ds.nc: ", 0), 0u) << run.err;
        const auto left = DirectoryContents(place);
        EXPECT_EQ(left.size(), 1u) << left.rbegin()->first;
        EXPECT_EQ(testsupport::ReadFileBytes(place / "ds.nc"), "previous\n");
    }
    // Without a fault the file is replaced, with the same bytes as the
    // first export.
    const fs::path place = f.Place();
    EXPECT_EQ(RunDsviewWith(NetcdfFixture::Export(), NetcdfFixture::Setup(place)).exitCode, 0);
    EXPECT_TRUE(testsupport::ReadFileBytes(place / "ds.nc") == f.fresh);
}

TEST(NetcdfExport, SignalLeavesThePreviousFileOrTheNewOne) {
    NetcdfFixture f;
    const char* const points[] = {"fchmod:1", "fsync:1", "rename:1", "fsync:2", "fflush:1"};
    const std::pair<const char*, int> signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& [signalName, signal] : signals)
        for (const char* point : points) {
            SCOPED_TRACE(std::string(signalName) + " at " + point);
            const fs::path place = f.Place();
            ChildSetup setup = NetcdfFixture::Setup(place);
            setup.faults = std::string(point) + ":" + signalName;
            setup.skipSync = true;
            const auto run = RunDsviewWith(NetcdfFixture::Export(), setup);
            EXPECT_FALSE(run.exited) << run.err;
            EXPECT_EQ(run.signal, signal);
            EXPECT_EQ(DirectoryContents(place).size(), 1u);
            const std::string left = testsupport::ReadFileBytes(place / "ds.nc");
            EXPECT_TRUE(left == "previous\n" || left == f.fresh) << left.size() << " bytes";
        }
}

// libnetcdf makes the file in memory: the only file the export opens for
// writing is dsview's own temporary, renamed over ds.nc.
TEST(NetcdfExport, NoFileOfTheLibrarysOwn) {
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0) GTEST_SKIP() << "no strace (Debian package strace)";
    NetcdfFixture f;
    const fs::path place = f.Place();
    const fs::path log = f.dir / "trace";
    // LeakSanitizer does not work under ptrace.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = "ASAN_OPTIONS=" +
                                    std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                                    "detect_leaks=0";
    std::vector<std::string> arguments = {"-f", "-qq", "-o", log.string(),
                                          "-e", "trace=open,openat,creat,rename,renameat,renameat2",
                                          "-E", asanOptions, DSVIEW_PROGRAM};
    for (const std::string& a : NetcdfFixture::Export()) arguments.push_back(a);
    testsupport::ChildOptions options;
    options.workingDirectory = place;
    const auto run = testsupport::RunProgram(strace, arguments, options);
    if (run.exitCode != 0 && run.err.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Made or renamed: the temporary, then the rename. Opened for writing
    // besides: ds.nc itself, as > opens it, so that the kernel decides
    // whether it may be written (HDF5 tries a name of its own,
    // file_image_N, which is not there).
    std::vector<std::string> made;
    for (const std::string& line : Lines(testsupport::ReadFileBytes(log))) {
        const bool succeeded = line.find(" = -1 ") == std::string::npos;
        if (line.find("(AT_FDCWD, \"ds.nc\", O_WRONLY|O_CREAT") != std::string::npos) continue;
        if (line.find("O_CREAT") != std::string::npos || line.find("creat(") != std::string::npos ||
            line.find("rename") != std::string::npos) {
            made.push_back(line);
        } else if ((line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos) &&
                   succeeded) {
            EXPECT_NE(line.find("(AT_FDCWD, \"ds.nc\", O_WRONLY"), std::string::npos) << line;
        }
    }
    ASSERT_EQ(made.size(), 2u) << testsupport::ReadFileBytes(log);
    EXPECT_NE(made[0].find("\"./.ds.nc.dsview-"), std::string::npos) << made[0];
    EXPECT_NE(made[1].find("AT_FDCWD, \"ds.nc\""), std::string::npos) << made[1];
    EXPECT_EQ(made[1].find(" = -1 "), std::string::npos) << made[1];
    EXPECT_TRUE(testsupport::ReadFileBytes(place / "ds.nc") == f.fresh);
}

// The refusals of every output: the input itself, and a file the user could
// not write with >.
TEST(NetcdfExport, RefusedAsEveryOutput) {
    NetcdfFixture f;
    const fs::path place = f.Place();
    const auto over =
        RunDsviewWith({"export", "ds.nc", "--format", "netcdf", "-o", "./ds.nc"}, NetcdfFixture::Setup(place));
    EXPECT_EQ(over.exitCode, 2) << over.err;
    EXPECT_EQ(testsupport::ReadFileBytes(place / "ds.nc"), "previous\n");
}

TEST(NetcdfExport, HelpNamesTheFormat) {
    const auto help = RunDsview({"export", "--help"});
    EXPECT_NE(help.out.find("--format netcdf  OUT is a netCDF-4 file"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("not in this dsview"), std::string::npos) << help.out;
}

#else

struct NetcdfFixture {
    static std::vector<std::string> Export() { return {"export", "../ds.dat", "--format", "netcdf", "-o", "ds.nc"}; }
    static ChildSetup Setup(const fs::path& place) {
        ChildSetup setup;
        setup.workingDirectory = place;
        return setup;
    }
};

TEST(NetcdfExport, ABuildWithoutLibnetcdfSaysSo) {
    testsupport::TempDir dir;
    WriteBytes(dir / "ds.dat", CompleteRunBytes());
    const fs::path place = dir / "place";
    fs::create_directory(place);
    WriteBytes(place / "ds.nc", "previous\n");
    const auto run = RunDsviewWith(NetcdfFixture::Export(), NetcdfFixture::Setup(place));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("dsview: export: --format netcdf is not in this dsview: ", 0), 0u) << run.err;
    EXPECT_EQ(testsupport::ReadFileBytes(place / "ds.nc"), "previous\n");
    const auto help = RunDsview({"export", "--help"});
    EXPECT_NE(help.out.find("--format netcdf is not in this dsview"), std::string::npos) << help.out;
}

#endif

}  // namespace
