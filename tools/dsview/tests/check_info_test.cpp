// info and check on a complete run, on the files a failed run leaves, and on
// a boundary that is off by one unit in the last place.

#include <gtest/gtest.h>

#include <cmath>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CheckInfo, CompleteRunPasses) {
    testsupport::TempDir dir;
    WriteBytes(dir / "ds.dat", CompleteRunBytes());
    const auto check = RunDsview({"check", (dir / "ds.dat").string()});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.err, "");
    const auto info = RunDsview({"info", (dir / "ds.dat").string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(Has(info.out, "size:           709128 bytes\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "whole records:  201 of 3528 bytes")) << info.out;
    EXPECT_TRUE(Has(info.out, "first record:   0, level 400, t = 1.570796326795\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "last record:    200, level 800, t = 3.14159265359\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "partial record: none\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "complete run:   yes, 201 records (levels 400 to 800)\n")) << info.out;
}

TEST(CheckInfo, RunCutOffInsideARecord) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    WriteBytes(file, CompleteRunBytes().substr(0, 57 * 3528 + 1234));

    // info describes the file of a failed run and exits 0; the partial
    // record is counted on standard error as every reading command counts it.
    const auto info = RunDsview({"info", file.string()});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(Has(info.out, "size:           202330 bytes\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "whole records:  57 of 3528 bytes")) << info.out;
    EXPECT_TRUE(Has(info.out, "last record:    56, level 512, t = ")) << info.out;
    EXPECT_TRUE(Has(info.out, "partial record: 1234 trailing bytes")) << info.out;
    EXPECT_TRUE(Has(info.out, "complete run:   no: 57 whole records, a complete run has 201 (levels 400 to 800)\n"))
        << info.out;
    EXPECT_EQ(info.err, "dsview: " + file.string() +
                            ": 1234 bytes of a partial record (record 57) follow the 57 whole records (levels 400 "
                            "to 512); left out\n");

    const auto check = RunDsview({"check", file.string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.err, "dsview: " + file.string() +
                             ": not a complete run: truncated mid-record: 57 whole records (levels 400 to 512), then "
                             "1234 bytes of a partial record (a record is 3528 bytes)\n");
}

// A run that stopped between two records leaves only whole records: check
// refuses it, the measuring commands still work on what is there.
TEST(CheckInfo, RunStoppedBetweenRecords) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    WriteBytes(file, CompleteRunBytes().substr(0, 57 * 3528));

    const auto check = RunDsview({"check", file.string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err, "dsview: " + file.string() +
                             ": not a complete run: only 57 whole records (levels 400 to 512) of 201\n");
    const auto info = RunDsview({"info", file.string()});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_TRUE(Has(info.out, "partial record: none\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "complete run:   no: 57 whole records, a complete run has 201")) << info.out;
    EXPECT_EQ(info.err, "");

    const auto error = RunDsview({"error", file.string(), "--csv"});
    EXPECT_EQ(error.exitCode, 0) << error.err;
    EXPECT_EQ(Lines(error.out).size(), 1u + 57u);
}

TEST(CheckInfo, BoundaryMustBeTheExactSolutionBitForBit) {
    struct Case {
        int record, i, j;
        bool boundary;
    };
    const Case cases[] = {
        {200, 20, 20, true}, {0, 0, 0, true}, {3, 0, 7, true}, {150, 13, 20, true}, {77, 20, 1, true},
        {100, 10, 10, false},  // the interior is the solver's business
    };
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    for (const Case& c : cases) {
        std::string bytes = CompleteRunBytes();
        const double exact = CellValue(bytes, c.record, c.i, c.j);
        SetCell(bytes, c.record, c.i, c.j, std::nextafter(exact, 0.0));
        WriteBytes(file, bytes);
        const auto check = RunDsview({"check", file.string()});
        SCOPED_TRACE(check.err);
        if (!c.boundary) {
            EXPECT_EQ(check.exitCode, 0);
            continue;
        }
        EXPECT_EQ(check.exitCode, 1);
        const std::string node =
            "(" + std::to_string(c.i) + "," + std::to_string(c.j) + ")";
        EXPECT_TRUE(Has(check.err, "record " + std::to_string(c.record) + " (level " +
                                       std::to_string(400 + 2 * c.record) + ") boundary node " + node));
        EXPECT_TRUE(Has(check.err, "not the exact solution"));
        EXPECT_EQ(Lines(check.err).size(), 1u);
    }
}

// A file holding the exact solution everywhere passes; the same records in
// the wrong order (record times mixed up) do not.
TEST(CheckInfo, RecordTimesFollowTheLevels) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    std::string bytes = ExactRecordsBytes(201);
    WriteBytes(file, bytes);
    EXPECT_EQ(RunDsview({"check", file.string()}).exitCode, 0);

    std::swap_ranges(bytes.begin() + 1 * 3528, bytes.begin() + 2 * 3528, bytes.begin() + 2 * 3528);
    WriteBytes(file, bytes);
    const auto check = RunDsview({"check", file.string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(Has(check.err, "record 1 (level 402) boundary node (0,0)")) << check.err;
}

}  // namespace
