/*
 * Refuses, through line.fail, any output that is one of the inputs, before the command reads or
 * writes anything. A named output matches an input when both resolve to the same weakly canonical
 * path, or when both exist and share device and inode. Standard output matches when it is a
 * regular file with an input's device and inode.
 */
#include "src/commands/output_over_input.hpp"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "src/reading/shown_name.hpp"

namespace dsview {

void RefuseOutputOverInput(const CommandLine& line, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs) {
    for (const std::string& output : outputs) {
        struct stat outputInfo {};
        const bool outputExists = ::stat(output.c_str(), &outputInfo) == 0;
        for (const std::string& input : inputs) {
            std::error_code error;
            // A canonicalisation error leaves the path match false, so the device and inode test
            // decides.
            bool same = std::filesystem::weakly_canonical(output, error) ==
                        std::filesystem::weakly_canonical(input, error) && !error;
            struct stat inputInfo {};
            if (!same && outputExists && ::stat(input.c_str(), &inputInfo) == 0)
                same = inputInfo.st_dev == outputInfo.st_dev && inputInfo.st_ino == outputInfo.st_ino;
            if (same)
                line.fail("output '" + ShownName(output) + "' is the input file '" + ShownName(input) +
                          "': refusing to write over it");
        }
    }
}

void RefuseStandardOutputOverInput(const CommandLine& line, const std::vector<std::string>& inputs) {
    struct stat outputInfo {};
    // A pipe, terminal or device on standard output is never compared; only a regular file can be
    // an input file here.
    if (::fstat(STDOUT_FILENO, &outputInfo) != 0 || !S_ISREG(outputInfo.st_mode)) return;
    for (const std::string& input : inputs) {
        struct stat inputInfo {};
        if (::stat(input.c_str(), &inputInfo) == 0 && inputInfo.st_dev == outputInfo.st_dev &&
            inputInfo.st_ino == outputInfo.st_ino)
            line.fail("standard output is the input file '" + ShownName(input) + "': refusing to write over it");
    }
}

}  // namespace dsview
