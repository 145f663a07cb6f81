#pragma once

// Running the program, or a piece of it, as a child process: the exit code,
// the exact bytes on standard output and standard error, and a private
// working directory.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    bool exited = false;   // ended through exit, not by a signal
    int exitCode = -1;     // valid when exited
    int signal = 0;        // the signal that ended it, when !exited
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
};

// How the child's standard output is set up.
enum class StdoutMode { Pipe, Closed, BrokenPipe };

struct ChildOptions {
    std::filesystem::path workingDirectory;          // empty: the current one
    StdoutMode stdoutMode = StdoutMode::Pipe;
    std::function<void()> beforeExec;                 // runs in the child before exec
};

// Starts `program` with `arguments` and waits for it.
ChildResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                       const ChildOptions& options = {});

// Runs `body` in a forked child (after changing to the working directory)
// and waits; a body that returns ends the child with exit code 0.
ChildResult RunInChild(const std::function<void()>& body, const ChildOptions& options = {});

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace testsupport
