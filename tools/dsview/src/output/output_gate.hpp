#pragma once

// The kernel's gate: an output path is opened as the shell's `>` opens it
// (O_WRONLY | O_CREAT, without O_TRUNC, the kernel following its symbolic
// links), so that the kernel decides with its own rules (permissions,
// fs.protected_symlinks, fs.protected_regular, a read-only file system, a
// running program) whether dsview may write there, and which file that is.
// No link is resolved by hand; only a name of an open descriptor
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is recognised as such first.

#include <string>

#include <sys/stat.h>

namespace dsview::output {

struct Gate {
    enum class Kind {
        OwnDescriptor,  // one of dsview's descriptors, written at its own offset
        Stream,         // a FIFO, a device or another process's descriptor, opened
        File,           // a regular file, replaced or written in place
    } kind = Kind::File;
    int fd = -1;            // the descriptor written, or the file the gate reached
    bool ownsFd = false;    // the gate opened `fd` and closes it
    bool created = false;   // File: the gate's open made the file
    struct stat info {};    // File: the file reached
    std::string target;     // File: its name, as the kernel reached it
    std::string inPlace;    // File: why it cannot be replaced; empty where it can
};

// Opens `named` as `>` would; a FileError with the kernel's reason where it
// refuses. The gate owns its descriptor until Close.
Gate OpenAsTheShell(const std::string& named);
void Close(Gate& gate);

// Removes the file the gate made, where it is still the one at its name.
void RemoveCreated(const Gate& gate);

// `named` leads to a descriptor, a FIFO, a socket or a device: it is written
// through, and cannot hold a series of files beside it.
bool WrittenThrough(const std::string& named);

// Where a new file sits beside `target` until the commit.
std::string DirectoryOf(const std::string& target);

[[noreturn]] void CannotCreate(const std::string& path, int error);
[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason);
[[noreturn]] void CannotWrite(const std::string& path, int error);

}  // namespace dsview::output
