/*
 * Storage for the process-wide state; exit code and place stay 0 until HaltWithError.
 */
#include "runtime/process_state.hpp"

bool ConsoleMode = false;
std::int32_t PendingExitCode = 0;
std::uint32_t FailurePlace = 0;
std::uint8_t DefaultFileMode = 2;
char FailureReport[FailureReportSize] = "Runtime error     at 00000000";
