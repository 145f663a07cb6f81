// The real program under real faults, each run in a directory of its own:
// the exit code, the exact bytes on standard output and the bytes left in
// ds.dat. Every run starts with SIGPIPE and SIGXFSZ at their default actions,
// so what is shown is the program's own handling, not an inherited one.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "tests/support/child_process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildOptions;
using testsupport::ChildResult;
using testsupport::ReadFileBytes;
using testsupport::StdoutMode;
using testsupport::TempDir;

constexpr std::size_t RecordSize = 3528;
constexpr std::size_t CompleteFileSize = 201 * RecordSize;
constexpr uid_t Nobody = 65534;

// The check in the run that found the failure; the report's place names it.
enum class Site { None, Creation, FirstRecord, LaterRecord, Closing };

// What the run leaves on the standard output that the test reads.
enum class Output { Nothing, Report };

// ds.dat of a complete, undisturbed run, made once per test program.
const std::string& NormalResult() {
    static const std::string bytes = [] {
        TempDir dir;
        ChildOptions options;
        options.workingDirectory = dir.path();
        const ChildResult result = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, options);
        if (!result.exited || result.exitCode != 0) return std::string();
        return ReadFileBytes(dir / "ds.dat");
    }();
    return bytes;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void ChildFailed() { ::_exit(125); }

void LimitFileSize(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ChildFailed();
}

// A root test run cannot meet a permission error: the child gives up root
// for the unprivileged user first.
void DropRoot() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ChildFailed();
}

// Standard output goes to the file "report" in the working directory.
void StandardOutputToReportFile() {
    const int fd = ::open("report", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ChildFailed();
    ::close(fd);
}

std::string ExpectedReportStart(int code) {
    char text[32];
    std::snprintf(text, sizeof text, "Runtime error %3d at ", code);
    return text;
}

// Checks the 32 bytes of a failure report with `code`; gives its place.
std::string ExpectReport(const std::string& bytes, int code) {
    EXPECT_EQ(bytes.size(), 32u) << "report: " << bytes;
    if (bytes.size() != 32u) return {};
    EXPECT_EQ(bytes.substr(0, 21), ExpectedReportStart(code));
    const std::string place = bytes.substr(21, 8);
    EXPECT_EQ(place.find_first_not_of("0123456789ABCDEF"), std::string::npos) << place;
    EXPECT_NE(place, "00000000");
    EXPECT_EQ(bytes.substr(29), std::string("\0\r\n", 3));
    return place;
}

// Byte-for-byte equality, told as sizes and the first differing offset.
void ExpectSameBytes(const std::string& actual, const std::string& expected) {
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    EXPECT_TRUE(mismatch.first == actual.end() && mismatch.second == expected.end())
        << actual.size() << " bytes where " << expected.size() << " were expected; first difference at offset "
        << (mismatch.first - actual.begin());
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

struct Situation {
    const char* name;
    // Prepares the directory and the child; gives the program to start.
    fs::path (*arrange)(const fs::path& dir, ChildOptions& options);
    int exitCode;
    Output output;
    Site site;
    // Checks what the run left in the directory.
    void (*verify)(const fs::path& dir);
    // Needs /dev/full, the device on which every write fails for lack of
    // space.
    bool needsFullDevice = false;
};

bool FullDeviceAvailable() { return fs::is_character_file("/dev/full"); }

fs::path Program() { return HOPSCOTCH_PROGRAM; }

const Situation Situations[] = {
    {"DirectoryNamedDsDat",
     [](const fs::path& dir, ChildOptions&) {
         fs::create_directory(dir / "ds.dat");
         return Program();
     },
     5, Output::Report, Site::Creation,
     [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_directory(dir / "ds.dat"));
         EXPECT_TRUE(fs::is_empty(dir / "ds.dat"));
     }},

    // A socket cannot be opened as a file (ENXIO): its own code, not one of
    // another situation's.
    {"DsDatASocket",
     [](const fs::path& dir, ChildOptions&) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "ds.dat").string();
         EXPECT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
         return Program();
     },
     55, Output::Report, Site::Creation, [](const fs::path& dir) { EXPECT_TRUE(fs::is_socket(dir / "ds.dat")); }},

    {"DsDatTheUserCannotWrite",
     [](const fs::path& dir, ChildOptions& options) {
         WriteBytes(dir / "ds.dat", "results of an earlier run\n");
         fs::permissions(dir / "ds.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         if (::geteuid() != 0) return Program();
         // The unprivileged user must reach the directory and the program,
         // wherever the build tree lies.
         fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
         fs::create_directory(dir / "bin");
         fs::copy_file(Program(), dir / "bin" / "hopscotch");
         options.beforeExec = DropRoot;
         return dir / "bin" / "hopscotch";
     },
     5, Output::Report, Site::Creation,
     [](const fs::path& dir) {
         EXPECT_EQ(ReadFileBytes(dir / "ds.dat"), "results of an earlier run\n");
         EXPECT_EQ(fs::status(dir / "ds.dat").permissions(),
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     }},

    {"CurrentDirectoryRemoved",
     [](const fs::path& dir, ChildOptions& options) {
         fs::create_directory(dir / "gone");
         options.workingDirectory = dir / "gone";
         options.beforeExec = [gone = (dir / "gone").string()] {
             if (::rmdir(gone.c_str()) != 0) ChildFailed();
         };
         return Program();
     },
     3, Output::Report, Site::Creation,
     [](const fs::path& dir) { EXPECT_TRUE(fs::is_empty(dir)); }},

    {"DsDatLinkedToAFullDevice",
     [](const fs::path& dir, ChildOptions&) {
         fs::create_symlink("/dev/full", dir / "ds.dat");
         return Program();
     },
     112, Output::Report, Site::FirstRecord,
     [](const fs::path& dir) {
         ASSERT_TRUE(fs::is_symlink(dir / "ds.dat"));
         EXPECT_EQ(fs::read_symlink(dir / "ds.dat"), "/dev/full");
     },
     true},

    // The limit falls inside the second record: the kernel stores what fits
    // and reports a short write. The longer file that was there is cut first.
    {"FileSizeLimitInsideARecord",
     [](const fs::path& dir, ChildOptions& options) {
         WriteBytes(dir / "ds.dat", std::string(10000, 'x'));
         options.beforeExec = [] { LimitFileSize(5000); };
         return Program();
     },
     101, Output::Report, Site::LaterRecord,
     [](const fs::path& dir) { ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult().substr(0, 5000)); }},

    // The limit falls on a record boundary: the third write starts at the
    // limit, which raises SIGXFSZ and fails with EFBIG.
    {"FileSizeLimitAtARecordBoundary",
     [](const fs::path&, ChildOptions& options) {
         options.beforeExec = [] { LimitFileSize(2 * RecordSize); };
         return Program();
     },
     223, Output::Report, Site::LaterRecord,
     [](const fs::path& dir) {
         ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult().substr(0, 2 * RecordSize));
     }},

    // With descriptor 1 closed, the result file must not become standard
    // output and receive the report.
    {"StandardOutputClosed",
     [](const fs::path&, ChildOptions& options) {
         options.stdoutMode = StdoutMode::Closed;
         options.beforeExec = [] { LimitFileSize(5000); };
         return Program();
     },
     101, Output::Nothing, Site::LaterRecord,
     [](const fs::path& dir) {
         EXPECT_EQ(Entries(dir), std::set<std::string>{"ds.dat"});
         ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult().substr(0, 5000));
     }},

    {"StandardOutputAPipeWithoutReader",
     [](const fs::path& dir, ChildOptions& options) {
         fs::create_directory(dir / "ds.dat");
         options.stdoutMode = StdoutMode::BrokenPipe;
         return Program();
     },
     5, Output::Nothing, Site::Creation, [](const fs::path& dir) { EXPECT_TRUE(fs::is_directory(dir / "ds.dat")); }},

    {"StandardOutputToAFile",
     [](const fs::path& dir, ChildOptions& options) {
         fs::create_directory(dir / "ds.dat");
         options.beforeExec = StandardOutputToReportFile;
         return Program();
     },
     5, Output::Nothing, Site::Creation, [](const fs::path& dir) { ExpectReport(ReadFileBytes(dir / "report"), 5); }},

    // The file system reports a write error only when the file is closed
    // (EIO): the run has written every record, yet must not end with 0.
    {"ClosingDsDatFails",
     [](const fs::path&, ChildOptions& options) {
         options.beforeExec = [] {
             if (::setenv("LD_PRELOAD", CLOSE_FAILS_LIBRARY, 1) != 0) ChildFailed();
             // The sanitizer build's runtime then no longer comes first.
             const char* given = std::getenv("ASAN_OPTIONS");
             const std::string asan = std::string(given ? given : "") + ":verify_asan_link_order=0";
             if (::setenv("ASAN_OPTIONS", asan.c_str(), 1) != 0) ChildFailed();
         };
         return Program();
     },
     31, Output::Report, Site::Closing,
     [](const fs::path& dir) {
         EXPECT_EQ(Entries(dir), std::set<std::string>{"ds.dat"});
         ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult());
     }},

    {"ExistingDsDatReplaced",
     [](const fs::path& dir, ChildOptions&) {
         WriteBytes(dir / "ds.dat", std::string(CompleteFileSize + 5000, 'x'));
         return Program();
     },
     0, Output::Nothing, Site::None,
     [](const fs::path& dir) { ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult()); }},

    {"NormalRun", [](const fs::path&, ChildOptions&) { return Program(); }, 0, Output::Nothing, Site::None,
     [](const fs::path& dir) {
         EXPECT_EQ(Entries(dir), std::set<std::string>{"ds.dat"});
         ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult());
     }},

    // The descriptors taken at start-up change nothing in a complete run.
    {"NormalRunWithoutStandardDescriptors",
     [](const fs::path&, ChildOptions& options) {
         options.stdoutMode = StdoutMode::Closed;
         options.beforeExec = [] {
             ::close(STDIN_FILENO);
             ::close(STDERR_FILENO);
         };
         return Program();
     },
     0, Output::Nothing, Site::None,
     [](const fs::path& dir) {
         EXPECT_EQ(Entries(dir), std::set<std::string>{"ds.dat"});
         ExpectSameBytes(ReadFileBytes(dir / "ds.dat"), NormalResult());
     }},
};

void DefaultSignalActions() {
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        ::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    }
}

// Runs the program in `dir` as the situation arranges it.
ChildResult RunIn(const Situation& situation, const TempDir& dir) {
    ChildOptions options;
    options.workingDirectory = dir.path();
    const fs::path program = situation.arrange(dir.path(), options);
    options.beforeExec = [arranged = options.beforeExec] {
        DefaultSignalActions();
        if (arranged) arranged();
    };
    return testsupport::RunProgram(program, {}, options);
}

void PrintTo(const Situation& situation, std::ostream* os) { *os << situation.name; }

class FailurePath : public ::testing::TestWithParam<Situation> {};

TEST_P(FailurePath, ExitCodeOutputAndResultFile) {
    const Situation& situation = GetParam();
    if (situation.needsFullDevice && !FullDeviceAvailable()) GTEST_SKIP() << "/dev/full is not a device here";
    ASSERT_EQ(NormalResult().size(), CompleteFileSize) << "the undisturbed run failed";

    TempDir dir;
    const ChildResult result = RunIn(situation, dir);

    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.exitCode, situation.exitCode);
    if (situation.output == Output::Report) {
        ExpectReport(result.out, situation.exitCode);
    } else {
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(result.err, "");
    situation.verify(dir.path());
}

INSTANTIATE_TEST_SUITE_P(RealFaults, FailurePath, ::testing::ValuesIn(Situations),
                         [](const ::testing::TestParamInfo<Situation>& info) { return info.param.name; });

// The place in a report names the check that found the failure: the same
// check always gives the same place, whatever the fault, and the creation,
// first-record, later-record and closing checks each give a different one. So a
// failure reported at the creation check happened before any computation,
// and one reported at the closing check after the last record.
TEST(FailureSite, EachCheckHasAPlaceOfItsOwn) {
    std::map<Site, std::set<std::string>> places;
    for (const Situation& situation : Situations) {
        if (situation.output != Output::Report) continue;
        if (situation.needsFullDevice && !FullDeviceAvailable()) continue;
        SCOPED_TRACE(situation.name);
        TempDir dir;
        const ChildResult result = RunIn(situation, dir);
        places[situation.site].insert(ExpectReport(result.out, situation.exitCode));
    }
    std::set<std::string> all;
    for (const auto& [site, seen] : places) {
        EXPECT_EQ(seen.size(), 1u) << "site " << static_cast<int>(site);
        all.insert(seen.begin(), seen.end());
    }
    const std::size_t sites = FullDeviceAvailable() ? 4 : 3;  // the first record fails only there
    EXPECT_EQ(places.size(), sites);
    EXPECT_EQ(all.size(), sites);
}

}  // namespace
