#pragma once

// Opening and reading a result file from disk. Anything that stops the file
// from being read at all (missing, a directory or other non-regular file,
// no permission, a read error) is a FileError naming the file; what the
// bytes say is left to DecodeResultBytes and the checks.

#include <string>

#include "src/reading/result_data.hpp"

namespace dsview {

ResultContents ReadResultFile(const std::string& path);

}  // namespace dsview
