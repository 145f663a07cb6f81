// The deviation table on a real complete run shows the known behaviour of the
// scheme; on the exact solution it shows nothing.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "solver/grid.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

struct Row {
    int record = -1, level = -1;
    double t = 0, largest = 0, mean = 0;
    int worstI = -1, worstJ = -1;  // -1: no node named
};

std::vector<Row> ParseCsv(const std::string& text) {
    std::vector<Row> rows;
    const auto lines = Lines(text);
    EXPECT_EQ(lines.at(0), "record,level,t,largest_percent,mean_percent,worst_i,worst_j");
    for (std::size_t k = 1; k < lines.size(); ++k) {
        Row r;
        char tail = 0;
        int used = 0;
        EXPECT_EQ(std::sscanf(lines[k].c_str(), "%d,%d,%lf,%lf,%lf,%n", &r.record, &r.level, &r.t, &r.largest, &r.mean,
                              &used),
                  5)
            << lines[k];
        const std::string node = lines[k].substr(static_cast<std::size_t>(used));
        if (node != ",") {
            EXPECT_EQ(std::sscanf(node.c_str(), "%d,%d%c", &r.worstI, &r.worstJ, &tail), 2) << lines[k];
        }
        rows.push_back(r);
    }
    return rows;
}

class ErrorTable : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(file, CompleteRunBytes()); }
    testsupport::TempDir dir;
    std::filesystem::path file = dir / "ds.dat";
};

TEST_F(ErrorTable, CompleteRunShowsTheKnownDeviations) {
    const auto run = RunDsview({"error", file.string(), "--csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = ParseCsv(run.out);
    ASSERT_EQ(rows.size(), 201u);

    std::size_t worst = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(rows[n].record, static_cast<int>(n));
        EXPECT_EQ(rows[n].level, 400 + 2 * static_cast<int>(n));
        EXPECT_LE(rows[n].mean, rows[n].largest);
        if (rows[n].largest > rows[worst].largest) worst = n;
    }
    // Record 0 is the initial level, the exact solution itself: no node named.
    EXPECT_EQ(rows[0].largest, 0.0);
    EXPECT_EQ(rows[0].mean, 0.0);
    EXPECT_EQ(rows[0].worstI, -1);
    EXPECT_EQ(rows[0].t, 1.570796326795);
    // The largest deviation, about 6.8 % (the unit of the CSV too), at node
    // (3,3) of record 21.
    EXPECT_EQ(worst, 21u);
    EXPECT_EQ(rows[21].worstI, 3);
    EXPECT_EQ(rows[21].worstJ, 3);
    EXPECT_NEAR(rows[21].largest, 6.8, 0.1);
    // Under 0.14 % on the last record, at t = 3.14159265359.
    EXPECT_LT(rows[200].largest, 0.14);
    EXPECT_GT(rows[200].largest, 0.0);
    EXPECT_EQ(rows[200].t, 3.14159265359);
    // Every record's time is the program's level time, bit for bit.
    for (std::size_t n = 0; n < rows.size(); ++n)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[n].t),
                  std::bit_cast<std::uint64_t>(LevelTime(400 + 2 * static_cast<int>(n))))
            << n;
}

TEST_F(ErrorTable, TextTableAndSummary) {
    const auto run = RunDsview({"error", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_GE(lines.size(), 1u + 201u + 1u);
    EXPECT_EQ(lines[0], "record  level         t   largest %      mean %  worst node");
    EXPECT_EQ(lines[1], "     0    400  1.570796    0.000000    0.000000  -");
    EXPECT_EQ(lines[22].substr(0, 32), "    21    442  1.735730    6.788") << lines[22];
    EXPECT_EQ(lines[22].substr(lines[22].size() - 5), "(3,3)");
    // Then where the deviation comes from.
    EXPECT_NE(run.out.find("\nThe deviation is the scheme's own truncation error"), std::string::npos) << run.out;
    const std::string& summary = lines[202];
    EXPECT_EQ(summary.rfind("largest deviation 6.78", 0), 0u) << summary;
    EXPECT_NE(summary.find("% at node (3,3) of record 21 (level 442, t = 1.735730); last record 200 (level 800): "
                           "largest 0.13"),
              std::string::npos)
        << summary;
}

TEST(ErrorTableExact, ExactSolutionDeviatesNowhere) {
    testsupport::TempDir dir;
    WriteBytes(dir / "ds.dat", ExactRecordsBytes(201));
    const auto run = RunDsview({"error", (dir / "ds.dat").string(), "--csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const Row& r : ParseCsv(run.out)) {
        EXPECT_EQ(r.largest, 0.0) << r.record;
        EXPECT_EQ(r.mean, 0.0) << r.record;
        EXPECT_EQ(r.worstI, -1) << r.record;
    }
    // Nor does the table or its summary name a node.
    const auto table = RunDsview({"error", (dir / "ds.dat").string()});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(table.out.find('('), std::string::npos) << table.out;
    EXPECT_EQ(Lines(table.out).back(), "no deviation: every record is the exact solution");
}

}  // namespace
