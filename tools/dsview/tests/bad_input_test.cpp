// Every command meets every kind of bad input file with one line on standard
// error that names the file and the fault, a non-zero exit, and no hang.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using dsview_test::ExactRecordsBytes;
using dsview_test::Lines;
using dsview_test::RunDsview;
using dsview_test::SetCell;
using dsview_test::WriteBytes;

// One kind of bad input: name labels the trace, make builds it at the given path, and reason is a
// piece the one-line message must contain.
struct BadFile {
    const char* name;
    // Makes the bad file at `path`.
    std::function<void(const std::filesystem::path& path)> make;
    const char* reason;  // what the message must say
    // Set only for a fault that a non-root user alone can produce.
    bool needsNonRoot = false;
};

// A complete run of 201 exact records with one node overwritten, so that value is what the message
// must name.
std::string WithValue(int record, int i, int j, double value) {
    std::string bytes = ExactRecordsBytes(201);
    SetCell(bytes, record, i, j, value);
    return bytes;
}

// A record is 3528 bytes, so 201 records make 709128 bytes and 202 make 712656, and a longer size,
// even by three bytes, is reported in full. Record r is at level 400 + 2r, as record 2 at level
// 404 shows. The FIFO is never opened, because ReadResultFile checks with stat before it opens, so
// no command blocks on it.
const BadFile BadFiles[] = {
    {"missing", [](const auto&) {}, "no such file"},
    {"directory", [](const auto& p) { std::filesystem::create_directory(p); }, "is a directory"},
    {"fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
    {"empty", [](const auto& p) { WriteBytes(p, ""); }, "empty file"},
    {"shorter than a record", [](const auto& p) { WriteBytes(p, std::string(100, '\x40')); },
     "truncated: 100 bytes, not even one whole record"},
    {"longer than a complete run", [](const auto& p) { WriteBytes(p, ExactRecordsBytes(202)); },
     "712656 bytes, longer than a complete run (201 records, 709128 bytes)"},
    {"not a multiple of the record size, too long",
     [](const auto& p) { WriteBytes(p, ExactRecordsBytes(202) + "xyz"); },
     "712659 bytes, longer than a complete run (201 records, 709128 bytes)"},
    {"longer than a complete run by less than a record",
     [](const auto& p) { WriteBytes(p, ExactRecordsBytes(201) + "xyz"); },
     "709131 bytes, longer than a complete run (201 records, 709128 bytes)"},
    {"NaN inside", [](const auto& p) { WriteBytes(p, WithValue(2, 4, 5, std::nan(""))); },
     "record 2 (level 404) node (4,5) holds nan"},
    {"infinity inside",
     [](const auto& p) { WriteBytes(p, WithValue(4, 20, 0, std::numeric_limits<double>::infinity())); },
     "record 4 (level 408) node (20,0) holds inf"},
    {"minus infinity inside",
     [](const auto& p) { WriteBytes(p, WithValue(0, 0, 0, -std::numeric_limits<double>::infinity())); },
     "record 0 (level 400) node (0,0) holds -inf"},
    {"unreadable",
     [](const auto& p) {
         // Mode 0 still lets stat succeed, so the failure comes at open and the message names that
         // step.
         WriteBytes(p, ExactRecordsBytes(2));
         ::chmod(p.c_str(), 0);
     },
     "cannot open: Permission denied", true},
};

// Every command that reads a result file, with its outputs inside dir so the check after the loop
// can find anything left behind.
std::vector<std::vector<std::string>> CommandsOn(const std::string& file, const std::filesystem::path& dir) {
    return {
        {"info", file},
        {"check", file},
        {"error", file},
        {"error", file, "--csv"},
        {"export", file, "--format", "npy", "-o", (dir / "out.npy").string()},
        {"export", file, "--format", "csv", "-o", (dir / "out.csv").string()},
        {"export", file, "--format", "vtk", "-o", (dir / "out.pvd").string()},
        {"plot", file, "-o", (dir / "out.png").string()},
        {"history", file, "-o", (dir / "out.svg").string()},
        {"animate", file, "-o", (dir / "out.gif").string()},
        {"animate", file, "-o", (dir / "out.gif").string(), "--show", "error"},
    };
}

TEST(BadInput, EveryCommandRejectsEveryBadFileWithOneLineNamingIt) {
    for (const BadFile& bad : BadFiles) {
        // For root, open succeeds despite mode 0, so the unreadable entry would not fail.
        if (bad.needsNonRoot && ::geteuid() == 0) continue;  // root reads anything
        testsupport::TempDir dir;
        const auto file = dir / "ds.dat";
        // A fresh directory for each bad file keeps one entry's file and outputs apart from the
        // next.
        bad.make(file);
        for (const auto& arguments : CommandsOn(file.string(), dir.path())) {
            SCOPED_TRACE(std::string(bad.name) + ": dsview " + arguments[0] + " " +
                         (arguments.size() > 2 ? arguments[2] : ""));
            const auto run = RunDsview(arguments);
            ASSERT_TRUE(run.exited);
            EXPECT_EQ(run.exitCode, 1);
            const auto lines = Lines(run.err);
            // Exactly one line on standard error, and it must start with the path as given.
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_EQ(lines[0].rfind("dsview: " + file.string() + ": ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(bad.reason), std::string::npos) << lines[0];
            // info is exempt from the empty-output rule; every other command must print nothing on
            // standard output.
            if (arguments[0] != "info") {
                EXPECT_EQ(run.out, "");
            }
        }
        // Nothing half made is left behind.
        for (const char* output : {"out.npy", "out.csv", "out.pvd", "out_000.vti", "out.png", "out.svg", "out.gif"})
            EXPECT_FALSE(std::filesystem::exists(dir / output)) << bad.name << ": " << output;
        ::chmod(file.c_str(), 0600);
    }
}

}  // namespace
