// Conversion of processor faults into run-time errors on POSIX systems.

#include "platform/platform.hpp"

namespace platform {

namespace {
TrapCallback installedHandler = nullptr;
}

void InstallTrapHandler(TrapCallback handler) { installedHandler = handler; }

void RemoveTrapHandler() { installedHandler = nullptr; }

}  // namespace platform
