// The kernel decides where dsview writes: an output path is opened as the
// shell's `>` opens it, so that dsview writes where `>`, run by the same
// user with the same sysctls, writes, and is refused where `>` is refused.
// The shell itself is the oracle: each case is set up twice, once for
// `sh -c '... > OUT'` and once for dsview.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
namespace fs = std::filesystem;

// The CSV of a small file, exported once.
struct Exported {
    testsupport::TempDir dir;
    fs::path input = dir / "ds.dat";
    std::string csv;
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

// Runs `body` as user 65534 (to plant files as another user); false where
// that cannot be.
bool AsNobody(const std::function<void()>& body) {
    const auto run = testsupport::RunInChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(77);
        body();
    });
    return run.exited && run.exitCode == 0;
}

// `>` by the same user: sh -c 'printf x > OUT'; true where it wrote.
bool ShellWrites(const fs::path& output, bool asNobody) {
    testsupport::ChildOptions options;
    if (asNobody)
        options.beforeExec = [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(77);
        };
    const auto run = testsupport::RunProgram("/bin/sh", {"-c", "printf x > \"$1\"", "sh", output.string()}, options);
    return run.exited && run.exitCode == 0;
}

// Sets a sysctl for the life of the object, and puts the previous value
// back; `ok` is false (with the reason) where it cannot be written.
class Sysctl {
public:
    Sysctl(const std::string& name, const std::string& value) : path_("/proc/sys/" + name) {
        std::ifstream in(path_);
        if (!(in >> previous_)) {
            reason = "cannot read " + path_;
            return;
        }
        std::ofstream out(path_);
        out << value << "\n";
        out.flush();
        if (!out) {
            reason = "cannot write " + path_ + " (not root, or a container's read-only /proc/sys)";
            return;
        }
        set_ = true;
    }
    ~Sysctl() {
        if (!set_) return;
        std::ofstream out(path_);
        out << previous_ << "\n";
    }
    Sysctl(const Sysctl&) = delete;
    Sysctl& operator=(const Sysctl&) = delete;
    bool ok() const { return set_; }
    std::string reason;

private:
    std::string path_;
    std::string previous_;
    bool set_ = false;
};

// ----- the kernel's protections: planted links and files --------------------

// A world-writable sticky directory (as /tmp) where user 65534 has planted
// links and a file; root exports there. With fs.protected_symlinks and
// fs.protected_regular at 1, as Debian sets them, the kernel refuses `>`
// to follow the planted links and to open the planted file, and so it
// refuses dsview; a file of root's own there is written by both.
TEST(OutputKernel, PlantedLinksAndFilesAsTheKernelDecides) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to set the sysctls and plant files as another user";
    const Sysctl symlinks("fs/protected_symlinks", "1");
    if (!symlinks.ok()) GTEST_SKIP() << symlinks.reason;
    const Sysctl regular("fs/protected_regular", "1");
    if (!regular.ok()) GTEST_SKIP() << regular.reason;
    const Exported e;
    struct Case {
        const char* name;
        std::function<void(const fs::path& sticky, const fs::path& elsewhere)> plant;  // as user 65534
        bool root;    // true: the file is root's own, made by root
        bool writes;  // what `>` does
    };
    const Case cases[] = {
        {"a planted link to another file",
         [](const fs::path& s, const fs::path& w) { fs::create_symlink(w / "victim", s / "out.csv"); }, false, false},
        {"a planted dangling link",
         [](const fs::path& s, const fs::path& w) { fs::create_symlink(w / "absent", s / "out.csv"); }, false, false},
        {"another user's file", [](const fs::path& s, const fs::path&) { WriteBytes(s / "out.csv", "planted\n"); },
         false, false},
        {"another user's 0666 file", [](const fs::path& s, const fs::path&) {
             WriteBytes(s / "out.csv", "planted\n");
             ::chmod((s / "out.csv").c_str(), 0666);
         },
         false, false},
        {"root's own file", [](const fs::path& s, const fs::path&) { WriteBytes(s / "out.csv", "root's\n"); }, true,
         true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One setup for the shell, one for dsview.
        std::vector<fs::path> sticky, elsewhere;
        for (const char* who : {"shell", "dsview"}) {
            const fs::path base = e.dir / (std::string(who) + std::to_string(number));
            fs::create_directories(base / "sticky");
            fs::create_directories(base / "elsewhere");
            ::chmod(base.c_str(), 0755);
            ::chmod((base / "sticky").c_str(), 01777);
            ::chmod((base / "elsewhere").c_str(), 0777);
            WriteBytes(base / "elsewhere" / "victim", "victim\n");
            if (c.root)
                c.plant(base / "sticky", base / "elsewhere");
            else if (!AsNobody([&] { c.plant(base / "sticky", base / "elsewhere"); }))
                GTEST_SKIP() << "cannot become user 65534 here";
            sticky.push_back(base / "sticky");
            elsewhere.push_back(base / "elsewhere");
        }
        ++number;
        const bool shell = ShellWrites(sticky[0] / "out.csv", false);
        EXPECT_EQ(shell, c.writes) << "the shell is not as this case expects: are the sysctls in force?";
        const fs::path output = sticky[1] / "out.csv";
        const auto run = RunDsview({"export", e.input.string(), "--format", "csv", "-o", output.string()});
        EXPECT_EQ(run.exitCode == 0, shell) << run.err;
        EXPECT_EQ(testsupport::ReadFileBytes(elsewhere[1] / "victim"), "victim\n");
        EXPECT_FALSE(fs::exists(elsewhere[1] / "absent"));
        if (shell) {
            EXPECT_TRUE(testsupport::ReadFileBytes(output) == e.csv);
        } else {
            EXPECT_EQ(run.err.rfind("dsview: " + output.string() + ": cannot ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(" output file: Permission denied\n"), std::string::npos) << run.err;
        }
        for (const auto& entry : fs::directory_iterator(sticky[1]))
            EXPECT_EQ(entry.path().filename().string().find(".dsview-"), std::string::npos) << entry.path();
    }
}

// strace shows that dsview opens the named path as `>` does (write only,
// created where missing, never truncated), the kernel following its links,
// before it stages anything beside it. (Where nothing is there yet, the
// open carries O_EXCL as well, which only tells dsview that it made the
// file; where something is, that open fails and the shell's own follows.)
TEST(OutputKernel, OpensTheNamedPathAsTheShellBeforeStaging) {
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0) GTEST_SKIP() << "no strace (Debian package strace)";
    const Exported e;
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        "ASAN_OPTIONS=" + std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> setup;
    };
    const Case cases[] = {
        {"an existing file", [](const fs::path& d) { WriteBytes(d / "out.csv", "previous\n"); }},
        {"a new name", [](const fs::path&) {}},
        {"a link to a file", [](const fs::path& d) {
             WriteBytes(d / "real.csv", "previous\n");
             fs::create_symlink("real.csv", d / "out.csv");
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = e.dir / ("trace" + std::to_string(number++));
        fs::create_directory(d);
        c.setup(d);
        const fs::path output = d / "out.csv";
        const fs::path log = d.string() + ".log";
        const auto run = testsupport::RunProgram(
            strace, {"-f", "-qq", "-o", log.string(), "-e", "trace=open,openat,openat2", "-E", asanOptions,
                     DSVIEW_PROGRAM, "export", e.input.string(), "--format", "csv", "-o", output.string()});
        if (run.exitCode != 0 && run.err.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string trace = testsupport::ReadFileBytes(log);
        const auto lines = Lines(trace);
        int gate = -1, staged = -1;
        std::string quoted = "\"";
        quoted.append(output.string()).append("\"");
        for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
            const std::string& line = lines[k];
            if (gate < 0 && line.find(quoted) != std::string::npos &&
                line.find("O_WRONLY|O_CREAT") != std::string::npos && line.find(" = -1 ") == std::string::npos)
                gate = k;
            if (staged < 0 && line.find(".dsview-") != std::string::npos) staged = k;
        }
        EXPECT_GE(gate, 0) << trace;
        EXPECT_GE(staged, 0) << trace;
        EXPECT_LT(gate, staged) << trace;
        for (const std::string& line : lines)
            if (line.find("out.csv") != std::string::npos) {
                EXPECT_EQ(line.find("O_TRUNC"), std::string::npos) << line;
            }
        EXPECT_TRUE(testsupport::ReadFileBytes(output) == e.csv);
    }
}

// ----- what `>` keeps ---------------------------------------------------------

// The access control list and the extended attributes of a replaced file
// stay, with the group bits (the ACL's mask) as they were; `>`, writing into
// the file, keeps them as well.
TEST(OutputKernel, KeepsTheAccessControlListAndExtendedAttributes) {
    const Exported e;
    const auto shell = [](const std::string& script) {
        return testsupport::RunProgram("/bin/sh", {"-c", script});
    };
    const fs::path file = e.dir / "f.csv";
    WriteBytes(file, "previous\n");
    ::chmod(file.c_str(), 0640);
    const auto acl = shell("setfacl -m u:65534:rw '" + file.string() + "' && setfattr -n user.note -v x '" +
                           file.string() + "'");
    if (acl.exitCode != 0) GTEST_SKIP() << "no ACL or user xattrs on this file system: " << acl.err;
    const auto show = [&](const fs::path& f) {
        const auto run = shell("getfacl -cp '" + f.string() + "' && getfattr -d --absolute-names '" + f.string() +
                               "' | tail -n +2 && stat -c %A '" + f.string() + "'");
        return run.out;
    };
    const std::string before = show(file);
    EXPECT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
    EXPECT_NE(before.find("user.note=\"x\""), std::string::npos) << before;
    // The shell, on a copy made alike.
    const fs::path copy = e.dir / "g.csv";
    ASSERT_EQ(shell("cp -a '" + file.string() + "' '" + copy.string() + "' && echo x > '" + copy.string() + "'").exitCode,
              0);
    EXPECT_EQ(show(copy), before);

    const auto run = RunDsview({"export", e.input.string(), "--format", "csv", "-o", file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WithoutStatusLine(run.err), "");
    EXPECT_TRUE(testsupport::ReadFileBytes(file) == e.csv);
    EXPECT_EQ(show(file), before);
}

// ----- where `>` writes and a new file cannot replace the old one ------------

// The file is written in place, as `>` writes it, once the whole content is
// ready, and dsview says so; where `>` is refused, so is dsview. The shell
// judges each case first, on a setup of its own.
TEST(OutputKernel, WrittenInPlaceWhereOnlyTheShellCouldWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to user 65534 and run as it";
    const Exported e;
    const std::string previous = "previous\n";
    struct Case {
        const char* name;
        bool asNobody;
        mode_t dirMode;
        uid_t dirOwner;
        std::function<void(const fs::path& dir)> setup;  // makes dir/out.csv
        std::string reason;  // of the note for a file written in place; empty: replaced or refused
        std::function<void(const fs::path& dir, const struct stat& before)> verify;
    };
    const auto make = [&](const fs::path& file, mode_t mode, uid_t owner) {
        WriteBytes(file, previous);
        ::chmod(file.c_str(), mode);
        if (::chown(file.c_str(), owner, owner) != 0) throw std::runtime_error("chown");
    };
    const auto sameFile = [&](const fs::path& d, const struct stat& before) {
        struct stat now {};
        ASSERT_EQ(::stat((d / "out.csv").c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(now.st_uid, before.st_uid);
        EXPECT_EQ(now.st_mode, before.st_mode);
        EXPECT_TRUE(testsupport::ReadFileBytes(d / "out.csv") == e.csv);
    };
    const auto unchanged = [&](const fs::path& d, const struct stat&) {
        EXPECT_EQ(testsupport::ReadFileBytes(d / "out.csv"), previous);
    };
    const Case cases[] = {
        {"a 0666 file in a directory the user cannot write", true, 0755, 0,
         [&](const fs::path& d) { make(d / "out.csv", 0666, 0); }, "its directory is not writable", sameFile},
        {"another user's 0666 file in a sticky directory", true, 01777, 0,
         [&](const fs::path& d) { make(d / "out.csv", 0666, 0); }, "it is another user's file in a sticky directory",
         sameFile},
        {"another user's 0666 file in the user's directory: its owner kept", true, 0755, Nobody,
         [&](const fs::path& d) { make(d / "out.csv", 0666, 0); },
         "it is another user's file, whose owner a new file could not keep", sameFile},
        {"a file with two hard links: both names new", false, 0755, 0,
         [&](const fs::path& d) {
             make(d / "out.csv", 0644, 0);
             fs::create_hard_link(d / "out.csv", d / "other-name.csv");
         },
         "it has 2 hard links, which a new file would part",
         [&](const fs::path& d, const struct stat& before) {
             sameFile(d, before);
             EXPECT_TRUE(testsupport::ReadFileBytes(d / "other-name.csv") == e.csv);
         }},
        {"a 0444 file of the user's: refused as by >", true, 0755, Nobody,
         [&](const fs::path& d) { make(d / "out.csv", 0444, Nobody); }, "", unchanged},
        {"someone else's 0644 file: refused as by >", true, 0755, Nobody,
         [&](const fs::path& d) { make(d / "out.csv", 0644, 0); }, "", unchanged},
        {"a new name in a directory the user cannot write: refused as by >", true, 0755, 0, [](const fs::path&) {}, "",
         [](const fs::path& d, const struct stat&) { EXPECT_FALSE(fs::exists(d / "out.csv")); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fs::path> dirs;
        for (const char* who : {"shell", "dsview"}) {
            const fs::path d = e.dir / (std::string(who) + std::to_string(number));
            fs::create_directory(d);
            c.setup(d);
            if (::chown(d.c_str(), c.dirOwner, c.dirOwner) != 0) FAIL() << "chown " << d;
            ::chmod(d.c_str(), c.dirMode);
            dirs.push_back(d);
        }
        ++number;
        const bool shell = ShellWrites(dirs[0] / "out.csv", c.asNobody);
        struct stat before {};
        ::stat((dirs[1] / "out.csv").c_str(), &before);
        ChildSetup setup;
        setup.asNobody = c.asNobody;
        const std::string output = (dirs[1] / "out.csv").string();
        const auto run = RunDsviewWith({"export", e.input.string(), "--format", "csv", "-o", output}, setup);
        if (run.exitCode == 77) GTEST_SKIP() << "cannot become user 65534 here";
        EXPECT_EQ(run.exitCode == 0, shell) << run.err;
        if (!c.reason.empty()) {
            EXPECT_EQ(WithoutStatusLine(run.err), "dsview: " + output + ": written in place, as > writes (" + c.reason +
                                   "): an interruption could have left it incomplete\n");
        } else if (!shell) {
            EXPECT_NE(run.err.find(": Permission denied\n"), std::string::npos) << run.err;
        }
        c.verify(dirs[1], before);
        for (const auto& entry : fs::directory_iterator(dirs[1]))
            EXPECT_EQ(entry.path().filename().string().find(".dsview-"), std::string::npos) << entry.path();
    }
}

// A file bound over another (a bind mount, in a private mount namespace):
// no rename can replace it, `>` writes into it, and so does dsview.
TEST(OutputKernel, BindMountedFileIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, for a mount namespace of its own";
    if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare (Debian package util-linux)";
    const Exported e;
    WriteBytes(e.dir / "source.csv", "previous\n");
    WriteBytes(e.dir / "mounted.csv", "under the mount\n");
    const auto run = testsupport::RunProgram(
        "/usr/bin/unshare",
        {"-m", "--propagation", "private", "/bin/sh", "-c",
         "mount --bind \"$3/source.csv\" \"$3/mounted.csv\" || exit 77; \"$1\" export \"$2\" --format csv -o "
         "\"$3/mounted.csv\"",
         "sh", DSVIEW_PROGRAM, e.input.string(), e.dir.path().string()});
    if (run.exitCode == 77 || (run.exitCode != 0 && run.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "no private mount namespace here: " << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WithoutStatusLine(run.err), "dsview: " + (e.dir / "mounted.csv").string() +
                           ": written in place, as > writes (it is a mount point): an interruption could have left it "
                           "incomplete\n");
    EXPECT_TRUE(testsupport::ReadFileBytes(e.dir / "source.csv") == e.csv);
    EXPECT_EQ(testsupport::ReadFileBytes(e.dir / "mounted.csv"), "under the mount\n");
}

// ----- what the open made goes again ----------------------------------------

// Where the export fails after the open made the file (a new name, or the
// target of a dangling link), or a signal ends it, that file goes again;
// the links stay as they were.
TEST(OutputKernel, WhatTheOpenMadeGoesWhenTheOutputFails) {
    const Exported e;
    struct Case {
        const char* name;
        std::string fault;
        bool dangling;
    };
    const Case cases[] = {
        {"a failing flush, a new name", "fsync:1:EIO", false},
        {"a failing flush, a dangling link", "fsync:1:EIO", true},
        {"SIGTERM while staging, a new name", "fchmod:1:SIGTERM", false},
        {"SIGHUP while staging, a dangling link", "fchmod:1:SIGHUP", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path d = e.dir / ("made" + std::to_string(number++));
        fs::create_directory(d);
        if (c.dangling) fs::create_symlink("target.csv", d / "out.csv");
        ChildSetup setup;
        setup.faults = c.fault;
        const auto run =
            RunDsviewWith({"export", e.input.string(), "--format", "csv", "-o", (d / "out.csv").string()}, setup);
        EXPECT_NE(run.exited && run.exitCode == 0, true) << run.err;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(d)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.dangling ? std::vector<std::string>{"out.csv"} : std::vector<std::string>{});
        if (c.dangling) {
            EXPECT_EQ(fs::read_symlink(d / "out.csv"), "target.csv");
        }
    }
}

// ----- a series needs a directory ---------------------------------------------

// A file's inode and change time, or "" where there is none.
std::string Stamp(const char* path) {
    struct stat info {};
    if (::lstat(path, &info) != 0) return "";
    return std::to_string(info.st_ino) + "@" + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
}

// A VTK series to a descriptor, a FIFO or a device is refused (exit 2)
// before anything is written, whatever the descriptor points at: no record
// files beside /dev/stdout, nothing in the file behind it.
TEST(OutputKernel, SeriesToADescriptorIsRefused) {
    const Exported e;
    const std::string exportTo = "\"$1\" export \"$2\" --format vtk -o ";
    const std::pair<const char*, std::string> cases[] = {
        {"/dev/stdout onto a file", exportTo + "/dev/stdout > got.txt"},
        {"/dev/fd/5 onto a file", exportTo + "/dev/fd/5 5> got.txt"},
        {"/proc/self/fd/5 onto a file", exportTo + "/proc/self/fd/5 5> got.txt"},
        {"a FIFO", "mkfifo pipe; " + exportTo + "pipe > got.txt"},
        {"/dev/null", exportTo + "/dev/null > got.txt"},
    };
    std::map<std::string, std::string> stamps;
    for (const char* beside : {"/dev/stdout_000.vti", "/dev/null_000.vti"})
        stamps[beside] = Stamp(beside);
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        testsupport::ChildOptions options;
        options.workingDirectory = e.dir.path();
        const auto run = testsupport::RunProgram("/bin/sh", {"-c", script, "sh", DSVIEW_PROGRAM, e.input.string()},
                                                 options);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("OUT must name a regular file"), std::string::npos) << run.err;
        EXPECT_EQ(testsupport::ReadFileBytes(e.dir / "got.txt"), "");
        // Nothing made beside the device (a file left there by someone else
        // before stays as it was).
        for (const char* beside : {"/dev/stdout_000.vti", "/dev/null_000.vti"})
            EXPECT_EQ(Stamp(beside), stamps.at(beside)) << beside;
        fs::remove(e.dir / "pipe");
        fs::remove(e.dir / "got.txt");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(e.dir.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"ds.dat"});
}

}  // namespace
