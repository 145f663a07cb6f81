// dsview: checks, measures, exports and pictures a result file of the
// hopscotch program.

#include <exception>
#include <iostream>
#include <string>

#include "src/commands.hpp"
#include "src/dsview_error.hpp"

namespace {

using namespace dsview;

// A dsview built without libpng and giflib (the cross builds for other
// machines) has every command but the two that draw pictures.
#ifndef DSVIEW_PICTURES
#define DSVIEW_PICTURES 1
#endif

// Run matches the command name against these entries in order, and the help lists them in the same
// order; a build with DSVIEW_PICTURES set to 0 leaves out plot and animate.
const Command* const Commands[] = {&InfoCommand, &CheckCommand, &ErrorCommand, &ExportCommand,
#if DSVIEW_PICTURES
                                   &PlotCommand, &AnimateCommand,
#endif
                                   &HistoryCommand, &CompareCommand};

// The picture commands a build without them still names.
const char* const PictureCommands[] = {"plot", "animate"};

void GeneralHelp(std::ostream& out) {
    out << "usage: dsview COMMAND FILE [options]\n"
           "       dsview compare A B [--csv]\n"
           "       dsview --version\n"
           "\n"
           "Checks, measures, exports and pictures ds.dat, the result file of the\n"
           "hopscotch program: 201 records of 21 x 21 doubles, record n holding time\n"
           "level 400 + 2n.\n"
           "\n"
           "commands:\n";
    for (const Command* c : Commands) {
        std::string name = c->name;
        // Pads each name to nine columns, so "info" gets five spaces and every summary starts in
        // the same column.
        name.resize(9, ' ');
        out << "  " << name << c->summary << "\n";
    }
    out << "\n"
           "'dsview COMMAND --help' explains a command.\n"
           "Exit status: 0 success, 1 a problem with a file (reason on standard\n"
           "error) or, for compare, files that differ, 2 a wrong command line.\n";
}

// Returns the chosen command's exit status; a bad command line is thrown as UsageError and main
// turns it into the exit code.
int Run(int argc, char** argv) {
    if (argc < 2) throw UsageError("no command given: usage: dsview COMMAND FILE [options] (see 'dsview --help')");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        GeneralHelp(std::cout);
        return 0;
    }
    if (name == "--version") {
        std::cout << "dsview (hopscotch) " DSVIEW_VERSION "\n";
        return 0;
    }
    for (const Command* c : Commands)
        if (name == c->name) return c->run(Arguments(argv + 2, argv + argc), std::cout);
    // Reached only when no built-in command matched, so this fires only in a build without
    // pictures and gives a clearer reason than "unknown command".
    for (const char* picture : PictureCommands)
        if (name == picture)
            throw UsageError("command '" + name + "' is not in this dsview: it was built without libpng and giflib");
    throw UsageError("unknown command '" + name + "' (see 'dsview --help')");
}

}  // namespace

// Catch clauses are tried in order, so FileError and UsageError must come before the general
// std::exception handler, which also counts as a file problem.
int main(int argc, char** argv) {
    int code = 0;
    try {
        code = Run(argc, argv);
    } catch (const FileError& e) {
        // Flushes whatever the command already printed, so it comes out before the error message.
        std::cout.flush();
        std::cerr << "dsview: " << e.what() << "\n";
        return ExitFileProblem;
    } catch (const UsageError& e) {
        std::cout.flush();
        std::cerr << "dsview: " << e.what() << "\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "dsview: " << e.what() << "\n";
        return ExitFileProblem;
    }
    // A write to standard output that failed, for example on a full device, only shows once the
    // stream is flushed, and then turns a success into ExitFileProblem.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "dsview: cannot write to standard output\n";
        return ExitFileProblem;
    }
    return code;
}
