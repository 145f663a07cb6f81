// The file of a failed run: the program stopped by a file-size limit leaves
// 29 whole records and 88 bytes of the 30th. Every command that reads
// records works on the whole ones and counts the partial record on standard
// error; check still fails the file, as it is not a complete run.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

class FailedRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new testsupport::TempDir;
        testsupport::ChildOptions options;
        options.workingDirectory = run_->path();
        // 100 blocks of 1024 bytes, as `ulimit -f 100` sets it.
        options.beforeExec = [] {
            const rlimit limit{102400, 102400};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
        const auto result = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, options);
        ASSERT_TRUE(result.exited);
        ASSERT_EQ(result.exitCode, 101) << result.out;
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static inline testsupport::TempDir* run_ = nullptr;
    const std::string file = (run_->path() / "ds.dat").string();
    testsupport::TempDir dir;
};

TEST_F(FailedRun, EveryReadingCommandUsesTheWholeRecords) {
    const std::string bytes = testsupport::ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), 29u * 3528 + 88);
    EXPECT_TRUE(bytes == CompleteRunBytes().substr(0, bytes.size()));
    const std::string note = "dsview: " + file +
                             ": 88 bytes of a partial record (record 29) follow the 29 whole records (levels 400 to "
                             "456); left out\n";

    struct Case {
        std::vector<std::string> arguments;
        std::size_t outLines;  // lines on standard output (0: not counted)
        bool writes;           // then the line saying what it wrote follows the note on standard error
    };
    const std::string out = (dir / "out").string();
    const Case cases[] = {
        {{"info", file}, 10, false},
        {{"error", file}, 0, false},
        {{"error", file, "--csv"}, 1 + 29, false},
        {{"export", file, "--format", "csv", "-o", out + ".csv"}, 0, true},
        {{"export", file, "--format", "npy", "-o", out + ".npy"}, 0, true},
        {{"export", file, "--format", "vtk", "-o", out + ".pvd"}, 0, true},
        {{"plot", file, "-o", out + ".png", "--show", "error"}, 0, true},
        {{"history", file, "-o", out + ".svg"}, 0, true},
        {{"animate", file, "-o", out + ".gif"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const auto run = RunDsview(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err.substr(0, note.size()), note);
        EXPECT_EQ(Lines(run.err).size(), c.writes ? 2u : 1u) << run.err;
        if (c.writes) {
            EXPECT_EQ(run.out, "");
        } else if (c.outLines != 0) {
            EXPECT_EQ(Lines(run.out).size(), c.outLines) << run.out;
        }
    }
    EXPECT_EQ(Lines(testsupport::ReadFileBytes(out + ".csv")).size(), 1u + 29u * 441u);
    EXPECT_TRUE(std::filesystem::exists(out + "_028.vti"));
    EXPECT_FALSE(std::filesystem::exists(out + "_029.vti"));
    // The last record drawn is the last whole one.
    EXPECT_NE(RunDsview({"plot", file, "-o", out + ".png"}).err.find("record 28 "), std::string::npos);
}

TEST_F(FailedRun, InfoSaysHowManyWholeRecordsAndCheckFails) {
    const auto info = RunDsview({"info", file});
    EXPECT_EQ(info.exitCode, 0);
    const auto lines = Lines(info.out);
    ASSERT_EQ(lines.size(), 10u) << info.out;
    EXPECT_EQ(lines[2], "whole records:  29 of 3528 bytes (21 x 21 doubles)");
    EXPECT_EQ(lines[4].rfind("last record:    28, level 456, t = ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "partial record: 88 trailing bytes (record 29 cut off 3440 bytes short)");
    EXPECT_EQ(lines[7], "initial level:  exact: record 0 is the exact solution");
    EXPECT_EQ(lines[8], "boundary:       exact in every record");
    EXPECT_EQ(lines[9], "complete run:   no: 29 whole records, a complete run has 201 (levels 400 to 800)");

    const auto check = RunDsview({"check", file});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "dsview: " + file +
                             ": not a complete run: truncated mid-record: 29 whole records (levels 400 to 456), "
                             "then 88 bytes of a partial record (a record is 3528 bytes)\n");
}

}  // namespace
