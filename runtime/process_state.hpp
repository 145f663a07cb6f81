#pragma once

// Process-wide state of the program frame. Each item exists once and lives
// for the whole run.

#include <cstdint>

// The failure report goes to standard output; the entry sets it before any
// other step.
extern bool ConsoleMode;

// The code handed to the system when the process ends; only HaltWithError
// changes it.
extern std::int32_t PendingExitCode;

// Where a failure was detected; 0 while there is none.
extern std::uint32_t FailurePlace;

// Default file-open mode while the solver runs; bits 4-6 are the sharing
// field consulted when the result file is created.
extern std::uint8_t DefaultFileMode;

inline constexpr std::uint32_t FailureReportSize = 30;

// "Runtime error     at 00000000" and a NUL byte, filled in place.
extern char FailureReport[FailureReportSize];
