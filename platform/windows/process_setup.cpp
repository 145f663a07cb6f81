// Process state the run relies on, set before the run order starts.

#include "platform/platform.hpp"

namespace platform {

// Standard handles need no preparation: a missing one only makes the report
// go nowhere, which the program tolerates.
void PrepareProcess() {}

}  // namespace platform
