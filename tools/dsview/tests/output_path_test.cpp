// Outputs: one that cannot be written ends the command with one line naming
// the path and why; an output is never one of the inputs; a write that fails
// part way leaves the previous file as it was and nothing else.

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

TEST(OutputPath, UnwritableOutputsAreReported) {
    testsupport::TempDir dir;
    const std::string file = (dir / "ds.dat").string();
    WriteBytes(file, ExactRecordsBytes(4));
    std::filesystem::create_directory(dir / "taken");

    struct Target {
        std::string path;
        std::string reported;  // the path named in the message
        const char* reason;
    };
    const std::string missing = (dir / "no-such-dir" / "out").string();
    std::vector<Target> targets = {
        {missing, missing, "No such file or directory"},
        {(dir / "taken").string(), (dir / "taken").string(), "Is a directory"},
    };
    // A device that is always full: the failure comes at the write, not the
    // open. Only where it exists (writing there would otherwise make a file).
    if (std::filesystem::is_character_file("/dev/full"))
        targets.push_back({"/dev/full", "/dev/full", "No space left on device"});
    const std::vector<std::vector<std::string>> commands = {
        {"export", file, "--format", "npy", "-o"},
        {"export", file, "--format", "csv", "-o"},
        {"plot", file, "-o"},
        {"history", file, "-o"},
    };
    for (const Target& target : targets)
        for (auto arguments : commands) {
            arguments.push_back(target.path);
            SCOPED_TRACE(arguments[0] + " " + arguments[2] + " -o " + target.path);
            const auto run = RunDsview(arguments);
            EXPECT_EQ(run.exitCode, 1);
            const auto lines = Lines(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_EQ(lines[0].rfind("dsview: " + target.reported + ": cannot ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(target.reason), std::string::npos) << lines[0];
        }

    // A VTK series gets a directory of its own where it is missing, as the
    // example of docs/dsview.md writes it; nothing is left in the way of the
    // next try when the series fails.
    const auto vtk = RunDsview({"export", file, "--format", "vtk", "-o", (dir / "vtk" / "sub" / "ds.pvd").string()});
    EXPECT_EQ(vtk.exitCode, 0) << vtk.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "vtk" / "sub" / "ds_003.vti"));
    std::filesystem::create_directories(dir / "new2" / "taken");
    const auto intoDirectory =
        RunDsview({"export", file, "--format", "vtk", "-o", (dir / "new2" / "taken").string()});
    EXPECT_EQ(intoDirectory.exitCode, 1);
    EXPECT_EQ(std::filesystem::directory_iterator(dir / "new2")->path().filename(), "taken");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "new2" / "taken"));
}

// ----- never over an input ----------------------------------------------------

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An output that is the input file, by any name, is refused before anything
// is read or written: exit 2, one line saying why, the input as it was.
TEST(OutputPath, NeverWritesOverTheInput) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    const std::string bytes = ExactRecordsBytes(3);
    WriteBytes(file, bytes);
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_hard_link(file, dir / "hard.dat");
    std::filesystem::create_symlink(file, dir / "soft.dat");
    WriteBytes(dir / "s_001.vti", bytes);

    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> command;  // the command and its options; -o comes last
        std::string output;
    };
    const std::string same = file.string();
    const Case cases[] = {
        {"same path", same, {"export", "--format", "csv"}, same},
        {"another spelling", same, {"export", "--format", "npy"}, (dir / "sub" / ".." / "ds.dat").string()},
        {"hard link", same, {"history"}, (dir / "hard.dat").string()},
        {"symbolic link", same, {"plot"}, (dir / "soft.dat").string()},
        {"input is the link", (dir / "soft.dat").string(), {"animate"}, same},
        {"a record file of the series", (dir / "s_001.vti").string(), {"export", "--format", "vtk"},
         (dir / "s.pvd").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{c.command[0], c.input};
        arguments.insert(arguments.end(), c.command.begin() + 1, c.command.end());
        arguments.insert(arguments.end(), {"-o", c.output});
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(Has(run.err, "dsview: " + c.command[0] + ": output '")) << run.err;
        EXPECT_TRUE(Has(run.err, "is the input file '" + c.input + "': refusing to write over it")) << run.err;
        EXPECT_TRUE(testsupport::ReadFileBytes(c.input) == bytes);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "s.pvd"));
    EXPECT_FALSE(std::filesystem::exists(dir / "s_000.vti"));
}

// ----- a failed write leaves the old file -------------------------------------

// Files in `dir` other than those named: what a failed output left behind.
std::vector<std::string> Leftovers(const std::filesystem::path& dir, const std::vector<std::string>& expected) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) left.push_back(name);
    }
    return left;
}

// A file-size limit (`ulimit -f`) fails the write part way: the previous
// output is kept as it was, and no temporary file is left.
TEST(OutputPath, FileSizeLimitKeepsThePreviousOutput) {
    testsupport::TempDir dir;
    const auto file = dir / "ds.dat";
    WriteBytes(file, CompleteRunBytes());
    const std::string previous = "previous output\n";
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
        const char* reported;  // the output the message names
    };
    const Case cases[] = {
        {{"export", file.string(), "--format", "csv", "-o"}, "u.csv", "u.csv"},
        {{"export", file.string(), "--format", "npy", "-o"}, "u.npy", "u.npy"},
        {{"export", file.string(), "--format", "vtk", "-o"}, "ds.pvd", "ds_000.vti"},
        {{"animate", file.string(), "-o"}, "run.gif", "run.gif"},
    };
    testsupport::ChildOptions options;
    options.beforeExec = [] {
        const rlimit limit{8000, 8000};  // below the size of one VTK record file
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        WriteBytes(dir / c.output, previous);
        auto arguments = c.arguments;
        arguments.push_back((dir / c.output).string());
        const auto run = testsupport::RunProgram(DSVIEW_PROGRAM, arguments, options);
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "dsview: " + (dir / c.reported).string() + ": cannot write output file: File too large\n");
        EXPECT_EQ(testsupport::ReadFileBytes(dir / c.output), previous);
        EXPECT_EQ(Leftovers(dir.path(), {"ds.dat", c.output}), std::vector<std::string>{});
        std::filesystem::remove(dir / c.output);
    }
}

// A directory dsview may not write to: nothing is made there. A file in it
// that anyone may write is written in place, as `>` writes it (with a note
// on standard error); a series, whose record files are new, is refused.
// Root writes anywhere, so the run drops to an unprivileged user.
TEST(OutputPath, ReadOnlyDirectoryMakesNothing) {
    testsupport::TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    const auto file = dir / "ds.dat";
    WriteBytes(file, ExactRecordsBytes(3));
    std::filesystem::create_directory(dir / "ro");
    WriteBytes(dir / "ro" / "u.csv", "previous\n");
    // The file itself is anyone's to write: only the directory refuses.
    std::filesystem::permissions(dir / "ro" / "u.csv", std::filesystem::perms::all &
                                                           ~(std::filesystem::perms::owner_exec |
                                                             std::filesystem::perms::group_exec |
                                                             std::filesystem::perms::others_exec));
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    testsupport::ChildOptions options;
    if (::geteuid() == 0)
        options.beforeExec = [] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
        };
    const auto csv = RunDsview({"export", file.string(), "--format", "csv", "-o", (dir / "plain.csv").string()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    for (const char* format : {"vtk", "csv"}) {
        SCOPED_TRACE(format);
        const bool series = std::string(format) == "vtk";
        const std::string output = (dir / "ro" / (series ? "ds.pvd" : "u.csv")).string();
        const auto run = testsupport::RunProgram(
            DSVIEW_PROGRAM, {"export", file.string(), "--format", format, "-o", output}, options);
        if (run.exitCode == 77 || Has(run.err, file.string() + ": cannot open"))
            GTEST_SKIP() << "no unprivileged user to run as here: " << run.err;
        if (series) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(Has(run.err, ": cannot create output file: Permission denied\n")) << run.err;
            EXPECT_EQ(testsupport::ReadFileBytes(dir / "ro" / "u.csv"), "previous\n");
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(WithoutStatusLine(run.err), "dsview: " + output +
                                   ": written in place, as > writes (its directory is not writable): an interruption "
                                   "could have left it incomplete\n");
            EXPECT_TRUE(testsupport::ReadFileBytes(dir / "ro" / "u.csv") ==
                        testsupport::ReadFileBytes(dir / "plain.csv"));
        }
        EXPECT_EQ(Leftovers(dir / "ro", {"u.csv"}), std::vector<std::string>{});
    }
}

}  // namespace
