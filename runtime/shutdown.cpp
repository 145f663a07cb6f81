// The orderly end of the process, after a normal run or a failure.

#include "runtime/failure.hpp"
#include "runtime/process_state.hpp"
#include "runtime/trap_handler.hpp"
#include "platform/platform.hpp"

void HaltWithError(std::uint8_t code, std::uint32_t place) {
    PendingExitCode = code;
    FailurePlace = place;
    Shutdown();
}

void Shutdown() {
    if (FailurePlace != 0) {
        FormatFailureReport();
        WriteFailureReport();
        FailurePlace = 0;
    }
    // The modules have no shutdown work of their own.
    RemoveTrapHandler();
    platform::ExitProcess(static_cast<std::uint32_t>(PendingExitCode));
}
