#pragma once

// Writing output files without ever losing data.
//
// Every file a command writes first goes to a temporary file in the
// target's own directory; only when all of a command's files are written in
// full are they renamed into place, one rename each. A write that fails (a
// full device, a file-size limit, a read-only directory) or a signal that
// ends dsview before then leaves every target as it was and no temporary
// behind.

#include <string>
#include <string_view>
#include <vector>

namespace dsview {

// The files of one command, written together or not at all.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Removes the temporary files of an output that was not committed, and
    // the directories createDirectories made for it.
    ~OutputFiles();

    // Makes the missing directories on the way to `path` (a series of files
    // gets a directory of its own); they go again if the output fails.
    void createDirectories(const std::string& path);

    // Writes `bytes` to a temporary file beside `path`. A FileError naming
    // `path` when that fails.
    void add(const std::string& path, std::string_view bytes);

    // Renames every file into place, in the order they were added.
    void commit();

private:
    void ReleaseSlots();

    struct Staged {
        std::string target;
        std::string temporary;
    };
    std::vector<Staged> staged_;
    std::vector<std::string> createdDirectories_;
    bool committed_ = false;
};

// One file on its own.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Ignores SIGXFSZ, so that a file-size limit fails a write instead of ending
// dsview, and removes the temporary files of OutputFiles when SIGINT,
// SIGTERM, SIGHUP or SIGPIPE ends it. Called once, at the start.
void InstallOutputSignalHandlers();

}  // namespace dsview
