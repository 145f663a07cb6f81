/*
 * Splits one command's arguments into a help flag, option values keyed by option name, and
 * positional arguments, all in a single pass in the constructor; the accessors only look the
 * results up afterwards. Every misuse goes through fail, which throws a UsageError naming the
 * command and pointing at its --help. For example, with -o and --fps both taking values, "in.dat
 * --fps=5 -o out.gif" gives the positional "in.dat", and the values "5" for --fps and "out.gif"
 * for -o.
 */
#include "src/commands/command_line.hpp"

#include <algorithm>

#include "src/dsview_error.hpp"

namespace dsview {

CommandLine::CommandLine(std::string command, const std::vector<std::string>& arguments,
                         const std::vector<OptionSpec>& options)
    : command_(std::move(command)) {
    bool optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // A lone "-", anything that does not start with '-', and every argument after "--" count
        // as positional.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Help is recognised for every command, whether or not its option list names it, and
        // parsing carries on after it.
        if (argument == "--help" || argument == "-h") {
            help_ = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> attached;
        // Only long options split at '=': "-o=x" is looked up whole and fails as an unknown
        // option.
        if (const auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }
        const auto spec = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
        if (spec == options.end()) fail("unknown option '" + name + "'");
        if (!spec->takesValue) {
            if (attached) fail("option '" + name + "' takes no value");
            // A flag is stored with an empty value so that has() sees it; when an option is
            // repeated, its last value is the one kept.
            values_[name] = "";
            continue;
        }
        if (attached) {
            values_[name] = *attached;
        } else {
            if (k + 1 >= arguments.size()) fail("option '" + name + "' needs a value");
            // The next argument becomes the value even if it starts with '-', and k skips past it
            // so it is never read as positional.
            values_[name] = arguments[++k];
        }
    }
}

std::optional<std::string> CommandLine::value(const std::string& option) const {
    const auto found = values_.find(option);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

const std::string& CommandLine::inputFile() const {
    if (positional_.empty()) fail("no input FILE given");
    if (positional_.size() > 1) fail("one input FILE expected, got " + std::to_string(positional_.size()));
    return positional_.front();
}

const std::string& CommandLine::required(const std::string& option) const {
    const auto found = values_.find(option);
    if (found == values_.end()) fail("option '" + option + "' is required");
    // An empty value such as "--output=" fails here, although value() would still return it.
    if (found->second.empty()) fail("option '" + option + "' needs a non-empty value");
    return found->second;
}

void CommandLine::fail(const std::string& what) const {
    throw UsageError(command_ + ": " + what + " (see 'dsview " + command_ + " --help')");
}

}  // namespace dsview
