/*
 * Writes a finished output in one call through stdio, opened "wb" so an existing file is emptied
 * first; the first errno from write, flush or close is the one reported, and a regular file that
 * failed is removed before the FileError.
 */
#include "src/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "src/dsview_error.hpp"

namespace dsview {

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw FileError("'': empty output file name");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw FileError(path + ": cannot create output file: " + std::strerror(errno));

    int error = 0;
    // An empty output skips fwrite and still leaves an empty file behind.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        // Take away what was left half written, but never a device or the like.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
        throw FileError(path + ": cannot write output file: " + std::strerror(error));
    }
}

}  // namespace dsview
