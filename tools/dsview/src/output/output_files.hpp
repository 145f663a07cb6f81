#pragma once

// Writing output files where the shell's `>` would, keeping what `>` keeps,
// and never losing data.
//
// The kernel decides first (output_gate.hpp): every output path is opened
// as `>` opens it, so that the kernel's rules (permissions, protected
// symbolic links and regular files, read-only file systems) refuse what `>`
// would refuse, with the kernel's reason, and the file that open reaches is
// the one written. Then:
//  - an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N), a FIFO or
//    a character device is written through as it is, at its own offset,
//    never renamed over: `>>` keeps what was there, a group redirection its
//    other lines;
//  - a regular file (or the one the open made) is replaced whole: a new
//    file is staged beside it with its owner, group, mode, access control
//    list and extended attributes, and put in place at the commit;
//  - a file that `>` may write but that a new file cannot replace with all
//    it holds (several hard links, a mount point, a directory the user
//    cannot write, another user's file) is written in place, as `>` would,
//    once all of the command's contents are ready, and dsview says so on
//    standard error: for it, old-or-new does not hold.
// Two outputs of one command that are one file are refused before anything
// is written.
//
// The commit puts every staged file in place or none. Where the target
// exists, its name and the temporary's are exchanged in one step, so that
// the previous file is kept under the temporary's name until the end of the
// commit. The directories are flushed, the files written in place are
// written, and only then do the previous files go; the directories are
// flushed once more. The signals that end dsview wait during the commit and
// remove the temporaries at any other moment (output_signals.hpp). A
// failure before the commit point puts every file back as it was; after it
// (a file system that could only rename over the previous file), the
// message says which file is already new. Only a power loss during the
// commit can leave some files new and others previous.

#include <string>
#include <string_view>
#include <vector>

#include "src/output/output_gate.hpp"

namespace dsview {

// The files of one command, written together or not at all.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Removes the temporary files of an output that was not committed, the
    // files the gate made for it and the directories createDirectories made.
    ~OutputFiles();

    // Makes the missing directories on the way to `path` (a series of files
    // gets a directory of its own); they go again if the output fails.
    void createDirectories(const std::string& path);

    // Stages `bytes` for the file `path` names (to be put in place, or
    // written in place, by commit), or writes them straight through to a
    // descriptor, FIFO or device. A FileError naming `path` when that fails,
    // the kernel refuses the path, or it is a file this command already
    // writes.
    void add(const std::string& path, std::string_view bytes);

    // Puts every file in place, or none: see above. A FileError naming the
    // file that failed.
    void commit();

    // How a replaced file is put in place.
    enum class Placing {
        None,       // not yet
        Exchanged,  // with the previous file, now under the temporary's name
        Linked,     // over the previous file, kept by a hard link `backup`
        Created,    // over the empty file the gate made
        Renamed,    // over the previous file, with no way back
        InPlace,    // written into the previous file
    };

private:
    struct Staged {
        std::string named;      // the path as the user gave it
        output::Gate gate;      // the file reached; its descriptor open only when in place
        std::string temporary;  // the new contents until the commit
        std::string inPlace;    // why it is written in place; empty where replaced
        std::string bytes;      // in place: the contents
        Placing placing = Placing::None;
        std::string backup;     // Linked: the previous file's other name
        bool stranded = false;  // the previous file could not be put back
    };

    int Place(Staged& s, std::string& why);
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
// dsview, and makes every signal whose default action ends dsview remove
// the temporary files of OutputFiles first. Called once, at the start.
void InstallOutputSignalHandlers();

// `path` leads to a descriptor, a FIFO, a socket or a device, which is
// written through and has no place for a series of files beside it.
bool OutputIsWrittenThrough(const std::string& path);

}  // namespace dsview
