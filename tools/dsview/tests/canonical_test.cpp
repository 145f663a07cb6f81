// The verdict against the canonical result: check's last words on a complete
// run, compare --canonical, and the two pieces beneath them, SHA-256 (with
// sha256sum as the oracle) and the canonical records dsview makes with the
// program's solver (the program's own file as the oracle).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>

#include "src/figures/canonical_result.hpp"
#include "src/figures/sha256.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

const std::string Canonical = "72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f";

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Every length around the padding's edges (55, 56, 63, 64 bytes in the last
// block), and the complete run.
TEST(Canonical, Sha256IsSha256sums) {
    testsupport::TempDir dir;
    std::vector<std::string> inputs;
    for (std::size_t length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
        inputs.push_back(bytes);
    }
    inputs.push_back(CompleteRunBytes());
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        const auto file = dir / ("input" + std::to_string(n));
        WriteBytes(file, inputs[n]);
        const auto oracle = testsupport::RunProgram("/usr/bin/sha256sum", {file.string()});
        ASSERT_EQ(oracle.exitCode, 0) << oracle.err;
        EXPECT_EQ(dsview::Sha256Hex(Bytes(inputs[n])), oracle.out.substr(0, 64)) << inputs[n].size() << " bytes";
    }
    EXPECT_EQ(dsview::Sha256Hex(Bytes(CompleteRunBytes())), Canonical);
}

// The records dsview makes are the program's file byte for byte.
TEST(Canonical, SolverInMemoryWritesTheProgramsFile) {
    const dsview::ResultContents c = dsview::CanonicalResult();
    EXPECT_EQ(c.name, "the canonical result");
    EXPECT_EQ(dsview::RecordBytes(c.records), CompleteRunBytes());
    EXPECT_TRUE(dsview::IsCanonical(c));
}

// check on the canonical file, on one value a single ulp off (in the
// interior: still a complete run), and on the file of a failed run.
TEST(Canonical, CheckVerdicts) {
    testsupport::TempDir dir;
    std::string ulpOff = CompleteRunBytes();
    SetCell(ulpOff, 5, 4, 5, std::nextafter(CellValue(ulpOff, 5, 4, 5), 0.0));
    std::string twoOff = CompleteRunBytes();
    SetCell(twoOff, 7, 3, 3, std::nextafter(CellValue(twoOff, 7, 3, 3), 10.0));
    SetCell(twoOff, 200, 10, 11, std::nextafter(std::nextafter(CellValue(twoOff, 200, 10, 11), 0.0), 0.0));
    const std::string complete =
        "complete run: 201 records, levels 400 to 800, all values finite, boundary and initial level equal to the "
        "exact solution; ";
    struct Case {
        const char* name;
        std::string bytes;
        int exitCode;
        std::string out;  // after "FILE: "; the SHA-256 stands for sha256sum's
        std::string err;  // after "dsview: FILE: "
    };
    const Case cases[] = {
        {"canonical.dat", CompleteRunBytes(), 0,
         complete + "canonical: byte for byte the canonical result (SHA-256 " + Canonical + ")\n", ""},
        {"ulp.dat", ulpOff, 0,
         complete + "not canonical: SHA-256 @, not the canonical result's: 1 of 88641 values differs, by up to 1 ulp, "
                    "the first at record 5 (level 410) node (4,5) ('dsview compare @FILE --canonical' says more)\n",
         ""},
        {"two.dat", twoOff, 0,
         complete + "not canonical: SHA-256 @, not the canonical result's: 2 of 88641 values differ, by up to 2 ulps, "
                    "the first at record 7 (level 414) node (3,3) ('dsview compare @FILE --canonical' says more)\n",
         ""},
        {"failed.dat", CompleteRunBytes().substr(0, 29 * 3528 + 88), 1, "",
         "not a complete run: truncated mid-record: 29 whole records (levels 400 to 456), then 88 bytes of a partial "
         "record (a record is 3528 bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / c.name;
        WriteBytes(file, c.bytes);
        std::string out = c.out;
        if (const auto at = out.find("@FILE"); at != std::string::npos) out.replace(at, 5, file.string());
        if (const auto at = out.find('@'); at != std::string::npos)
            out.replace(at, 1, testsupport::RunProgram("/usr/bin/sha256sum", {file.string()}).out.substr(0, 64));
        const auto check = RunDsview({"check", file.string()});
        EXPECT_EQ(check.exitCode, c.exitCode);
        EXPECT_EQ(check.out, c.out.empty() ? "" : file.string() + ": " + out);
        EXPECT_EQ(check.err, c.err.empty() ? "" : "dsview: " + file.string() + ": " + c.err);
    }
}

// compare --canonical reports as compare does against a copy of the
// canonical file, with "the canonical result" in the copy's place, plain,
// within a tolerance and as CSV; a failed run's file is compared as far as
// it goes.
TEST(Canonical, CompareWithoutACopyIsCompareWithACopy) {
    testsupport::TempDir dir;
    const auto copy = dir / "copy.dat";
    WriteBytes(copy, CompleteRunBytes());
    std::string ulpOff = CompleteRunBytes();
    SetCell(ulpOff, 5, 4, 5, std::nextafter(CellValue(ulpOff, 5, 4, 5), 0.0));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"same.dat", CompleteRunBytes()},
        {"ulp.dat", ulpOff},
        {"failed.dat", CompleteRunBytes().substr(0, 29 * 3528 + 88)},
    };
    const std::vector<std::vector<std::string>> options = {{}, {"--ulps", "1"}, {"--csv"}, {"--relative", "1e-17"}};
    auto named = [&](std::string text) {
        for (auto at = text.find(copy.string()); at != std::string::npos; at = text.find(copy.string()))
            text.replace(at, copy.string().size(), "the canonical result");
        return text;
    };
    for (const auto& [name, bytes] : files) {
        const auto file = dir / name;
        WriteBytes(file, bytes);
        for (const auto& extra : options) {
            std::vector<std::string> withCopy = {"compare", file.string(), copy.string()};
            std::vector<std::string> withoutCopy = {"compare", file.string(), "--canonical"};
            withCopy.insert(withCopy.end(), extra.begin(), extra.end());
            withoutCopy.insert(withoutCopy.end(), extra.begin(), extra.end());
            const auto expected = RunDsview(withCopy);
            const auto actual = RunDsview(withoutCopy);
            SCOPED_TRACE(name + " " + (extra.empty() ? "" : extra[0]));
            EXPECT_EQ(actual.exitCode, expected.exitCode);
            EXPECT_EQ(actual.out, named(expected.out));
            EXPECT_EQ(actual.err, named(expected.err));
        }
    }
    EXPECT_EQ(RunDsview({"compare", (dir / "ulp.dat").string(), "--canonical"}).exitCode, 1);
    EXPECT_EQ(RunDsview({"compare", (dir / "same.dat").string(), "--canonical"}).exitCode, 0);

    const auto two = RunDsview({"compare", copy.string(), copy.string(), "--canonical"});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_EQ(two.err, "dsview: compare: --canonical compares one file A, got 2 (see 'dsview compare --help')\n");
}

// The commands docs/dsview.md shows under "## check", run in a directory
// holding the files it names, print what it shows (standard error with
// standard output, as a terminal shows them).
TEST(Canonical, TheDocsShowWhatCheckAndCompareSay) {
    std::ifstream docs(DSVIEW_DOCS);
    std::stringstream text;
    text << docs.rdbuf();
    const std::vector<std::string> lines = Lines(text.str());
    std::vector<std::pair<std::string, std::string>> shown;  // command, output
    bool inSection = false;
    for (const std::string& line : lines) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## check";
        if (!inSection) continue;
        if (line.rfind("    $ ", 0) == 0)
            shown.emplace_back(line.substr(6), "");
        else if (line.rfind("    ", 0) == 0 && !shown.empty())
            shown.back().second += line.substr(4) + "\n";
        else if (!shown.empty() && !shown.back().second.empty())
            shown.emplace_back("", "");  // prose ends a block
    }
    std::erase_if(shown, [](const auto& s) { return s.first.empty(); });
    ASSERT_GE(shown.size(), 4u);

    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "short");
    WriteBytes(dir / "ds.dat", CompleteRunBytes());
    WriteBytes(dir / "short" / "ds.dat", CompleteRunBytes().substr(0, 102400));
    std::string ulp = CompleteRunBytes();
    SetCell(ulp, 5, 4, 5, std::nextafter(CellValue(ulp, 5, 4, 5), 0.0));
    WriteBytes(dir / "ulp.dat", ulp);
    for (const auto& [command, output] : shown) {
        SCOPED_TRACE(command);
        testsupport::ChildOptions options;
        options.workingDirectory = dir.path();
        options.beforeExec = [] { ::setenv("DSVIEW", DSVIEW_PROGRAM, 1); };
        const auto run = testsupport::RunProgram(
            "/bin/bash", {"-c", "PATH=/usr/bin:/bin:$PATH; dsview() { \"$DSVIEW\" \"$@\"; }; exec 2>&1; " + command},
            options);
        EXPECT_EQ(run.out, output);
    }
}

}  // namespace
