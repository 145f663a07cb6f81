#pragma once

// The --show option of `plot` and `animate`.

#include "src/commands/command_line.hpp"
#include "src/pictures/shown_field.hpp"

namespace dsview {

// solution (the default) or error.
Shown ShownOption(const CommandLine& line);

}  // namespace dsview
