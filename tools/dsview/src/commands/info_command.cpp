// dsview info: what a file holds, as far as its length and values tell.

#include <cmath>
#include <iostream>

#include "solver/grid.hpp"
#include "src/commands/command_line.hpp"
#include "src/commands/commands.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

std::string DescribeRecord(std::uint64_t record) {
    if (record >= static_cast<std::uint64_t>(RecordCount))
        return std::to_string(record) + " (no such level: a complete run ends with record " +
               std::to_string(RecordCount - 1) + ", level " + std::to_string(EndLevel) + ")";
    const int n = static_cast<int>(record);
    return std::to_string(n) + ", level " + std::to_string(LevelOfRecord(n)) + ", t = " + FormatExact(RecordTime(n));
}

int RunInfo(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("info", arguments, {});
    if (line.helpWanted()) {
        out << InfoCommand.help;
        return 0;
    }
    const ResultContents c = ReadResultFile(line.inputFile());

    std::uint64_t nonFinite = 0;
    for (const Layer& layer : c.records)
        for (const auto& row : layer.cell)
            for (double v : row) nonFinite += std::isfinite(v) ? 0 : 1;

    out << "file:           " << c.name << "\n";
    out << "size:           " << c.sizeBytes << " bytes\n";
    out << "whole records:  " << c.wholeRecords << " of " << RecordSize << " bytes (" << GridSize << " x " << GridSize
        << " doubles)\n";
    if (c.wholeRecords == 0) {
        out << "first record:   none\n";
        out << "last record:    none\n";
    } else {
        out << "first record:   " << DescribeRecord(0) << "\n";
        out << "last record:    " << DescribeRecord(c.wholeRecords - 1) << "\n";
    }
    if (c.trailingBytes == 0)
        out << "partial record: none\n";
    else
        out << "partial record: " << c.trailingBytes << " trailing bytes (record " << c.wholeRecords << " cut off "
            << RecordSize - c.trailingBytes << " bytes short)\n";
    if (c.wholeRecords <= static_cast<std::uint64_t>(RecordCount))
        out << "non-finite:     " << nonFinite << " values\n";

    const bool complete = !CompleteRunProblem(c);
    out << "complete run:   ";
    if (complete)
        out << "yes, " << RecordCount << " records (levels " << StartLevel << " to " << EndLevel << ")\n";
    else
        out << "no: " << c.wholeRecords << (c.wholeRecords == 1 ? " whole record" : " whole records")
            << ", a complete run has " << RecordCount << " (levels " << StartLevel << " to " << EndLevel << ")\n";
    // A file of whole records of finite values, perhaps followed by part of
    // one more (the file of a failed run), is described without complaint;
    // anything else is not a result file.
    RequireUsableRecords(c);
    return 0;
}

}  // namespace

const Command InfoCommand = {
    "info",
    "size, whole records, levels and times, partial record, complete run or not",
    "usage: dsview info FILE\n"
    "\n"
    "Describes a result file: its size, the number of whole records, the level\n"
    "and time of the first and the last, the bytes of a partial record at the\n"
    "end if any, the number of NaN or infinite values, and whether it is a\n"
    "complete run as 'dsview check' demands it (201 whole records of finite\n"
    "values, the exact boundary, nothing more).\n"
    "\n"
    "Exit status: 0 for a file of whole records of finite values, also the file\n"
    "of a failed run (whole records, then perhaps part of one more, counted on\n"
    "standard error); 1 for anything else, with the reason on standard error\n"
    "(the description is still printed when the file could be read).\n",
    RunInfo,
};

}  // namespace dsview
