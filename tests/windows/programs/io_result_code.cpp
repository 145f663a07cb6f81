// CheckIoResult with the IoResult given as the first argument, through the
// Windows program's own failure path: its report and its exit code. A
// Windows error code whose low 8 bits are 0 or a fault's code must end the
// process with neither.

#include <cstdint>
#include <cstdlib>

#include "output/io_result.hpp"
#include "output/result_file.hpp"
#include "platform/platform.hpp"
#include "runtime/process_state.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    platform::PrepareProcess();
    ConsoleMode = true;
    IoResult = static_cast<std::int32_t>(std::strtol(argv[1], nullptr, 10));
    CheckIoResult();
    return 3;  // IoResult 0: the check returned
}
