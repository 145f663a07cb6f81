#pragma once

// Shared pieces of the dsview tests: a real result file from the program,
// result files made up from the exact solution, and running dsview.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace dsview_test {

// The bytes of ds.dat from one complete run of the program (run once per
// test process).
const std::string& CompleteRunBytes();

// `records` records whose every cell is the exact solution at its node and
// time, made with the program's own model, grid and time definitions.
std::string ExactRecordsBytes(int records);

// Offset of node (i, j) of record n in a result file.
std::size_t CellOffset(int record, int i, int j);
double CellValue(const std::string& bytes, int record, int i, int j);
void SetCell(std::string& bytes, int record, int i, int j, double value);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

testsupport::ChildResult RunDsview(const std::vector<std::string>& arguments);

std::vector<std::string> Lines(const std::string& text);

// How a dsview child runs: with the fault shim (fault_shim.cpp says what
// each setting does) and perhaps as the unprivileged user 65534.
struct ChildSetup {
    std::string faults;           // DSVIEW_FAULTS
    bool noRenameFlags = false;   // DSVIEW_NO_RENAME_FLAGS=1
    bool skipSync = false;        // DSVIEW_SKIP_SYNC=1
    bool asNobody = false;        // uid and gid 65534; exit 77 where that cannot be
    std::filesystem::path workingDirectory;
};
constexpr unsigned Nobody = 65534;
testsupport::ChildResult RunDsviewWith(const std::vector<std::string>& arguments, const ChildSetup& setup);

// Every entry of a directory, hidden ones too, with its contents ("<dir>"
// for a directory, "<link to TARGET>" for a symbolic link): what a command
// left there.
std::map<std::string, std::string> DirectoryContents(const std::filesystem::path& dir);

// What an export says on standard error besides its line of what it wrote:
// its warnings and notes alone.
inline std::string WithoutStatusLine(const std::string& err) {
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(start, end - start);
        if (line.find(" exported as ") == std::string::npos) kept += line;
        start = end;
    }
    return kept;
}

}  // namespace dsview_test
