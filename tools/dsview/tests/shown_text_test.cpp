// What dsview prints is true and safe to print: no figure cut short, a
// file's name shown as ls shows it where its bytes would drive a terminal or
// break a page, standard output holding the data alone, and never the input
// file itself.

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/figures/number_format.hpp"
#include "src/formats/xml_escape.hpp"
#include "src/reading/shown_name.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

testsupport::ChildResult Shell(const std::string& script, const std::vector<std::string>& arguments,
                               const fs::path& directory) {
    testsupport::ChildOptions options;
    options.workingDirectory = directory;
    std::vector<std::string> all = {"-c", script, "sh"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram("/bin/sh", all, options);
}

// Bytes a terminal would act on: every control character but the newline.
bool HoldsControlBytes(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7f) return true;
    }
    return false;
}

// ----- figures ------------------------------------------------------------------

// A fixed-point figure is as long as it needs to be: 1e306 has 307 digits
// before the point, and reads back as the same double. Where a figure has a
// place of its own width, it goes to scientific notation instead.
TEST(FigureText, NoNumberIsCut) {
    for (const double value : {1e306, -1e306, 1.7976931348623157e308, 123.5}) {
        const std::string fixed = dsview::FormatFixed(value, 4);
        EXPECT_EQ(fixed.substr(fixed.size() - 5, 1), ".") << fixed;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(fixed.c_str(), nullptr)), std::bit_cast<std::uint64_t>(value))
            << fixed;
    }
    EXPECT_EQ(dsview::FormatFixed(1e306, 4).size(), 307u + 5u);
    EXPECT_EQ(dsview::FormatInColumn(1e306, 12, 4), "1.0000e+306");
    EXPECT_EQ(dsview::FormatInColumn(1e306, 8, 60), "1.0e+306");

    // The report's mean over the run of a file with 1e306 in one record.
    testsupport::TempDir dir;
    std::string bytes = CompleteRunBytes();
    SetCell(bytes, 5, 3, 3, 1e306);
    WriteBytes(dir / "big.dat", bytes);
    const auto run = RunDsview({"report", (dir / "big.dat").string(), "-o", (dir / "big.html").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string page = testsupport::ReadFileBytes(dir / "big.html");
    const std::string lead = "Mean over the run:</strong> ";
    const auto at = page.find(lead);
    ASSERT_NE(at, std::string::npos);
    const std::string figure = page.substr(at + lead.size(), page.find(" %", at) - at - lead.size());
    EXPECT_LE(figure.size(), 12u) << figure;
    EXPECT_TRUE(Has(figure, "e+30")) << figure;
    EXPECT_GT(std::strtod(figure.c_str(), nullptr), 1e300) << figure;
}

// ----- names --------------------------------------------------------------------

struct NameCase {
    const char* what;
    std::string name;
};

const std::vector<NameCase>& AwkwardNames() {
    static const std::vector<NameCase> cases = {
        {"an escape sequence", "red\x1b[31m.dat"},
        {"a newline and a tab", "two\nlines\t.dat"},
        {"bell, backspace, form feed, carriage return, vertical tab", "a\a\b\f\r\v.dat"},
        {"delete", "del\x7f.dat"},
        {"bytes that are not UTF-8", "\xff\xfe.dat"},
        {"a cut UTF-8 character", "cut\xc3"},
        {"an overlong form", "over\xc0\xaf.dat"},
        {"a C1 control in UTF-8", "c1\xc2\x85.dat"},
        {"U+FFFE", "non\xef\xbf\xbe.dat"},
        {"a space beside a control byte", "a b\x1b.dat"},
        {"UTF-8 beside a control byte", "caf\xc3\xa9\x1b.dat"},
        {"nothing but a control byte", "\x1b"},
        {"runs of control bytes", "x\x1b\x1by"},
    };
    return cases;
}

// ls on a terminal quotes a name that holds control bytes or bytes that are
// not printable UTF-8 (its shell-escape style); ShownName gives the same
// text, read back by the shell as the same name. A printable name is shown
// as it is.
TEST(ShownName, AsLsQuotesIt) {
    testsupport::TempDir dir;
    for (const NameCase& c : AwkwardNames()) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir / c.name, "");
        const auto ls = Shell("LC_ALL=C.UTF-8 ls --quoting-style=shell-escape -d -- \"$1\"", {c.name}, dir.path());
        ASSERT_EQ(ls.exitCode, 0) << ls.err;
        const std::string shown = dsview::ShownName(c.name);
        EXPECT_EQ(shown + "\n", ls.out);
        EXPECT_FALSE(HoldsControlBytes(shown));
    }
    // With an apostrophe ls may begin with an empty pair of quotes; what
    // matters is that the shell reads it back as the name.
    for (const std::string& name : {std::string("it's\x01"), std::string("\x1b'"), std::string("a'b\x1b")}) {
        const std::string shown = dsview::ShownName(name);
        EXPECT_FALSE(HoldsControlBytes(shown)) << shown;
        const auto back = testsupport::RunProgram("/bin/bash", {"-c", "eval \"printf %s $1\"", "bash", shown});
        EXPECT_EQ(back.out, name) << shown;
    }
    for (const std::string plain : {"ds.dat", "my run.dat", "it's.dat", "caf\xc3\xa9.dat", ""})
        EXPECT_EQ(dsview::ShownName(plain), plain);
}

// What a command prints of such a name, on standard output or standard
// error, drives no terminal: info's table, check's line, export's status
// line naming input and output, and an error.
TEST(ShownName, CommandsPrintNoControlBytes) {
    testsupport::TempDir dir;
    const std::string name = (dir / "red\x1b[31m.dat").string();
    const std::string shown = dsview::ShownName(name);
    WriteBytes(name, ExactRecordsBytes(3));
    const std::string output = (dir / "out\x1b]0;title\a.csv").string();
    const std::string missing = (dir / "missing\x1b.dat").string();
    // An output the kernel refuses: its message names the file too.
    const std::string refused = (dir / "no\x1b[2Jdir" / "out.csv").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;  // the name the command prints
    };
    const Case cases[] = {
        {{"info", name}, shown},
        {{"check", name}, shown},
        {{"error", name, "--csv"}, ""},
        {{"export", name, "--format", "csv", "-o", output}, dsview::ShownName(output)},
        {{"compare", name, missing}, dsview::ShownName(missing)},
        {{"compare", name, name}, shown},
        {{"export", name, "--format", "csv", "-o", refused}, dsview::ShownName(refused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const auto run = RunDsview(c.arguments);
        EXPECT_FALSE(HoldsControlBytes(run.out)) << run.out;
        EXPECT_FALSE(HoldsControlBytes(run.err)) << run.err;
        EXPECT_TRUE(Has(run.out + run.err, c.shown)) << run.out << run.err;
    }
    EXPECT_TRUE(fs::exists(output));
}

// Whatever bytes a name holds, history's SVG is well-formed XML (xmllint
// reads it) and the report's page is valid UTF-8 without control bytes; the
// escape of markup makes any text well-formed.
TEST(ShownName, PagesStayWellFormed) {
    testsupport::TempDir dir;
    const std::string name = (dir / "a<&>\"'\x1b[31m\xff\xfe\xc3.dat").string();
    WriteBytes(name, ExactRecordsBytes(3));
    const auto history = RunDsview({"history", name, "-o", (dir / "h.svg").string()});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    const auto report = RunDsview({"report", name, "-o", (dir / "r.html").string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    WriteBytes(dir / "escaped.xml", "<t>" + dsview::XmlEscape("raw \x1b\x01\xff\xc0\xaf\xef\xbf\xbe<&> text") + "</t>\n");
    const auto xmllint = Shell("xmllint --noout h.svg escaped.xml && iconv -f UTF-8 -t UTF-8 r.html > /dev/null", {},
                               dir.path());
    EXPECT_EQ(xmllint.exitCode, 0) << xmllint.err;
    EXPECT_FALSE(HoldsControlBytes(testsupport::ReadFileBytes(dir / "r.html").substr(0, 4000)));
    EXPECT_TRUE(Has(testsupport::ReadFileBytes(dir / "h.svg"), dsview::XmlEscape(dsview::ShownName(name))));
}

// ----- standard output ----------------------------------------------------------

// Standard output holds the data alone: what `>` keeps of an export to
// /dev/stdout is the exported file, byte for byte (cmp says so), and every
// status line goes to standard error.
TEST(StandardOutput, HoldsTheDataAlone) {
    testsupport::TempDir dir;
    WriteBytes(dir / "ds.dat", ExactRecordsBytes(3));
    for (const char* format : {"csv", "npy"}) {
        SCOPED_TRACE(format);
        const std::string script = std::string("\"$1\" export ds.dat --format ") + format +
                                   " -o file.out && \"$1\" export ds.dat --format " + format +
                                   " -o /dev/stdout > stdout.out 2> status.txt && cmp file.out stdout.out";
        const auto run = Shell(script, {DSVIEW_PROGRAM}, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(testsupport::ReadFileBytes(dir / "status.txt"),
                  std::string("ds.dat: 3 records exported as ") + format + " to /dev/stdout\n");
    }
    const std::vector<std::vector<std::string>> commands = {
        {"history", "ds.dat", "-o", "h.svg"},
        {"plot", "ds.dat", "-o", "p.png"},
        {"animate", "ds.dat", "-o", "a.gif"},
        {"report", "ds.dat", "-o", "r.html"},
    };
    for (auto arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        for (std::string& a : arguments)
            if (a != arguments[0] && a != "-o") a = (dir / a).string();
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Has(run.err, " to " + arguments.back() + "\n")) << run.err;
    }
}

// A standard output that is the input file (`>>` onto it, or `1<>`) is
// refused before anything is written, by every command that writes to it,
// as cat refuses it; the file stays as it was.
TEST(StandardOutput, NeverTheInputFile) {
    testsupport::TempDir dir;
    const std::string bytes = ExactRecordsBytes(3);
    struct Case {
        const char* command;  // run in dir as `sh -c`; $1 is dsview
    };
    const Case cases[] = {
        {"\"$1\" error self.dat --csv >> self.dat"},
        {"\"$1\" error self.dat >> self.dat"},
        {"\"$1\" info self.dat >> self.dat"},
        {"\"$1\" check self.dat >> self.dat"},
        {"\"$1\" compare other.dat self.dat >> self.dat"},
        {"\"$1\" compare self.dat other.dat --csv 1<> self.dat"},
        {"\"$1\" export self.dat --format csv -o /dev/stdout >> self.dat"},
        {"cat self.dat >> self.dat"},  // the oracle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        WriteBytes(dir / "self.dat", bytes);
        WriteBytes(dir / "other.dat", bytes);
        const auto run = Shell(c.command, {DSVIEW_PROGRAM}, dir.path());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(Has(run.err, "input file")) << run.err;
        EXPECT_TRUE(testsupport::ReadFileBytes(dir / "self.dat") == bytes);
    }
    // Another file on standard output is written as before.
    const auto other = Shell("\"$1\" error self.dat --csv >> log.txt", {DSVIEW_PROGRAM}, dir.path());
    EXPECT_EQ(other.exitCode, 0) << other.err;
}

}  // namespace
