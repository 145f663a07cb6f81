#pragma once

// Writing a finished output file in one go. A path that cannot be written
// (missing directory, no permission, a directory, a full disk) is a
// FileError naming that path; a partly written file is removed.

#include <string>
#include <string_view>

namespace dsview {

void WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace dsview
