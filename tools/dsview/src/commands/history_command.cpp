// dsview history: the deviation from the exact solution over time, as SVG.

#include <iostream>
#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/validation.hpp"
#include "src/output/output_files.hpp"
#include "src/formats/svg_history.hpp"
#include "src/reading/result_reader.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview {

namespace {

// Parses the command line, refuses an output that is the input, reads and checks the file, then
// writes the chart. Each check runs before the output is touched, so a refused command writes
// nothing.
int RunHistory(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("history", arguments, {{"-o", true}, {"--output", true}});
    if (line.helpWanted()) {
        out << HistoryCommand.help;
        return 0;
    }
    const std::string& input = line.inputFile();
    // When both spellings are given, --output is used; otherwise -o is the one that must be
    // present.
    const std::string output = line.has("--output") ? line.required("--output") : line.required("-o");
    // The overwrite check runs before the input is read, so a command that names its input as the
    // output reads and writes nothing.
    RefuseOutputOverInput(line, {input}, {output});
    const ResultContents c = ReadResultFile(input);
    RequireUsableRecords(c);
    // The verdict it returns is not used here: whenever the call returns, the chart is drawn
    // anyway.
    WarnIfNotAsTheProgramWrites(c);
    // The deviations of all records are measured first and handed, with the file's name, to the
    // SVG drawer. The whole SVG text then goes to the output in one call.
    WriteOutputFile(output, DrawHistorySvg(MeasureRecords(c.records), c.name));
    // The summary goes to standard error, so standard output carries no text from this command.
    std::cerr << c.name << ": deviation history of " << Plural(c.records.size(), "record", "records") << " drawn to "
              << ShownName(output) << "\n";
    return 0;
}

}  // namespace

// The table entry: the name matched on the command line, the one-line summary for the general
// help, the full help text, and RunHistory as the runner.
const Command HistoryCommand = {
    "history",
    "line chart (SVG) of the largest and mean relative deviation over time",
    "usage: dsview history FILE -o OUT.svg\n"
    "\n"
    "Draws the largest and the mean relative deviation from exp(x + y + sin t)\n"
    "(in percent, mean over the interior nodes) of every record against its\n"
    "time t, with labelled axes, a legend and the worst record marked.\n"
    "\n"
    "  -o, --output OUT  the SVG file to write\n",
    RunHistory,
};

}  // namespace dsview
