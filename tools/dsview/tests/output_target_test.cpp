// What an output path names decides how it is written. An open descriptor,
// a FIFO or a device is written through as it is, so that `>>` and a group
// redirection keep what else they hold. A file is replaced as `>` would
// have it: refused where `>` could not write it, with its mode and owner,
// through its symbolic links (output_kernel_test.cpp has the files that are
// written in place).

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
namespace fs = std::filesystem;

// The CSV of a small file, and the line export prints after it.
struct Exported {
    testsupport::TempDir dir;
    fs::path input = dir / "ds.dat";
    std::string csv;
    std::string summary(const std::string& output) const {
        return input.string() + ": 3 records exported as csv to " + output + "\n";
    }
    Exported() {
        ::chmod(dir.path().c_str(), 0755);
        WriteBytes(input, ExactRecordsBytes(3));
        ::chmod(input.c_str(), 0644);
        const auto run = RunDsview({"export", input.string(), "--format", "csv", "-o", (dir / "plain.csv").string()});
        if (run.exitCode != 0) throw std::runtime_error(run.err);
        csv = testsupport::ReadFileBytes(dir / "plain.csv");
        fs::remove(dir / "plain.csv");
    }
};

// ----- written through --------------------------------------------------------

TEST(OutputTarget, DescriptorsAreWrittenThroughNotReplaced) {
    const Exported e;
    struct Case {
        const char* name;
        std::string script;  // $1 dsview, $2 the input; run in e.dir
        std::string file;    // what it leaves
        std::string expected;
    };
    const std::string exportTo = "\"$1\" export \"$2\" --format csv -o ";
    const Case cases[] = {
        {">> keeps the lines before", "printf 'line 1\\n' > log.txt; " + exportTo + "/dev/stdout >> log.txt", "log.txt",
         "line 1\n" + e.csv},
        {"a group redirection keeps its other lines",
         "{ echo head; " + exportTo + "/dev/stdout; echo foot; } > out.txt", "out.txt",
         "head\n" + e.csv + "foot\n"},
        {"/dev/fd/N", "echo before > fd.txt; " + exportTo + "/dev/fd/3 3>> fd.txt", "fd.txt", "before\n" + e.csv},
        {"/proc/self/fd/N", "echo before > proc.txt; " + exportTo + "/proc/self/fd/3 3>> proc.txt", "proc.txt",
         "before\n" + e.csv},
        {"standard error", "{ echo one >&2; " + exportTo + "/dev/stderr > /dev/null; echo two >&2; } 2> err.txt", "err.txt",
         "one\n" + e.csv + e.summary("/dev/stderr") + "two\n"},
        {"a FIFO", "mkfifo pipe; cat pipe > got.txt & " + exportTo + "pipe > /dev/null; wait", "got.txt", e.csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ChildOptions options;
        options.workingDirectory = e.dir.path();
        const auto run =
            testsupport::RunProgram("/bin/sh", {"-c", c.script, "sh", DSVIEW_PROGRAM, e.input.string()}, options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(testsupport::ReadFileBytes(e.dir / c.file) == c.expected)
            << testsupport::ReadFileBytes(e.dir / c.file).substr(0, 200);
        for (const auto& entry : fs::directory_iterator(e.dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".dsview-"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(fs::is_fifo(e.dir / "pipe"));
}

// ----- replaced as `>` would --------------------------------------------------

struct FileState {
    std::string bytes;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    nlink_t links = 0;
};

FileState StateOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {testsupport::ReadFileBytes(path), info.st_mode & 07777, info.st_uid, info.st_gid, info.st_nlink};
}

TEST(OutputTarget, ReplacedAsTheShellWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to hand files to user 65534 and run dsview as it";
    const Exported e;
    const std::string previous = "previous\n";
    struct Case {
        const char* name;
        bool asNobody;
        std::function<void(const fs::path& dir)> setup;  // makes dir/out.csv, which the export names
        int exitCode;
        std::string message;  // after "dsview: DIR/out.csv: "; empty for success
        std::function<void(const fs::path& dir)> verify;
    };
    const auto make = [&](const fs::path& file, mode_t mode, uid_t uid) {
        WriteBytes(file, previous);
        ::chmod(file.c_str(), mode);
        if (::chown(file.c_str(), uid, uid) != 0) throw std::runtime_error("chown");
    };
    const auto unchanged = [&](const fs::path& file, mode_t mode) {
        const FileState s = StateOf(file);
        EXPECT_EQ(s.bytes, previous);
        EXPECT_EQ(s.mode, mode);
    };
    const Case cases[] = {
        {"a 0444 file of the user's: > refuses it", true, [&](const fs::path& d) { make(d / "out.csv", 0444, Nobody); },
         1, "cannot write output file: Permission denied",
         [&](const fs::path& d) { unchanged(d / "out.csv", 0444); }},
        {"someone else's 0644 file in the user's directory", true,
         [&](const fs::path& d) { make(d / "out.csv", 0644, 0); }, 1, "cannot write output file: Permission denied",
         [&](const fs::path& d) { unchanged(d / "out.csv", 0644); }},
        {"a 0444 file as root, whom > lets write it", false,
         [&](const fs::path& d) { make(d / "out.csv", 0444, Nobody); }, 0, "",
         [&](const fs::path& d) {
             const FileState s = StateOf(d / "out.csv");
             EXPECT_TRUE(s.bytes == e.csv);
             EXPECT_EQ(s.mode, 0444u);
             EXPECT_EQ(s.uid, Nobody);
         }},
        {"mode and owner kept where root replaces", false,
         [&](const fs::path& d) { make(d / "out.csv", 0640, Nobody); }, 0, "",
         [&](const fs::path& d) {
             const FileState s = StateOf(d / "out.csv");
             EXPECT_TRUE(s.bytes == e.csv);
             EXPECT_EQ(s.mode, 0640u);
             EXPECT_EQ(s.uid, Nobody);
             EXPECT_EQ(s.gid, Nobody);
         }},
        {"a symbolic link: its target replaced, the link kept", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "real");
             make(d / "real" / "data.csv", 0600, 0);
             fs::create_symlink("real/data.csv", d / "out.csv");
         },
         0, "",
         [&](const fs::path& d) {
             EXPECT_EQ(fs::read_symlink(d / "out.csv"), "real/data.csv");
             const FileState s = StateOf(d / "real" / "data.csv");
             EXPECT_TRUE(s.bytes == e.csv);
             EXPECT_EQ(s.mode, 0600u);
         }},
        {"a dangling symbolic link through another: its target made, the links kept", false,
         [&](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_symlink("real/hop.csv", d / "out.csv");
             fs::create_symlink("data.csv", d / "real" / "hop.csv");
         },
         0, "",
         [&](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "out.csv"));
             EXPECT_TRUE(fs::is_symlink(d / "real" / "hop.csv"));
             EXPECT_TRUE(testsupport::ReadFileBytes(d / "real" / "data.csv") == e.csv);
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = e.dir / ("case" + std::to_string(number++));
        fs::create_directory(d);
        if (::chown(d.c_str(), Nobody, Nobody) != 0) FAIL() << "chown " << d;
        c.setup(d);
        ChildSetup setup;
        setup.asNobody = c.asNobody;
        const std::string output = (d / "out.csv").string();
        const auto run = RunDsviewWith({"export", e.input.string(), "--format", "csv", "-o", output}, setup);
        if (run.exitCode == 77) GTEST_SKIP() << "cannot become user 65534 here";
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.err, c.message.empty() ? e.summary(output) : "dsview: " + output + ": " + c.message + "\n");
        c.verify(d);
        for (const auto& entry : fs::recursive_directory_iterator(d))
            EXPECT_EQ(entry.path().filename().string().find(".dsview-"), std::string::npos) << entry.path();
    }
}

}  // namespace
