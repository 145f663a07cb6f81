// Traps in WebAssembly: no signals, no handler to install.
//
// The floating-point traps of the computation come from the software
// extended type, which calls the program's hook itself at the operation
// that raised them (app/fpu_environment_soft.cpp).

#include "platform/platform.hpp"

namespace platform {

void InstallTrapHandler(TrapCallback) {}

void RemoveTrapHandler() {}

}  // namespace platform
