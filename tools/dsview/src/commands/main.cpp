// dsview: checks, measures, exports and pictures a result file of the
// hopscotch program.

#include <exception>
#include <iostream>
#include <string>

#include "src/commands/commands.hpp"
#include "src/dsview_error.hpp"
#include "src/output/output_files.hpp"

namespace {

using namespace dsview;

// A dsview built without libpng or giflib (the cross builds for other
// machines, a machine without their -dev packages) has every command but the
// two that draw pictures; DSVIEW_PICTURES_MISSING names what brings them back.
#ifndef DSVIEW_PICTURES
#define DSVIEW_PICTURES 1
#endif
#ifndef DSVIEW_PICTURES_MISSING
// String-literal concatenation splices this into both the general help and the error for a missing
// picture command, so it must stay a single literal. A build may define its own text.
#define DSVIEW_PICTURES_MISSING \
    "it was built without libpng and giflib (Debian packages libpng-dev and libgif-dev)"
#endif

// This order is both the order of the general help's command list and the order in which names are
// matched. A build without pictures leaves out plot and animate, so asking for either one falls
// through to MissingCommand.
const Command* const Commands[] = {&InfoCommand, &CheckCommand, &ErrorCommand, &ExportCommand,
#if DSVIEW_PICTURES
                                   &PlotCommand, &AnimateCommand,
#endif
                                   &HistoryCommand, &CompareCommand, &ReportCommand};

// The picture commands a build without them still names.
const char* const PictureCommands[] = {"plot", "animate"};

// Prints the usage lines and the command list, then the rules shared by every command. The list
// comes from Commands, so a command added there appears here with no other change.
void GeneralHelp(std::ostream& out) {
    out << "usage: dsview COMMAND FILE [options]\n"
           "       dsview compare A B [--ulps N] [--relative R] [--absolute A] [--csv]\n"
           "       dsview compare A --canonical [the same options]\n"
           "       dsview report FILE -o OUT.html [--against B] [--animation]\n"
           "       dsview --version\n"
           "\n"
           "Checks, measures, compares, exports and pictures ds.dat, the result file\n"
           "of the hopscotch program (201 records of 21 x 21 doubles, record n\n"
           "holding time level 400 + 2n), and reports on it in one HTML page.\n"
           "\n"
           "commands:\n";
    for (const Command* c : Commands) {
        std::string name = c->name;
        // Pads each name to nine columns so that the summaries line up. A name of nine or more
        // characters would be cut to nine.
        name.resize(9, ' ');
        out << "  " << name << c->summary << "\n";
    }
#if !DSVIEW_PICTURES
    // The missing picture commands are still named in the help, so a user learns why they are
    // absent.
    out << "  (plot and animate are not in this dsview: " DSVIEW_PICTURES_MISSING ")\n";
#endif
    out << "\n"
           "'dsview COMMAND --help' or 'dsview help COMMAND' explains a command.\n"
           "An output (-o) is replaced whole or not at all, or written through where\n"
           "it is /dev/stdout, a FIFO or a device ('dsview help export').\n"
           "Standard output carries the data alone; what a command wrote, and any\n"
           "warning, goes to standard error.\n"
           "Exit status: 0 success, 1 a problem with a file (reason on standard\n"
           "error) or, for compare, files that differ (beyond the tolerance), 2 a\n"
           "wrong command line.\n";
}

// A picture command this build lacks, or no command at all; `context` is
// "help" for 'dsview help NAME'.
[[noreturn]] void MissingCommand(const std::string& name, const char* context) {
    // With context "help", an unknown topic reads "help: unknown command 'x' ...". With a null
    // context there is no prefix.
    const std::string prefix = context == nullptr ? "" : std::string(context) + ": ";
    // A known picture name gets the build's reason instead of "unknown command". Both cases are
    // UsageErrors, which main turns into ExitUsage.
    for (const char* picture : PictureCommands)
        if (name == picture)
            throw UsageError(prefix + "command '" + name + "' is not in this dsview: " + DSVIEW_PICTURES_MISSING);
    throw UsageError(prefix + "unknown command '" + name + "' (see 'dsview --help')");
}

// Dispatches on argv[1]: the help forms, --version, then a command name. Every path either returns
// an exit status or throws, and main maps the exceptions to exit codes.
int Run(int argc, char** argv) {
    // A bare "dsview" is a usage error, not the general help.
    if (argc < 2) throw UsageError("no command given: usage: dsview COMMAND FILE [options] (see 'dsview --help')");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        // "dsview help A B" is refused. "dsview help" alone falls through to the general help.
        if (argc > 3) throw UsageError("help: one COMMAND at most (see 'dsview --help')");
        if (argc == 3) {
            const std::string topic = argv[2];
            for (const Command* c : Commands)
                if (topic == c->name) {
                    std::cout << c->help;
                    return 0;
                }
            // MissingCommand throws, so an unknown topic never reaches the general help below.
            MissingCommand(topic, "help");
        }
        GeneralHelp(std::cout);
        return 0;
    }
    if (name == "--version") {
        // DSVIEW_VERSION must expand to a string literal for this concatenation.
        std::cout << "dsview (hopscotch) " DSVIEW_VERSION "\n";
        return 0;
    }
    for (const Command* c : Commands)
        if (name == c->name) return c->run(Arguments(argv + 2, argv + argc), std::cout);
    // MissingCommand is [[noreturn]], so Run needs no return statement after it.
    MissingCommand(name, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    // The handlers are installed before Run, so they are in place before any command writes an
    // output.
    InstallOutputSignalHandlers();
    try {
        code = Run(argc, argv);
    } catch (const FileError& e) {
        // Standard output is flushed first, so whatever the command already wrote there leaves
        // before the error message on standard error.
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
    // A failed write to standard output may show only as a bad stream state after this flush. That
    // turns an otherwise successful run into ExitFileProblem.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "dsview: cannot write to standard output\n";
        return ExitFileProblem;
    }
    return code;
}
