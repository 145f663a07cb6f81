// Process state the run relies on, set before the run order starts.

#include "platform/platform.hpp"

namespace platform {

void PrepareProcess() {}

}  // namespace platform
