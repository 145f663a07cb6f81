// dsview info: what a file holds, as far as its length and values tell.

#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

int RunInfo(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("info", arguments, {});
    if (line.helpWanted()) {
        out << InfoCommand.help;
        return 0;
    }
    const ResultContents c = ReadResultFile(line.inputFile());

    PrintRows(FileFacts(c), 16, out);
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
