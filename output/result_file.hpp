#pragma once

// The result file: fixed-size records appended one platform write at a time.
// An operation reports a failure only through IoResult; the caller runs
// CheckIoResult right after it.

#include <cstdint>

#include "platform/platform.hpp"

inline constexpr std::uint32_t ResultFileNameCapacity = 260;  // 259 characters and a NUL

// Codes of the writer's own.
inline constexpr std::int32_t ErrorFileNotOpen = 5;
inline constexpr std::int32_t ErrorShortWrite = 101;
inline constexpr std::int32_t ErrorCloseNotOpen = 103;
inline constexpr std::int32_t ErrorNameTooLong = 206;

struct ResultFile {
    platform::FileHandle handle;
    bool open;
    bool onStandardOutput;  // empty name: the records go to standard output
    std::uint32_t recordSize;
    char name[ResultFileNameCapacity];
};

// Creates or truncates the named file (an empty name takes standard output).
void OpenResultFile(ResultFile& file, const char* name, std::uint32_t recordSize);

// Appends one record of the file's record size with a single platform write.
// The record is a block of doubles; they go to the file least significant
// byte first on every host.
void WriteRecord(ResultFile& file, const void* record);

// Closes a created file; standard output stays open.
void CloseResultFile(ResultFile& file);

// Returns if IoResult is 0; otherwise ends the run with its exit code
// (FileErrorExitCode: its low 8 bits, never 0 nor a fault's code) and the
// caller's site as the place.
void CheckIoResult();
