#pragma once

// The failures whose place must name a line of the source, and how a place
// passed through addr2line is matched to it: shared by the place tests of
// the Linux builds (tests/failure/place_lines_test.cpp) and of the Windows
// programs (tests/windows/place_line_test.cpp).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace places {

struct Case {
    const char* name;
    const char* program;      // relative to a Linux build directory
    bool directoryNamedDsDat;
    long fileSizeLimit;       // 0: none
    int exitCode;
    const char* file;         // the source file the place must name, from the source root
    const char* anchor;       // text on the line it must name, or on the line before it
    int linesAfterAnchor;
};

inline constexpr Case Cases[] = {
    {"CreationCheck", "hopscotch", true, 0, 5, "solver/solve_problem.hpp", "OpenResultFile(file, name, RecordSize);", 1},
    {"FirstRecordCheck", "hopscotch", false, 1000, 101, "solver/solve_problem.hpp", "WriteRecord(file, &oldLayer);", 1},
    {"LaterRecordCheck", "hopscotch", false, 5000, 101, "solver/solve_problem.hpp", "WriteRecord(file, &newLayer);", 1},
    {"DivisionByZero", "tests/traps/faults/fault_DivideByZero", false, 0, 200, "tests/traps/fault_models.hpp",
     "inline double DivideByZeroSite(", 0},
};

// The number of the line that holds the case's anchor, plus the lines after
// it; -1 when no line of the file holds it.
inline int ExpectedLine(const std::filesystem::path& sourceDir, const Case& c) {
    std::ifstream source(sourceDir / c.file);
    std::string line;
    for (int number = 1; std::getline(source, line); ++number)
        if (line.find(c.anchor) != std::string::npos) return number + c.linesAfterAnchor;
    return -1;
}

// addr2line -i's "path:line" lines, innermost first, less any
// " (discriminator N)".
inline std::vector<std::string> Addr2lineLines(const std::string& listing) {
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(" (")));
    return lines;
}

// Whether one of those lines is "/<file>:<line>" at its end.
inline bool NamesLine(const std::vector<std::string>& lines, const std::string& file, int line) {
    const std::string expected = "/" + file + ":" + std::to_string(line);
    for (const auto& l : lines)
        if (l.size() >= expected.size() && l.compare(l.size() - expected.size(), expected.size(), expected) == 0)
            return true;
    return false;
}

}  // namespace places
