#include "src/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "src/dsview_error.hpp"

namespace dsview {

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw FileError("'': empty output file name");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw FileError(path + ": cannot create output file: " + std::strerror(errno));

    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno;
    if (std::fflush(file) != 0 && error == 0) error = errno;
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        std::remove(path.c_str());
        throw FileError(path + ": cannot write output file: " + std::strerror(error));
    }
}

}  // namespace dsview
