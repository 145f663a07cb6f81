/*
 * Test helpers for dsview: they get a real ds.dat from one run of the program and cache it, build
 * result files from the exact solution, and read or write single cells as little-endian doubles at
 * offsets from CellOffset. They also run dsview, either plainly or under the fault shim, with its
 * environment and user set in the child before exec, and snapshot a directory to show what a
 * command left there.
 */
#include "tools/dsview/tests/dsview_fixture.hpp"

#include <bit>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include "solver/grid.hpp"
#include "solver/model.hpp"

namespace dsview_test {

const std::string& CompleteRunBytes() {
    // The static lambda runs on the first call only. If it throws, the static stays uninitialized,
    // so the next call runs the program again.
    static const std::string bytes = [] {
        testsupport::TempDir dir;
        testsupport::ChildOptions options;
        options.workingDirectory = dir.path();
        const auto run = testsupport::RunProgram(HOPSCOTCH_PROGRAM, {}, options);
        if (!run.exited || run.exitCode != 0) throw std::runtime_error("the program failed: " + run.out);
        return testsupport::ReadFileBytes(dir / "ds.dat");
    }();
    return bytes;
}

std::size_t CellOffset(int record, int i, int j) {
    // Cells are stored row-major, 8 bytes each, after the preceding records. For example, record
    // 1, node (2,3) is at RecordSize + (2*GridSize + 3)*8.
    return static_cast<std::size_t>(record) * RecordSize + (static_cast<std::size_t>(i) * GridSize + j) * 8;
}

double CellValue(const std::string& bytes, int record, int i, int j) {
    std::uint64_t bits = 0;
    const std::size_t at = CellOffset(record, i, j);
    // Bytes are read from the last to the first, so the byte at `at` ends up least significant and
    // the value is little-endian on any host. Reading past the end throws std::out_of_range.
    for (int b = 7; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes.at(at + b));
    return std::bit_cast<double>(bits);
}

void SetCell(std::string& bytes, int record, int i, int j, double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    const std::size_t at = CellOffset(record, i, j);
    // Writes the low byte first, the mirror image of CellValue.
    for (int b = 0; b < 8; ++b, bits >>= 8) bytes.at(at + b) = static_cast<char>(bits & 0xff);
}

std::string ExactRecordsBytes(int records) {
    std::string bytes(static_cast<std::size_t>(records) * RecordSize, '\0');
    for (int n = 0; n < records; ++n) {
        // Record 0 is at StartTime, and record n is at level StartLevel + 2n. For example, record
        // 3 is at StartLevel + 6.
        const double t = n == 0 ? StartTime : LevelTime(StartLevel + 2 * n);
        for (int i = 0; i < GridSize; ++i)
            for (int j = 0; j < GridSize; ++j)
                SetCell(bytes, n, i, j, FixedProblem::ExactSolution(NodeCoordinate(i), NodeCoordinate(j), t));
    }
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or a failed write both leave the stream failed, so this one check catches
    // either.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

testsupport::ChildResult RunDsview(const std::vector<std::string>& arguments) {
    return testsupport::RunProgram(DSVIEW_PROGRAM, arguments);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

testsupport::ChildResult RunDsviewWith(const std::vector<std::string>& arguments, const ChildSetup& setup) {
    testsupport::ChildOptions options;
    options.workingDirectory = setup.workingDirectory;
    options.beforeExec = [&setup] {
        ::setenv("LD_PRELOAD", DSVIEW_FAULT_SHIM, 1);
        // A sanitized dsview lets the shim come before its runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Appends to any ASAN_OPTIONS already set, so the caller's settings are kept.
        const std::string options = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        if (!setup.faults.empty()) ::setenv("DSVIEW_FAULTS", setup.faults.c_str(), 1);
        if (setup.noRenameFlags) ::setenv("DSVIEW_NO_RENAME_FLAGS", "1", 1);
        if (setup.skipSync) ::setenv("DSVIEW_SKIP_SYNC", "1", 1);
        // A signal that dumps a core (SIGQUIT) leaves none behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Groups and gid are dropped before uid, because once the uid is dropped they can no
        // longer change. If any step fails, the child exits with 77.
        if (setup.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(77);
    };
    return testsupport::RunProgram(DSVIEW_PROGRAM, arguments, options);
}

std::map<std::string, std::string> DirectoryContents(const std::filesystem::path& dir) {
    std::map<std::string, std::string> contents;
    // The symlink test comes first because is_directory follows the link.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        contents[entry.path().filename().string()] =
            entry.is_symlink()     ? "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">"
            : entry.is_directory() ? std::string("<dir>")
                                   : testsupport::ReadFileBytes(entry.path());
    return contents;
}

}  // namespace dsview_test
