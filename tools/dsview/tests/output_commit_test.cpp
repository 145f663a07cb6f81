// A command's outputs are its whole previous files or its whole new ones,
// whatever fails and whenever a signal comes, and nothing else is left: a
// rename refused at any place of a VTK series, a flush that fails, SIGINT,
// SIGTERM or SIGHUP before, during and after the commit. The faults come
// from the fault shim at counted calls, so each case is the same every run.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
namespace fs = std::filesystem;
using Contents = std::map<std::string, std::string>;

// A directory holding the series of one file, and the series of another
// beside it: what an export leaves is compared with both.
struct SeriesFixture {
    testsupport::TempDir dir;
    fs::path input = dir / "ds.dat";  // the new series comes from here
    Contents previous;                // the series before the export
    Contents fresh;                   // what the export writes

    SeriesFixture() {
        WriteBytes(input, CompleteRunBytes());
        WriteBytes(dir / "exact.dat", ExactRecordsBytes(201));
        fs::create_directory(dir / "previous");
        fs::create_directory(dir / "fresh");
        Export(dir / "exact.dat", dir / "previous");
        Export(input, dir / "fresh");
        previous = DirectoryContents(dir / "previous");
        fresh = DirectoryContents(dir / "fresh");
    }

    static void Export(const fs::path& from, const fs::path& to) {
        const auto run = RunDsview({"export", from.string(), "--format", "vtk", "-o", (to / "ds.pvd").string()});
        if (run.exitCode != 0) throw std::runtime_error(run.err);
    }

    // A directory `name` holding the previous series.
    fs::path Previous(const std::string& name) const {
        const fs::path target = dir / name;
        fs::create_directory(target);
        for (const auto& [file, bytes] : previous) WriteBytes(target / file, bytes);
        return target;
    }
};

std::string Describe(const Contents& got, const Contents& previous, const Contents& fresh) {
    std::size_t old = 0, young = 0, other = 0;
    for (const auto& [name, bytes] : got) {
        if (previous.count(name) && previous.at(name) == bytes)
            ++old;
        else if (fresh.count(name) && fresh.at(name) == bytes)
            ++young;
        else
            ++other;
    }
    return std::to_string(got.size()) + " files: " + std::to_string(old) + " previous, " + std::to_string(young) +
           " new, " + std::to_string(other) + " neither (" + (got.empty() ? "" : got.begin()->first) + "...)";
}

// ----- a rename refused at any place of the commit --------------------------

TEST(OutputCommit, RefusedRenameAtAnyPlaceKeepsThePreviousSeries) {
    const SeriesFixture f;
    struct Case {
        int rename;          // the rename that fails: records first, the .pvd last (202)
        bool noRenameFlags;  // a file system without the exchange
        bool previousSeries; // false: the series is new, in a directory made for it
    };
    const Case cases[] = {
        {1, false, true},   {2, false, true},   {100, false, true}, {202, false, true},
        {1, true, true},    {2, true, true},    {100, true, true},  {202, true, true},
        {100, false, false}, {202, true, false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("rename " + std::to_string(c.rename) + (c.noRenameFlags ? ", no exchange" : "") +
                     (c.previousSeries ? "" : ", no previous series"));
        const std::string name = "case" + std::to_string(number++);
        const fs::path series = c.previousSeries ? f.Previous(name) : f.dir / name;
        ChildSetup setup;
        setup.faults = "rename:" + std::to_string(c.rename) + ":EIO";
        setup.noRenameFlags = c.noRenameFlags;
        setup.skipSync = true;
        const auto run = RunDsviewWith(
            {"export", f.input.string(), "--format", "vtk", "-o", (series / "ds.pvd").string()}, setup);
        EXPECT_EQ(run.exitCode, 1);
        char failed[32];
        std::snprintf(failed, sizeof failed, "ds_%03d.vti", c.rename - 1);
        const std::string file = c.rename == 202 ? "ds.pvd" : failed;
        EXPECT_EQ(run.err, "dsview: " + (series / file).string() + ": cannot write output file: Input/output error\n");
        if (c.previousSeries) {
            const Contents got = DirectoryContents(series);
            EXPECT_TRUE(got == f.previous) << Describe(got, f.previous, f.fresh);
        } else {
            EXPECT_FALSE(fs::exists(series));
        }
    }
}

// In a sticky directory (as /tmp), one record of the previous series is
// someone else's: dsview may write it (mode 0666), as `>` may, but not take
// its name. That record is written in place, once every record is ready,
// and the others are replaced: the whole series is new, and dsview says
// which file lost the old-or-new guarantee. Run as user 65534.
TEST(OutputCommit, SomeoneElsesRecordInAStickyDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the files to two users";
    const SeriesFixture f;
    ::chmod(f.dir.path().c_str(), 0755);
    ::chmod(f.input.c_str(), 0644);
    for (bool noRenameFlags : {false, true}) {
        SCOPED_TRACE(noRenameFlags ? "no exchange" : "exchange");
        const fs::path series = f.Previous(noRenameFlags ? "sticky-link" : "sticky-exchange");
        ::chmod(series.c_str(), 01777);
        for (const auto& [name, bytes] : f.previous) {
            const fs::path file = series / name;
            if (name == "ds_100.vti") {
                ::chmod(file.c_str(), 0666);  // root's
                continue;
            }
            if (::chown(file.c_str(), Nobody, Nobody) != 0) FAIL() << "chown " << file;
        }
        ChildSetup setup;
        setup.asNobody = true;
        setup.noRenameFlags = noRenameFlags;
        setup.skipSync = true;
        const auto run = RunDsviewWith(
            {"export", f.input.string(), "--format", "vtk", "-o", (series / "ds.pvd").string()}, setup);
        if (run.exitCode == 77) GTEST_SKIP() << "cannot become user 65534 here";
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(WithoutStatusLine(run.err), "dsview: " + (series / "ds_100.vti").string() +
                               ": written in place, as > writes (it is another user's file in a sticky directory): "
                               "an interruption could have left it incomplete\n");
        const Contents got = DirectoryContents(series);
        EXPECT_TRUE(got == f.fresh) << Describe(got, f.previous, f.fresh);
        struct stat info {};
        ASSERT_EQ(::stat((series / "ds_100.vti").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
    }
}

// ----- two outputs that are one file ------------------------------------------

// Where two files of a series are one (a symbolic link, a hard link, a link
// to a record not yet there), the export is refused before anything is
// written: exit 1, every file as it was.
TEST(OutputCommit, TwoNamesOfOneFileAreRefused) {
    const SeriesFixture f;
    struct Case {
        const char* name;
        bool previousSeries;
        std::function<void(const fs::path& series)> alias;
    };
    const Case cases[] = {
        {"a symbolic link", true,
         [](const fs::path& s) {
             fs::remove(s / "ds_001.vti");
             fs::create_symlink("ds_000.vti", s / "ds_001.vti");
         }},
        {"a hard link", true,
         [](const fs::path& s) {
             fs::remove(s / "ds_001.vti");
             fs::create_hard_link(s / "ds_000.vti", s / "ds_001.vti");
         }},
        {"a link to a record not yet there", false,
         [](const fs::path& s) { fs::create_symlink("ds_000.vti", s / "ds_001.vti"); }},
        {"the collection linked to a record", true,
         [](const fs::path& s) {
             fs::remove(s / "ds.pvd");
             fs::create_symlink("ds_200.vti", s / "ds.pvd");
         }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "alias" + std::to_string(number++);
        const fs::path series = c.previousSeries ? f.Previous(name) : f.dir / name;
        fs::create_directories(series);
        c.alias(series);
        const Contents before = DirectoryContents(series);
        ChildSetup setup;
        setup.skipSync = true;
        const auto run = RunDsviewWith(
            {"export", f.input.string(), "--format", "vtk", "-o", (series / "ds.pvd").string()}, setup);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(": cannot write output file: it is the same file as "), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        const Contents got = DirectoryContents(series);
        EXPECT_TRUE(got == before) << Describe(got, f.previous, f.fresh);
    }
}

// ----- after the commit point -------------------------------------------------

// On a file system that can neither exchange two names nor link a file
// twice, a file on its own is renamed over the previous one: once that is
// done, a failure after it (the directory's flush) says that the file is
// already new, never that the previous one was kept. A series cannot be
// committed whole there: it is refused with that reason, every file as it
// was.
TEST(OutputCommit, NoExchangeNorLinksSaysWhatIsInPlace) {
    const SeriesFixture f;
    const fs::path place = f.dir / "nolinks";
    fs::create_directory(place);
    WriteBytes(place / "u.csv", "previous\n");
    ChildSetup setup;
    setup.noRenameFlags = true;
    setup.faults = "link:1:EPERM,fsync:2:EIO";
    const auto csv = RunDsviewWith({"export", f.input.string(), "--format", "csv", "-o", (place / "u.csv").string()},
                                   setup);
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_EQ(csv.err, "dsview: " + (place / "u.csv").string() + ": cannot write output file: Input/output error; " +
                           (place / "u.csv").string() +
                           " is already the new file (this file system could only rename it over the previous one, "
                           "which is gone)\n");
    EXPECT_NE(testsupport::ReadFileBytes(place / "u.csv"), "previous\n");
    EXPECT_EQ(DirectoryContents(place).size(), 1u);

    const fs::path series = f.Previous("nolinks-series");
    setup.faults = "link:1:EPERM";
    setup.skipSync = true;
    const auto vtk = RunDsviewWith(
        {"export", f.input.string(), "--format", "vtk", "-o", (series / "ds.pvd").string()}, setup);
    EXPECT_EQ(vtk.exitCode, 1);
    EXPECT_EQ(vtk.err, "dsview: " + (series / "ds_000.vti").string() +
                           ": cannot write output file: this file system can neither exchange two names nor link a "
                           "file twice (Operation not permitted), so a previous file could not be kept until all 202 "
                           "files are in place; every file is as it was\n");
    const Contents got = DirectoryContents(series);
    EXPECT_TRUE(got == f.previous) << Describe(got, f.previous, f.fresh);
}

// After the new files are in place, the previous ones go and the directory
// is flushed once more. A previous file that cannot be removed is named,
// and a failing flush after the removals is reported; the new file stays,
// exit 0.
TEST(OutputCommit, AfterTheCommitEveryLeftoverIsNamed) {
    const SeriesFixture f;
    struct Case {
        const char* name;
        std::string faults;
        bool noRenameFlags;
        std::string note;  // after "dsview: "
    };
    const Case cases[] = {
        {"the previous file cannot be removed", "unlink:1:EPERM", false,
         "U: warning: the previous file could not be removed and is left as K: Operation not permitted"},
        {"the previous file's second name cannot be removed", "unlink:1:EPERM", true,
         "U: warning: the previous file could not be removed and is left as K: Operation not permitted"},
        {"the flush after the removal fails", "fsync:3:EIO", false,
         "D: warning: the directory could not be flushed after the previous files were removed: Input/output error"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = f.dir / ("after" + std::to_string(number++));
        fs::create_directory(place);
        const fs::path u = place / "u.csv";
        WriteBytes(u, "previous\n");
        ChildSetup setup;
        setup.faults = c.faults;
        setup.noRenameFlags = c.noRenameFlags;
        const auto run = RunDsviewWith({"export", f.input.string(), "--format", "csv", "-o", u.string()}, setup);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string kept;
        for (const auto& [name, bytes] : DirectoryContents(place))
            if (name != "u.csv") {
                kept = (place / name).string();
                EXPECT_EQ(bytes, "previous\n");
            }
        std::string note = c.note;
        note.replace(note.find(note[0] == 'U' ? "U" : "D"), 1, note[0] == 'U' ? u.string() : place.string());
        if (!kept.empty()) note.replace(note.find(" K:"), 3, " " + kept + ":");
        EXPECT_EQ(WithoutStatusLine(run.err), "dsview: " + note + "\n");
        EXPECT_NE(testsupport::ReadFileBytes(u), "previous\n");
    }
}

// A signal that comes while a temporary's name turns out to be taken by
// someone else's file (the exclusive open fails) leaves that file alone:
// the signal waits until dsview no longer counts the name as its own.
TEST(OutputCommit, SignalAtATakenTemporaryNameLeavesThatFile) {
    const SeriesFixture f;
    const fs::path place = f.dir / "taken";
    fs::create_directory(place);
    WriteBytes(place / "u.csv", "previous\n");
    ChildSetup setup;
    setup.faults = "excl:1:SIGTERM,excl:1:EEXIST";
    const auto run =
        RunDsviewWith({"export", f.input.string(), "--format", "csv", "-o", (place / "u.csv").string()}, setup);
    EXPECT_FALSE(run.exited) << run.err;
    EXPECT_EQ(run.signal, SIGTERM);
    const Contents got = DirectoryContents(place);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.at("u.csv"), "previous\n");
    EXPECT_EQ(std::next(got.begin())->first.find(".u.csv.dsview-") == 0 ? std::next(got.begin())->second
                                                                         : got.begin()->second,
              "planted\n");
}

// ----- flushed before the rename, the directory after ----------------------

// A flush that fails is a failed write: exit 1 with the reason, the
// previous file kept; for the file itself and for its directory, after the
// rename.
TEST(OutputCommit, FailingFlushKeepsThePreviousFiles) {
    const SeriesFixture f;
    struct Case {
        const char* format;
        int fsync;  // the flush that fails
        const char* what;
    };
    const Case cases[] = {
        {"csv", 1, "the file"},
        {"csv", 2, "the directory, after the rename"},
        {"vtk", 1, "the first record"},
        {"vtk", 202, "the collection"},
        {"vtk", 203, "the directory, after every rename"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + ": " + c.what);
        const bool csv = std::strcmp(c.format, "csv") == 0;
        fs::path place = f.Previous("flush" + std::to_string(number++));
        const fs::path output = place / (csv ? "u.csv" : "ds.pvd");
        if (csv) WriteBytes(output, "previous\n");
        const Contents before = DirectoryContents(place);
        ChildSetup setup;
        setup.faults = "fsync:" + std::to_string(c.fsync) + ":EIO";
        const auto run =
            RunDsviewWith({"export", f.input.string(), "--format", c.format, "-o", output.string()}, setup);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(": cannot write output file: Input/output error"), std::string::npos) << run.err;
        const Contents got = DirectoryContents(place);
        EXPECT_TRUE(got == before) << Describe(got, before, f.fresh);
    }
}

// strace shows the order: the new file flushed, renamed into place, then
// its directory flushed.
TEST(OutputCommit, FlushRenameFlushInThatOrder) {
    const char* strace = "/usr/bin/strace";
    if (::access(strace, X_OK) != 0) GTEST_SKIP() << "no strace (Debian package strace)";
    testsupport::TempDir dir;
    WriteBytes(dir / "ds.dat", ExactRecordsBytes(3));
    WriteBytes(dir / "u.csv", "previous\n");
    const fs::path log = dir / "trace";
    // A sanitized dsview leaves its leak check out: LeakSanitizer does not
    // work under ptrace.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        "ASAN_OPTIONS=" + std::string(asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") + "detect_leaks=0";
    const auto run = testsupport::RunProgram(
        strace, {"-f", "-y", "-qq", "-o", log.string(), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                 "-E", asanOptions, DSVIEW_PROGRAM, "export", (dir / "ds.dat").string(), "--format", "csv", "-o",
                 (dir / "u.csv").string()});
    if (run.exitCode != 0 && run.err.find("PTRACE") != std::string::npos) GTEST_SKIP() << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(testsupport::ReadFileBytes(log));
    // The temporary's name, from the rename; its flush before, the
    // directory's after.
    int renameAt = -1, fileSyncAt = -1, dirSyncAt = -1;
    std::string temporary;
    for (int k = 0; k < static_cast<int>(lines.size()); ++k)
        if (lines[k].find("rename") != std::string::npos && lines[k].find("u.csv\", ") != std::string::npos &&
            lines[k].find(") = 0") != std::string::npos) {
            renameAt = k;
            const std::size_t start = lines[k].find(".u.csv.dsview-");
            ASSERT_NE(start, std::string::npos) << lines[k];
            temporary = lines[k].substr(start, std::strlen(".u.csv.dsview-") + 6);
        }
    ASSERT_GE(renameAt, 0) << testsupport::ReadFileBytes(log);
    const std::string directory = "<" + fs::canonical(dir.path()).string() + ">)";
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        const bool sync = lines[k].find("fsync(") != std::string::npos || lines[k].find("fdatasync(") != std::string::npos;
        if (!sync) continue;
        if (lines[k].find(temporary + ">)") != std::string::npos) fileSyncAt = k;
        if (lines[k].find(directory) != std::string::npos) dirSyncAt = k;
    }
    const std::string trace = testsupport::ReadFileBytes(log);
    EXPECT_GE(fileSyncAt, 0) << trace;
    EXPECT_LT(fileSyncAt, renameAt) << trace;
    EXPECT_GT(dirSyncAt, renameAt) << trace;
}

// ----- signals at every stage -------------------------------------------------

// A signal raised at counted calls, for each signal of `signals`: dsview
// ends by the signal, each output is its whole previous version or its
// whole new one, and nothing else is left.
void SignalsAtPoints(const SeriesFixture& f, const std::vector<std::pair<const char*, int>>& signals,
                     const std::vector<const char*>& vtkPoints, const std::vector<const char*>& csvPoints,
                     const std::string& prefix) {
    const std::string csvBytes = [&] {
        const auto run = RunDsview({"export", f.input.string(), "--format", "csv", "-o", (f.dir / "u.csv").string()});
        return testsupport::ReadFileBytes(f.dir / "u.csv");
    }();
    int number = 0;
    for (const auto& [signalName, signal] : signals) {
        for (const char* point : vtkPoints) {
            SCOPED_TRACE(std::string("vtk, ") + signalName + " at " + point);
            const fs::path series = f.Previous(prefix + std::to_string(number++));
            ChildSetup setup;
            setup.faults = std::string(point) + ":" + signalName;
            setup.skipSync = true;
            const auto run = RunDsviewWith(
                {"export", f.input.string(), "--format", "vtk", "-o", (series / "ds.pvd").string()}, setup);
            EXPECT_FALSE(run.exited) << run.err;
            EXPECT_EQ(run.signal, signal);
            const Contents got = DirectoryContents(series);
            EXPECT_TRUE(got == f.previous || got == f.fresh) << Describe(got, f.previous, f.fresh);
        }
        for (const char* point : csvPoints) {
            SCOPED_TRACE(std::string("csv, ") + signalName + " at " + point);
            const fs::path place = f.dir / (prefix + std::to_string(number++));
            fs::create_directory(place);
            WriteBytes(place / "u.csv", "previous\n");
            ChildSetup setup;
            setup.faults = std::string(point) + ":" + signalName;
            setup.skipSync = true;
            const auto run = RunDsviewWith(
                {"export", f.input.string(), "--format", "csv", "-o", (place / "u.csv").string()}, setup);
            EXPECT_FALSE(run.exited) << run.err;
            EXPECT_EQ(run.signal, signal);
            const Contents got = DirectoryContents(place);
            EXPECT_EQ(got.size(), 1u);
            const std::string u = testsupport::ReadFileBytes(place / "u.csv");
            EXPECT_TRUE(u == "previous\n" || u == csvBytes) << u.size() << " bytes";
        }
    }
}

// SIGINT, SIGTERM and SIGHUP before anything is written, while the files
// are written, at renames of the commit (where they wait until the commit
// is done) and after it.
TEST(OutputCommit, SignalAtAnyPointLeavesPreviousOrNew) {
    const SeriesFixture f;
    SignalsAtPoints(f, {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}},
                    {"fchmod:1", "fsync:1", "fchmod:150", "rename:1", "rename:2", "rename:101", "rename:202",
                     "fsync:203", "fflush:1"},
                    {"fchmod:1", "fsync:1", "rename:1", "fsync:2", "fflush:1"}, "signal");
}

// Every other signal whose default action ends dsview is handled alike
// (SIGQUIT, which dumps a core, too): while the files are written, in the
// middle of the commit, and at the flush after the previous files went.
TEST(OutputCommit, EveryEndingSignalLeavesPreviousOrNew) {
    const SeriesFixture f;
    SignalsAtPoints(f, {{"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM}},
                    {"fchmod:150", "rename:101", "fsync:204"}, {"fchmod:1", "rename:1", "fsync:3"}, "other");
}

}  // namespace
