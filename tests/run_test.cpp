// The whole program as a user starts it: ds.dat's size, records, boundary
// values and accuracy, and the failure report when the file cannot be made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "solver/grid.hpp"
#include "solver/layer.hpp"
#include "solver/model.hpp"
#include "tests/support/child_process.hpp"

namespace {

using testsupport::ChildOptions;
using testsupport::ReadFileBytes;
using testsupport::RunProgram;
using testsupport::TempDir;

// Compares bit patterns, not values with ==, so 0.0 and -0.0 count as different and a NaN matches
// itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One run of the program, shared by the tests that read its result.
class CompleteRun : public ::testing::Test {
protected:
    // Starts the program once for the whole suite in a fresh directory and keeps its ending, its
    // output and ds.dat for the tests below; the tests expect the two arguments to change none of
    // it.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        ChildOptions options;
        options.workingDirectory = dir_->path();
        const auto result = RunProgram(HOPSCOTCH_PROGRAM, {"ignored", "--arguments"}, options);
        exited_ = result.exited;
        exitCode_ = result.exitCode;
        // Both streams are joined, so one empty-string check covers standard output and standard
        // error.
        out_ = result.out + result.err;
        const std::string bytes = ReadFileBytes(dir_->path() / "ds.dat");
        size_ = bytes.size();
        // Only whole records are kept; size_ still holds the real byte count, so a file that is
        // too short or too long shows up in the size check. The bytes are read as the host's
        // doubles.
        layers_.resize(bytes.size() / sizeof(Layer));
        std::memcpy(layers_.data(), bytes.data(), layers_.size() * sizeof(Layer));
    }
    // Deleting the TempDir removes ds.dat along with the directory.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    static TempDir* dir_;
    static bool exited_;
    static int exitCode_;
    static std::string out_;
    static std::size_t size_;
    static std::vector<Layer> layers_;
};

TempDir* CompleteRun::dir_ = nullptr;
bool CompleteRun::exited_ = false;
int CompleteRun::exitCode_ = -1;
std::string CompleteRun::out_;
std::size_t CompleteRun::size_ = 0;
std::vector<Layer> CompleteRun::layers_;

TEST_F(CompleteRun, EndsSilentlyWithTwoHundredOneRecords) {
    EXPECT_TRUE(exited_);
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(out_, "");
    // 709128 is 201 records of 3528 bytes each.
    EXPECT_EQ(size_, 709128u);
    EXPECT_EQ(layers_.size(), 201u);
}

// Record 0 is the start level, so every node, the interior too, must hold the exact solution at
// StartTime bit for bit.
TEST_F(CompleteRun, InitialRecordIsTheExactSolution) {
    ASSERT_FALSE(layers_.empty());
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j)
            EXPECT_TRUE(SameBits(layers_[0].cell[i][j],
                                 FixedProblem::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), StartTime)))
                << i << "," << j;
}

TEST_F(CompleteRun, BoundaryOfEveryRecordIsTheExactSolutionAtItsLevel) {
    ASSERT_EQ(layers_.size(), 201u);
    // Mismatches are counted rather than asserted per node, so a wrong record gives one failure
    // instead of thousands.
    int mismatches = 0;
    for (int n = 0; n < RecordCount; ++n) {
        // Each record is checked against its own level's time; for example, record 200 is level
        // 800. Corner nodes lie on two edges and are checked twice.
        const double t = LevelTime(LevelOfRecord(n));
        const auto& c = layers_[n].cell;
        for (int m = 0; m < GridSize; ++m) {
            const double s = NodeCoordinate(m);
            mismatches += !SameBits(c[m][0], FixedProblem::ExactSolution(s, 0.0, t));
            mismatches += !SameBits(c[m][20], FixedProblem::ExactSolution(s, 1.0, t));
            mismatches += !SameBits(c[0][m], FixedProblem::ExactSolution(0.0, s, t));
            mismatches += !SameBits(c[20][m], FixedProblem::ExactSolution(1.0, s, t));
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The last record is level 800, at t = 3.14159265359.
    EXPECT_TRUE(SameBits(layers_[200].cell[20][20], FixedProblem::ExactSolution(1.0, 1.0, 3.14159265359)));
}

// Pins the error itself, not just a bound: the worst relative deviation over all records, about
// 0.068, must sit at record 21, node (3,3), and the last record must stay under 0.0014.
TEST_F(CompleteRun, InteriorFollowsTheExactSolution) {
    ASSERT_EQ(layers_.size(), 201u);
    double worst = 0.0;
    int worstRecord = -1, worstI = -1, worstJ = -1;
    double lastRecordWorst = 0.0;
    for (int n = 0; n < RecordCount; ++n) {
        const double t = LevelTime(LevelOfRecord(n));
        for (int i = 0; i < GridSize; ++i) {
            for (int j = 0; j < GridSize; ++j) {
                // Computed here from exp(x + y + sin t) rather than through FixedProblem. The
                // exponent is at least -1, so the divisor below is never zero.
                const double exact = std::exp(NodeCoordinate(i) + NodeCoordinate(j) + std::sin(t));
                const double deviation = std::fabs(layers_[n].cell[i][j] - exact) / exact;
                if (deviation > worst) {
                    worst = deviation;
                    worstRecord = n;
                    worstI = i;
                    worstJ = j;
                }
                if (n == 200) lastRecordWorst = std::max(lastRecordWorst, deviation);
            }
        }
    }
    EXPECT_LT(lastRecordWorst, 0.0014);
    EXPECT_NEAR(worst, 0.068, 0.001);
    EXPECT_EQ(worstRecord, 21);
    EXPECT_EQ(worstI, 3);
    EXPECT_EQ(worstJ, 3);
}

// Runs twice, each time in a fresh directory where a directory already holds the name ds.dat, so
// creating the file fails.
TEST(FailedRun, DirectoryInThePlaceOfTheFileEndsWithCodeFive) {
    std::string places[2];
    for (auto& place : places) {
        TempDir dir;
        std::filesystem::create_directory(dir / "ds.dat");
        ChildOptions options;
        options.workingDirectory = dir.path();
        const auto result = RunProgram(HOPSCOTCH_PROGRAM, {}, options);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.exitCode, 5);
        ASSERT_EQ(result.out.size(), 32u);
        EXPECT_EQ(result.out.substr(0, 21), "Runtime error   5 at ");
        place = result.out.substr(21, 8);
        // All eight characters must be upper-case hexadecimal digits.
        EXPECT_EQ(place.find_first_not_of("0123456789ABCDEF"), std::string::npos) << place;
        EXPECT_NE(place, "00000000");
        EXPECT_EQ(result.out.substr(29), std::string("\0\r\n", 3));
        // The failed run must leave the directory in place.
        EXPECT_TRUE(std::filesystem::is_directory(dir / "ds.dat"));
    }
    // The place names the check, not the load address of this run.
    EXPECT_EQ(places[0], places[1]);
}

}  // namespace
