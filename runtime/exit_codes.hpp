#pragma once

// The exit codes of a failed run. A fault ends the run with the code of its
// kind (the trap tables of the platform layers); a file error with a code
// taken from its error code in the Windows numbering (platform::LastError,
// the writer's own codes). The two sets never meet, so that the exit code
// alone tells a file error from a fault, and neither is ever 0.

#include <cstdint>

// Every code the trap tables give: division by zero (200), range check (201),
// stack overflow (202), overflow (205), underflow or denormal operand (206),
// invalid operation (207), integer overflow (215), access violation (216),
// the end of a Windows console program by Ctrl+C (217), privileged
// instruction (218), any other fault (255).
inline constexpr std::uint8_t FaultExitCodes[] = {200, 201, 202, 205, 206, 207, 215, 216, 217, 218, 255};

// Underflow and denormal operands stay masked in every run, so no run ends
// with 206 as a fault; it is the code of a file name too long.
inline constexpr std::uint8_t MaskedFaultExitCode = 206;

// Whether a fault can end a run with this code: one of FaultExitCodes other
// than the masked one.
bool EndsARunAsAFault(std::uint8_t code);

// ERROR_USER_MAPPED_FILE: another process has the file mapped into its
// memory, so it cannot be cut to length 0. The file is in use, as with a
// sharing violation (ERROR_SHARING_VIOLATION, 32), and ends the run so.
inline constexpr std::int32_t ErrorUserMappedFile = 1224;
inline constexpr std::int32_t ErrorSharingViolation = 32;

// The exit code of a file error: the low 8 bits of its code, except that a
// code whose low 8 bits would read as success (0) or as a fault's code ends
// with platform::ErrorUnlisted (29), and a file mapped by another process
// with the code of a file in use.
std::uint8_t FileErrorExitCode(std::int32_t error);
