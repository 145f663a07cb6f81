#pragma once

// The two ways a dsview command fails. Every message is one line and names the
// file it is about; main() prints it on standard error after "dsview: ".

#include <stdexcept>
#include <string>

namespace dsview {

// The input or output file is unusable: missing, unreadable, malformed, or a
// result that fails a check. Exit code 1.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line is wrong: unknown command or option, missing argument.
// Exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int ExitFileProblem = 1;
inline constexpr int ExitUsage = 2;

}  // namespace dsview
