#include "runtime/trap_handler.hpp"

#include "runtime/failure.hpp"
#include "runtime/fpu_environment.hpp"
#include "platform/platform.hpp"

void TrapHandler(std::uint8_t code, std::uint32_t place) {
    // Clear the pending exception before any other floating-point
    // instruction runs.
    ResetFpu();
    HaltWithError(code, place);
}

void InstallTrapHandler() { platform::InstallTrapHandler(&TrapHandler); }

void RemoveTrapHandler() { platform::RemoveTrapHandler(); }
