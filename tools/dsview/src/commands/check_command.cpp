// dsview check: is this the file of a complete, sound run?

#include <ostream>

#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

// Takes no options of its own, so anything that looks like an option other than --help, -h or "--"
// fails as unknown, and inputFile demands exactly one FILE.
int RunCheck(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("check", arguments, {});
    if (line.helpWanted()) {
        out << CheckCommand.help;
        return 0;
    }
    // Checked before the file is read, since check writes its one line on standard output.
    RefuseStandardOutputOverInput(line, {line.inputFile()});
    const ResultContents c = ReadResultFile(line.inputFile());
    // The first problem found becomes a FileError whose message starts with the file's name;
    // nothing goes to out then, and the canonical comparison is never made.
    if (auto problem = CompleteRunProblem(c)) throw FileError(c.name + ": " + *problem);
    // Reached only for a complete run; the verdict CheckPassedText appends, canonical or not,
    // never changes the result, which stays 0.
    out << c.name << ": " << CheckPassedText(c) << "\n";
    return 0;
}

}  // namespace

// The command's name, its one-line summary, the help printed for --help or -h, and the function
// that runs it.
const Command CheckCommand = {
    "check",
    "exit 0 only for a complete, finite run with the exact boundary and initial level",
    "usage: dsview check FILE\n"
    "\n"
    "Succeeds (exit 0, one line on standard output) only if FILE holds exactly\n"
    "201 whole records, every value is finite, every boundary cell equals the\n"
    "exact solution exp(x + y + sin t) at its node and time bit for bit, as the\n"
    "program computes it, and so does every node of record 0, the initial\n"
    "level. Otherwise it prints the first reason on standard error and exits\n"
    "1; for the file of a failed run the reason says how many records are\n"
    "whole.\n"
    "\n"
    "The line of a complete run ends in a verdict against the canonical result,\n"
    "the file every build of the program writes: 'canonical' where FILE is it\n"
    "byte for byte (SHA-256 72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f),\n"
    "'not canonical' otherwise, with FILE's SHA-256, how many values differ from\n"
    "the canonical ones, by up to how many ulps, and the first that does. dsview\n"
    "makes the canonical records itself, with the program's solver, in memory.\n"
    "Either way the exit status is 0: a complete run is a complete run.\n"
    "'dsview compare FILE --canonical' says where and by how much FILE differs.\n",
    RunCheck,
};

}  // namespace dsview
