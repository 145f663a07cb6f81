#pragma once

// The arguments of one dsview command: options (a flag, or an option with a
// value given as "-o OUT", "--format=npy" or "--format npy") and positional
// arguments. "--" ends the options. Wrong use is a UsageError that names the
// command.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dsview {

struct OptionSpec {
    std::string name;         // "--csv", "-o", "--format"
    bool takesValue = false;
};

class CommandLine {
public:
    CommandLine(std::string command, const std::vector<std::string>& arguments, const std::vector<OptionSpec>& options);

    bool helpWanted() const { return help_; }
    bool has(const std::string& option) const { return values_.count(option) != 0; }
    std::optional<std::string> value(const std::string& option) const;
    const std::vector<std::string>& positional() const { return positional_; }

    // Exactly one positional argument, the input file.
    const std::string& inputFile() const;
    // The value of an option that must be there.
    const std::string& required(const std::string& option) const;

    [[noreturn]] void fail(const std::string& what) const;

private:
    std::string command_;
    bool help_ = false;
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

}  // namespace dsview
