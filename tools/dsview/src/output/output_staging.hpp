#pragma once

// Staging: a new file's contents go to a temporary file beside the file
// they replace, with everything `>` would have kept of it (owner, group,
// mode, access control list, extended attributes), and onto the device,
// before the commit puts it in place.

#include <string>
#include <string_view>

#include "src/output/output_gate.hpp"

namespace dsview::output {

struct StagedFile {
    std::string temporary;  // the new contents, flushed; empty where not staged
    std::string inPlace;    // why the file must be written in place instead
};

// Stages `bytes` for the file the gate reached. Where what the file holds
// besides its bytes cannot be carried over, nothing is staged and
// `inPlace` says why; a FileError naming `named` where staging fails.
StagedFile Stage(const std::string& named, const Gate& gate, std::string_view bytes);

// Writes all of `bytes` to `fd`, waiting where a non-blocking descriptor is
// full; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);

// Empties the file and writes `bytes` from its start, as `>` does; 0 or the
// errno.
int WriteInPlace(int fd, std::string_view bytes);

// 0 once the directory's entries are on the device, or the errno. A file
// system that cannot flush a directory (EINVAL) has nothing to flush.
int SyncDirectory(const std::string& dir);

// A hidden name beside `target` for a temporary or a kept previous file.
std::string NameBeside(const std::string& target);

}  // namespace dsview::output
