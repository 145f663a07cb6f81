#pragma once

// A command never writes over one of its inputs: that is refused before
// anything is read.

#include <string>
#include <vector>

#include "src/commands/command_line.hpp"

namespace dsview {

// Refuses (a UsageError naming the command, exit 2) an output that is one of
// the inputs: the same path, or the same file by device and inode (a hard or
// symbolic link to it).
void RefuseOutputOverInput(const CommandLine& line, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs);

// Refuses (as above) a standard output that is one of the inputs, as cat
// refuses "input file is output file": `dsview error ds.dat --csv >> ds.dat`
// would write into the file it reads. For every command that writes its
// result to standard output.
void RefuseStandardOutputOverInput(const CommandLine& line, const std::vector<std::string>& inputs);

}  // namespace dsview
