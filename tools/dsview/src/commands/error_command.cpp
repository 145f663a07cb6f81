// dsview error: how far each record lies from the exact solution.

#include <cstdio>
#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

// Time, largest and mean are written with FormatExact; the worst node columns stay empty for a
// record where every node is exact.
void WriteCsv(const std::vector<RecordDeviation>& deviations, std::ostream& out) {
    out << "record,level,t,largest_percent,mean_percent,worst_i,worst_j\n";
    for (const RecordDeviation& d : deviations) {
        out << d.record << ',' << d.level << ',' << FormatExact(d.time) << ',' << FormatExact(d.largest) << ','
            << FormatExact(d.mean) << ',';
        if (d.worst)
            out << d.worst->i << ',' << d.worst->j << '\n';
        else
            out << ",\n";
    }
}

// Each row is formatted into a 160-byte buffer. snprintf cuts off anything longer rather than
// overflowing.
void WriteTable(const std::vector<RecordDeviation>& deviations, bool asTheProgramWrites, std::ostream& out) {
    char line[160];
    // The header widths match the format below: 6, 5 and 8 characters, then two columns of
    // PercentWidth (10), each after two spaces. For example, "   largest %" is 2 spaces of gap
    // plus 1 of padding plus 9 characters.
    out << "record  level         t   largest %      mean %  worst node\n";
    for (const RecordDeviation& d : deviations) {
        const std::vector<std::string> cells = DeviationCells(d);
        // The cells come in the order record, level, t, largest, mean, worst node. %*s takes
        // PercentWidth as the width of both percent columns.
        std::snprintf(line, sizeof line, "%6s  %5s  %8s  %*s  %*s  %s\n", cells[0].c_str(), cells[1].c_str(),
                      cells[2].c_str(), PercentWidth, cells[3].c_str(), PercentWidth, cells[4].c_str(),
                      cells[5].c_str());
        out << line;
    }
    out << DeviationSummary(deviations) << "\n";
    // Where the deviation comes from holds for the program's files only.
    if (WorstRecord(deviations).worst && asTheProgramWrites) out << DeviationExplanation;
}

int RunError(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("error", arguments, {{"--csv", false}});
    if (line.helpWanted()) {
        out << ErrorCommand.help;
        return 0;
    }
    // Checked before the input is read.
    RefuseStandardOutputOverInput(line, {line.inputFile()});
    const ResultContents c = ReadResultFile(line.inputFile());
    RequireUsableRecords(c);
    // The returned flag is kept because it later decides whether the explanation lines are
    // printed.
    const bool asTheProgramWrites = WarnIfNotAsTheProgramWrites(c);
    // Measures c.records, the file's whole records only; a partial record after them is not
    // included.
    const std::vector<RecordDeviation> deviations = MeasureRecords(c.records);
    if (line.has("--csv"))
        WriteCsv(deviations, out);
    else
        WriteTable(deviations, asTheProgramWrites, out);
    // The exit status is 0 however large the deviations are; a failure is only reported by
    // throwing.
    return 0;
}

}  // namespace

// Registers the error command's name, summary, help and RunError.
const Command ErrorCommand = {
    "error",
    "table of the largest and mean relative deviation from exp(x + y + sin t)",
    "usage: dsview error FILE [--csv]\n"
    "\n"
    "One row a record: record number, level, time t, the largest and the mean\n"
    "relative deviation |u - exact| / exact from the exact solution\n"
    "exp(x + y + sin t), in percent, and the node (i,j) where the largest occurs\n"
    "('-' where every node is exact). The mean is taken over the 19 x 19\n"
    "interior nodes; the boundary is the exact solution. A figure too wide\n"
    "for its column is in scientific notation. A summary line follows: the\n"
    "worst record and node, and the last record, then, for a file as the\n"
    "program writes it, a few lines on where the deviation comes from.\n"
    "\n"
    "  --csv   comma-separated values instead, with a header line:\n"
    "          record,level,t,largest_percent,mean_percent,worst_i,worst_j\n"
    "          deviations in percent as in the table, every number exact\n"
    "          (worst_i and worst_j empty for an exact record).\n"
    "\n"
    "FILE may be the file of a failed run: fewer records than a complete run,\n"
    "perhaps a partial record after them (counted on standard error and left\n"
    "out). Its whole records must hold finite values.\n",
    RunError,
};

}  // namespace dsview
