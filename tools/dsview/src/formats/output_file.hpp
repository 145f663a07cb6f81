#pragma once

// Writing output files without ever losing data.
//
// What an output path names decides how it is written:
//  - an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N), a FIFO or
//    a character device is written through as it is, at its own offset,
//    never renamed over: `>>` keeps what was there, a group redirection its
//    other lines;
//  - a regular file, or a name where nothing is yet, is replaced whole.
//    Symbolic links are followed (the link stays, its target is replaced,
//    also a target that does not exist yet). A file the user could not
//    write with `>`, and a file with more than one hard link (a new file
//    would part its names), are refused before anything is written.
//
// A replaced file first goes to a temporary file in the target's own
// directory, with the target's mode (and its owner where dsview may set it),
// and is flushed to the device. Only when all of a command's files are
// written in full are they put in place. Where the target exists, its name
// and the temporary's are exchanged in one step, so that the previous file
// is kept under the temporary's name until the end of the commit. The
// directories are then flushed, and only after that do the previous files
// go. SIGINT, SIGTERM, SIGHUP and SIGPIPE wait during the commit. A failure
// at any step of it (a rename refused, a flush failing) puts every file
// back as it was. So after any failure or signal each output is either its
// whole previous version or its whole new one, and no temporary is left.
// Only a power loss during the commit can leave some files new and others
// previous.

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

    // Writes `bytes` to a temporary file beside the file `path` names, or
    // straight through to a descriptor, FIFO or device. A FileError naming
    // `path` when that fails or the target is refused.
    void add(const std::string& path, std::string_view bytes);

    // Puts every file in place, or none: see above. A FileError naming the
    // file that failed, with every target as it was.
    void commit();

    // How a replaced file is put in place.
    enum class Placing {
        None,       // not yet
        Exchanged,  // with the previous file, now under the temporary's name
        Linked,     // over the previous file, kept by a hard link `backup`
        Created,    // where there was no file
        Renamed,    // over the previous file, with no way back
    };

private:
    struct Staged {
        std::string named;      // the path as the user gave it
        std::string target;     // the file replaced: symbolic links followed
        std::string temporary;  // the new contents until the commit
        bool existed = false;   // a previous file is at `target`
        Placing placing = Placing::None;
        std::string backup;     // Linked: the previous file's other name
        bool stranded = false;  // the previous file could not be put back
    };

    int Place(Staged& s);
    void PutBack(Staged& s);
    void Discard();
    void ReleaseSlots();

    std::vector<Staged> staged_;
    std::vector<std::string> createdDirectories_;
    bool done_ = false;  // committed, or cleaned up after a failed commit
};

// One file on its own.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// Ignores SIGXFSZ, so that a file-size limit fails a write instead of ending
// dsview, and removes the temporary files of OutputFiles when SIGINT,
// SIGTERM, SIGHUP or SIGPIPE ends it. Called once, at the start.
void InstallOutputSignalHandlers();

}  // namespace dsview
