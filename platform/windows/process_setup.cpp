// Process state the run relies on, set before the run order starts.

#include <cstdint>

#include "output/io_result.hpp"
#include "platform/platform.hpp"

namespace {

// mingw keeps thread-local variables in storage that the compiler's run-time
// library allocates from the heap on a thread's first access to each of them.
// The pending input/output code is first read inside the run, which allocates
// nothing; touching it while the C runtime starts the process moves that one
// allocation ahead of the run.
[[maybe_unused]] const bool IoResultStorageReady = [] {
    static_cast<void>(*static_cast<volatile std::int32_t*>(&IoResult));
    return true;
}();

}  // namespace

namespace platform {

// Standard handles need no preparation: a missing one only makes the report
// go nowhere, which the program tolerates.
void PrepareProcess() {}

}  // namespace platform
