/*
 * Reads --show, defaulting to solution, and maps it to Shown; any other value goes to line.fail
 * with the text.
 */
#include "src/commands/shown_option.hpp"

#include <string>

namespace dsview {

Shown ShownOption(const CommandLine& line) {
    const std::string show = line.value("--show").value_or("solution");
    if (show == "solution") return Shown::Solution;
    if (show == "error") return Shown::Error;
    line.fail("--show takes solution or error, not '" + show + "'");
}

}  // namespace dsview
