// dsview info: what a file holds, as far as its length and values tell.

#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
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
    RefuseStandardOutputOverInput(line, {line.inputFile()});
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
    "end if any, the number of NaN or infinite values, whether record 0 is the\n"
    "exact initial level and whether every boundary node of every record is\n"
    "the exact solution, bit for bit (both hold for every file the program\n"
    "writes; the first node that differs is named otherwise), and whether it\n"
    "is a complete run as 'dsview check' demands it (201 whole records of\n"
    "finite values, the exact boundary and initial level, nothing more).\n"
    "\n"
    "Exit status: 0 for a file of whole records of finite values, also the file\n"
    "of a failed run (whole records, then perhaps part of one more, counted on\n"
    "standard error) and a file whose initial level or boundary is not exact;\n"
    "1 for anything else (no whole record, a partial record after 201 whole\n"
    "ones or any file longer than a complete run, a NaN or an infinity), with\n"
    "the reason on standard error (the description is still printed when the\n"
    "file could be read).\n",
    RunInfo,
};

}  // namespace dsview
