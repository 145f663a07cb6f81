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
    EXPECT_TRUE(Has(info.out, "initial level:  exact: record 0 is the exact solution\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "boundary:       exact in every record\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "complete run:   yes, 201 records (levels 400 to 800)\n")) << info.out;
}

// A file longer than a complete run by less than a record is not a run cut
// short: info says what compare says.
TEST(CheckInfo, LongerThanARunByLessThanARecord) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    WriteBytes(file, CompleteRunBytes() + "12345");
    const std::string longer = "709133 bytes, longer than a complete run (201 records, 709128 bytes)";
    const auto info = RunDsview({"info", file.string()});
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_TRUE(Has(info.out, "partial record: none: 5 bytes beyond a complete run\n")) << info.out;
    EXPECT_TRUE(Has(info.out, "complete run:   no: " + longer + "\n")) << info.out;
    EXPECT_FALSE(Has(info.out + info.err, "truncated")) << info.out << info.err;
    EXPECT_EQ(info.err, "dsview: " + file.string() + ": not a result file: " + longer + "\n");
    const auto compare = RunDsview({"compare", file.string(), file.string()});
    EXPECT_EQ(compare.err, info.err);
}

// Files that are not a run's: info says whether record 0 is the exact
// initial level and the boundary exact, the reading commands warn when not
// and still do their work, and every figure of the error table fits its
// column.
TEST(CheckInfo, FilesThatAreNotTheProgramsAreSaidSo) {
    testsupport::TempDir dir;
    // 5000 bytes from a fixed stream, every whole value finite.
    std::string random(5000, '\0');
    std::uint64_t state = 12345;
    for (char& byte : random) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        byte = static_cast<char>(state >> 56);
    }
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            if (!std::isfinite(CellValue(random, 0, i, j))) SetCell(random, 0, i, j, 1.0);
    std::string interior = CompleteRunBytes(), boundary = CompleteRunBytes();
    SetCell(interior, 0, 4, 5, std::nextafter(CellValue(interior, 0, 4, 5), 0.0));
    SetCell(boundary, 7, 0, 3, std::nextafter(CellValue(boundary, 7, 0, 3), 0.0));
    struct Case {
        const char* name;
        std::string bytes;
        const char* initial;   // the info line's start after "initial level:  "
        const char* boundary;  // after "boundary:       "
    };
    const Case cases[] = {
        {"a complete run", CompleteRunBytes(), "exact: record 0", "exact in every record"},
        {"a run cut short", CompleteRunBytes().substr(0, 10 * 3528 + 7), "exact: record 0", "exact in every record"},
        {"an interior node of record 0 off by one ulp", interior, "not exact: record 0 (level 400) node (4,5) holds ",
         "exact in every record"},
        {"a boundary node of record 7 off by one ulp", boundary, "exact: record 0",
         "not exact: record 7 (level 414) boundary node (0,3) holds "},
        {"random bytes", random, "not exact: record 0 (level 400) node (0,0) holds ",
         "not exact: record 0 (level 400) boundary node (0,0) holds "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "file.dat";
        WriteBytes(file, c.bytes);
        const auto info = RunDsview({"info", file.string()});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        std::string initialRow = "\ninitial level:  ", boundaryRow = "\nboundary:       ";
        initialRow += c.initial;
        boundaryRow += c.boundary;
        EXPECT_TRUE(Has(info.out, initialRow)) << info.out;
        EXPECT_TRUE(Has(info.out, boundaryRow)) << info.out;
        const int warnings = (Has(c.initial, "not") ? 1 : 0) + (Has(c.boundary, "not") ? 1 : 0);

        const auto table = RunDsview({"error", file.string()});
        EXPECT_EQ(table.exitCode, 0) << table.err;
        int warned = 0;
        for (const std::string& line : Lines(table.err)) warned += Has(line, ": warning: not the exact ") ? 1 : 0;
        EXPECT_EQ(warned, warnings) << table.err;
        EXPECT_EQ(Has(table.out, "The deviation is the scheme's own truncation error"), warnings == 0);
        // Every row as wide as the header, the figures right-aligned in
        // their 10 characters.
        const auto rows = Lines(table.out);
        const std::size_t records = c.bytes.size() / 3528;
        ASSERT_GE(rows.size(), 1 + records);
        for (std::size_t n = 1; n <= records; ++n) {
            ASSERT_GT(rows[n].size(), 49u) << rows[n];
            EXPECT_EQ(rows[n].substr(23, 2), "  ") << rows[n];
            EXPECT_NE(rows[n][34], ' ') << rows[n];
            EXPECT_EQ(rows[n].substr(35, 2), "  ") << rows[n];
            EXPECT_NE(rows[n][46], ' ') << rows[n];
            EXPECT_EQ(rows[n].substr(47, 2), "  ") << rows[n];
            EXPECT_NE(rows[n][49], ' ') << rows[n];
            EXPECT_LE(rows[n].size(), rows[0].size() + 8) << rows[n];
        }
        EXPECT_LT(rows[1 + records].size(), 200u) << rows[1 + records];

        const auto exported = RunDsview({"export", file.string(), "--format", "npy", "-o", (dir / "u.npy").string()});
        EXPECT_EQ(exported.exitCode, 0) << exported.err;
        warned = 0;
        for (const std::string& line : Lines(exported.err)) warned += Has(line, ": warning: not the exact ") ? 1 : 0;
        EXPECT_EQ(warned, warnings) << exported.err;
    }
    // check demands the exact initial level too.
    WriteBytes(dir / "file.dat", interior);
    const auto check = RunDsview({"check", (dir / "file.dat").string()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(Has(check.err, ": record 0 is not the exact initial level: record 0 (level 400) node (4,5) holds "))
        << check.err;
    // Random values are drawn in scientific notation: record 0's largest.
    WriteBytes(dir / "file.dat", random);
    EXPECT_TRUE(Has(Lines(RunDsview({"error", (dir / "file.dat").string()}).out).at(1), "e+"));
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
