// dsview animate: every record as one frame of an animated GIF.

#include <charconv>
#include <iostream>
#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/commands/shown_option.hpp"
#include "src/figures/validation.hpp"
#include "src/formats/gif_writer.hpp"
#include "src/output/output_files.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/reading/result_reader.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview {

namespace {

// Used when --fps is absent: each frame then lasts (100 + 5) / 10 = 10 hundredths of a second.
constexpr int DefaultFramesPerSecond = 10;
constexpr int MostFramesPerSecond = 50;  // a GIF frame lasts whole hundredths of a second, at least 2

// Reads --fps as a whole decimal number, and calls fail, which throws a UsageError, unless the
// whole text parses and lies from 1 to MostFramesPerSecond; an empty value, '0', '51' and '12x'
// all fail.
int FramesPerSecond(const CommandLine& line) {
    const auto text = line.value("--fps");
    if (!text) return DefaultFramesPerSecond;
    int value = 0;
    // from_chars skips no leading space and takes no '+' sign, so ' 5' and '+5' fail as well; the
    // ptr test below rejects any text after the digits.
    const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    if (result.ec != std::errc() || result.ptr != text->data() + text->size() || value < 1 ||
        value > MostFramesPerSecond)
        line.fail("--fps wants a whole number of frames a second from 1 to " + std::to_string(MostFramesPerSecond) +
                  ", not '" + *text + "'");
    return value;
}

// Parses every option before the file is read, reads and checks the file before anything is
// written, and builds the whole GIF in memory so the output is written in one call at the end; the
// summary goes to standard error, so out only ever gets the help text.
int RunAnimate(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("animate", arguments,
                           {{"-o", true}, {"--output", true}, {"--show", true}, {"--fps", true}});
    if (line.helpWanted()) {
        out << AnimateCommand.help;
        return 0;
    }
    const std::string& input = line.inputFile();
    // --output wins when both spellings are given; with neither, required("-o") fails with a
    // message that names -o, and an empty value fails as well.
    const std::string output = line.has("--output") ? line.required("--output") : line.required("-o");
    const Shown shown = ShownOption(line);
    const int fps = FramesPerSecond(line);

    // Runs before the file is read, so a refusal comes before any work is done or any byte is
    // written.
    RefuseOutputOverInput(line, {input}, {output});
    const ResultContents c = ReadResultFile(input);
    RequireUsableRecords(c);
    WarnIfNotAsTheProgramWrites(c);
    std::vector<Layer> values;
    values.reserve(c.records.size());
    // Each record's index goes to ShownValues as an int, because the values shown may depend on
    // which record it is.
    for (std::size_t n = 0; n < c.records.size(); ++n)
        values.push_back(ShownValues(c.records[n], static_cast<int>(n), shown));
    // One scale over the whole run, so that the frames compare.
    const ValueRange range = FiniteValueRange(values);

    // The frame delay rounds 100 / fps to the nearest hundredth: fps 3 gives (100 + 1) / 3 = 33,
    // fps 50 gives (100 + 25) / 50 = 2, and fps 1 gives 100.
    GifAnimation animation(HeatMapLayout::Width, HeatMapLayout::Height, (100 + fps / 2) / fps);
    for (std::size_t n = 0; n < values.size(); ++n)
        animation.addFrame(DrawHeatMap(values[n], range, ShownTitle(shown, static_cast<int>(n)), ShownBarLabel(shown)));
    WriteOutputFile(output, animation.finish());
    // The record count uses Plural, so one record reads '1 record'; the word in brackets follows
    // the --show choice.
    std::cerr << c.name << ": " << Plural(values.size(), "record", "records") << " (" << (shown == Shown::Solution ? "solution" : "error")
        << ") animated to " << ShownName(output) << "\n";
    return 0;
}

}  // namespace

// The command's name, its one-line summary, the help printed for --help or -h, and the function
// that runs it.
const Command AnimateCommand = {
    "animate",
    "animated GIF, one frame a record, all on one colour scale",
    "usage: dsview animate FILE -o OUT.gif [--show solution|error] [--fps N]\n"
    "\n"
    "Draws every record as one frame of an animated GIF that loops for ever,\n"
    "each frame the heat map of 'dsview plot' (viridis colour map, ticks,\n"
    "colour bar) with the record, its level and its time t in the title. One\n"
    "colour scale, from the smallest to the largest value of the whole file,\n"
    "holds for every frame, so that the frames compare. The colours are those\n"
    "of 'plot' in 254 levels (a GIF has 256 colours).\n"
    "\n"
    "  -o, --output OUT  the GIF file to write\n"
    "  --show solution   the computed u (default)\n"
    "  --show error      the relative deviation |u - exact| / exact, in percent\n"
    "  --fps N           frames a second, 1 to 50 (default 10); a frame lasts\n"
    "                    100/N hundredths of a second, rounded\n"
    "\n"
    "FILE may be the file of a failed run: its whole records are drawn, and the\n"
    "bytes of a partial record after them counted on standard error.\n",
    RunAnimate,
};

}  // namespace dsview
