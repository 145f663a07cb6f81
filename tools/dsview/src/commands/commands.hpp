#pragma once

// The dsview commands. Each takes the arguments after its name, writes its
// result to `out` (files it is told to write go to disk), and reports trouble
// by throwing FileError or UsageError. The return value is the exit code.

#include <ostream>
#include <string>
#include <vector>

namespace dsview {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;  // one line for the general help
    const char* help;     // the command's own --help text
    int (*run)(const Arguments& arguments, std::ostream& out);
};

extern const Command InfoCommand;
extern const Command CheckCommand;
extern const Command ErrorCommand;
extern const Command ExportCommand;
extern const Command PlotCommand;
extern const Command HistoryCommand;
extern const Command CompareCommand;
extern const Command AnimateCommand;
extern const Command ReportCommand;

}  // namespace dsview
