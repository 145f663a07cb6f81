// Help texts and the answers to a wrong command line.

#include <gtest/gtest.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

// Each command's own help must start with its usage line and print nothing on standard error, and
// 'dsview help COMMAND' must give exactly the same text; a name that is no command is a usage
// error, exit 2.
TEST(CommandLine, HelpForTheToolAndEachCommand) {
    const auto general = RunDsview({"--help"});
    EXPECT_EQ(general.exitCode, 0);
    for (const char* command : {"info", "check", "error", "export", "plot", "history"}) {
        // The two leading spaces and the space after the name tie the match to an indented entry
        // in the general help's list of commands.
        EXPECT_NE(general.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        const auto help = RunDsview({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        // rfind with a start position of 0 can only match at the very start, so this is a "starts
        // with" test.
        EXPECT_EQ(help.out.rfind(std::string("usage: dsview ") + command + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        // 'dsview help COMMAND' says the same.
        const auto named = RunDsview({"help", command});
        EXPECT_EQ(named.exitCode, 0) << command;
        EXPECT_EQ(named.out, help.out) << command;
    }
    // An unknown name after help is refused on standard error alone, with a pointer to the general
    // help.
    const auto unknown = RunDsview({"help", "bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "dsview: help: unknown command 'bogus' (see 'dsview --help')\n");
}

// Every wrong command line must exit 2, print nothing on standard output and exactly one line on
// standard error; the message is checked only as a prefix, so text after it stays free.
TEST(CommandLine, WrongUseExitsTwoWithOneLine) {
    testsupport::TempDir dir;
    const std::string file = (dir / "ds.dat").string();
    // A readable three-record file makes each case fail on its arguments alone, not on its input.
    WriteBytes(file, ExactRecordsBytes(3));
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"frobnicate", file}, "unknown command 'frobnicate'"},
        {{"info"}, "info: no input FILE given"},
        {{"check", file, file}, "check: one input FILE expected, got 2"},
        {{"error", file, "--tsv"}, "error: unknown option '--tsv'"},
        {{"error", file, "--csv=yes"}, "error: option '--csv' takes no value"},
        {{"export", file, "-o", out}, "export: option '--format' is required"},
        {{"export", file, "--format", "hdf5", "-o", out}, "export: unknown format 'hdf5'"},
        {{"export", file, "--format", "npy"}, "export: option '-o' is required"},
        {{"plot", file, "-o"}, "plot: option '-o' needs a value"},
        {{"plot", file, "-o", out, "--record", "x1"}, "plot: --record wants a record number"},
        {{"plot", file, "-o", out, "--record", "-1"}, "plot: --record wants a record number"},
        {{"plot", file, "-o", out, "--show", "heat"}, "plot: --show takes solution or error, not 'heat'"},
        {{"history", file}, "history: option '-o' is required"},
    };
    for (const Case& c : cases) {
        const auto run = RunDsview(c.arguments);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(run.exitCode, 2);
        const auto lines = Lines(run.err);
        // ASSERT rather than EXPECT, so lines[0] is never read from an empty list.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind(std::string("dsview: ") + c.message, 0), 0u) << lines[0];
        EXPECT_EQ(run.out, "");
    }
    // None of the refused export, plot or history lines may create the output file before giving
    // up.
    EXPECT_FALSE(std::filesystem::exists(out));

    // With no arguments at all the message carries the usage line itself, not just a pointer.
    const auto bare = RunDsview({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err, "dsview: no command given: usage: dsview COMMAND FILE [options] (see 'dsview --help')\n");
}

// The output may be given as -o or --output, with a value as the next argument or after '=', and
// options may come before or after the input file.
TEST(CommandLine, OptionSpellings) {
    testsupport::TempDir dir;
    const std::string file = (dir / "ds.dat").string();
    WriteBytes(file, ExactRecordsBytes(3));
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"export", file, "--format=csv", "-o", (dir / "a.csv").string()},
             {"export", "--output", (dir / "b.csv").string(), "--format", "csv", file},
             {"export", file, "--format", "csv", "--output=" + (dir / "c.csv").string()},
         }) {
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;

    // After "--" a name that looks like an option is a file.
    const auto dashed = RunDsview({"info", "--", "--csv"});
    // Exit 1, not 2: after "--" the name is taken as a file, so this is a file that cannot be
    // read, not a usage error.
    EXPECT_EQ(dashed.exitCode, 1);
    EXPECT_EQ(dashed.err, "dsview: --csv: no such file\n");
}

}  // namespace
