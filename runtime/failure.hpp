#pragma once

// The program's single way out after a failure, and the orderly end shared
// with a normal run.

#include <cstdint>

// Records the run-time error code and the (non-zero) place and ends the
// process through Shutdown. Nothing is unwound.
[[noreturn]] void HaltWithError(std::uint8_t code, std::uint32_t place);

// Writes the failure report when a place is set, removes the trap handler and
// ends the process with PendingExitCode.
[[noreturn]] void Shutdown();

// Fills FailureReport from PendingExitCode and FailurePlace.
void FormatFailureReport();

// Writes the 30 report bytes, then CR LF, to standard output; failures of
// either write are ignored.
void WriteFailureReport();
