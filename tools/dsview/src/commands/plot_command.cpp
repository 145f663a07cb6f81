// dsview plot: a heat map of one record as PNG.

#include <charconv>
#include <iostream>
#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/commands/shown_option.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/validation.hpp"
#include "src/output/output_files.hpp"
#include "src/formats/png_writer.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/reading/result_reader.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview {

namespace {

// Only a whole string of decimal digits is accepted. from_chars rejects "", "+3" and an
// overflowing number with an error, stops early on "3x", and parses "-1" as a negative value that
// the check then refuses.
long long ParseRecordNumber(const CommandLine& line, const std::string& text) {
    long long value = -1;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0)
        line.fail("--record wants a record number (0, 1, ...), not '" + text + "'");
    return value;
}

int RunPlot(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("plot", arguments, {{"-o", true}, {"--output", true}, {"--record", true}, {"--show", true}});
    if (line.helpWanted()) {
        out << PlotCommand.help;
        return 0;
    }
    const std::string& input = line.inputFile();
    const std::string output = line.has("--output") ? line.required("--output") : line.required("-o");
    const Shown shown = ShownOption(line);
    // -1 stands for "no --record", which later selects the last record.
    const long long wanted = line.has("--record") ? ParseRecordNumber(line, *line.value("--record")) : -1;

    RefuseOutputOverInput(line, {input}, {output});
    const ResultContents c = ReadResultFile(input);
    RequireUsableRecords(c);
    WarnIfNotAsTheProgramWrites(c);
    const long long count = static_cast<long long>(c.records.size());
    // The number can only be checked once the file is read, because the count comes from the file.
    // With 201 records, --record 201 fails here and the message names the range 0 to 200.
    if (wanted >= count)
        throw FileError(c.name + ": has no record " + std::to_string(wanted) + " (it holds " + std::to_string(count) +
                        " records, 0 to " + std::to_string(count - 1) + ")");
    // wanted is below count here, so the cast keeps its value. With no --record and 201 records,
    // the record drawn is 200.
    const int record = static_cast<int>(wanted < 0 ? count - 1 : wanted);
    const Layer values = ShownValues(c.records[record], record, shown);
    // The record is drawn as a heat map, encoded as PNG bytes, and written to the output in one
    // call.
    WriteOutputFile(output, EncodePng(DrawHeatMap(values, ShownTitle(shown, record), ShownBarLabel(shown))));
    std::cerr << c.name << ": record " << record << " (" << (shown == Shown::Solution ? "solution" : "error")
        << ") drawn to " << ShownName(output) << "\n";
    return 0;
}

}  // namespace

const Command PlotCommand = {
    "plot",
    "heat map (PNG) of one record: the solution or its relative deviation",
    "usage: dsview plot FILE -o OUT.png [--record N] [--show solution|error]\n"
    "\n"
    "Draws one record as a heat map with the viridis colour map: x to the right,\n"
    "y upwards, each node a square, ticks at 0, 0.25, 0.5, 0.75 and 1, and a\n"
    "colour bar with values.\n"
    "\n"
    "  -o, --output OUT  the PNG file to write\n"
    "  --record N        the record to draw, 0 to the last (default: the last)\n"
    "  --show solution   the computed u (default)\n"
    "  --show error      the relative deviation |u - exact| / exact, in percent\n",
    RunPlot,
};

}  // namespace dsview
