#pragma once

// The few operating-system services the program needs, behind one small
// interface. Each system has its own implementation in this directory; the
// rest of the program sees only these declarations.

#include <cstdint>

namespace platform {

// Puts the process into the state the run relies on before anything else
// happens (standard descriptors, signal dispositions); nothing visible.
void PrepareProcess();

// A file or device handle. Wide enough for a POSIX descriptor and for a
// Windows HANDLE.
using FileHandle = std::intptr_t;

inline constexpr FileHandle InvalidHandle = -1;

// Sharing flags for CreateResultFile: which access other processes keep
// while the file is open. Systems without mandatory sharing ignore them.
inline constexpr std::uint32_t ShareRead = 1;
inline constexpr std::uint32_t ShareWrite = 2;

// Creates the named file for reading and writing, or cuts an existing one to
// length 0. Gives InvalidHandle on failure; an existing file is then left as
// it was.
FileHandle CreateResultFile(const char* name, std::uint32_t shareMode);

// The process's standard output, or InvalidHandle.
FileHandle StandardOutput();

// One write of `size` bytes. False on failure; otherwise `written` holds the
// number of bytes the system took, which may be fewer than `size`.
bool WriteFile(FileHandle handle, const void* data, std::uint32_t size, std::uint32_t& written);

// Closes the handle. False on failure.
bool CloseFile(FileHandle handle);

// The error code of the call that failed last on this thread, as the
// program reports it (the Windows numbering on every system).
std::int32_t LastError();

// The code of a failure that has no code of its own in that numbering: a
// system error the POSIX layer does not map, and an input/output code whose
// low 8 bits are 0 or a fault's code (which would otherwise end the run as a
// success or as a fault; runtime/exit_codes.hpp). 29 is the Windows code of
// a write fault, a failure of the device in general; no mapped error uses
// it.
inline constexpr std::int32_t ErrorUnlisted = 29;

// Ends the process at once with the exit code; nothing is flushed or
// unwound.
[[noreturn]] void ExitProcess(std::uint32_t code);

// A code address as the place a failure report shows, the same from run to
// run whatever the load address, and the number addr2line takes for the
// program file: on Linux the offset from the image's start in a
// position-independent program, the address itself in one linked for a
// fixed address; on Windows the address in the image as linked (the
// preferred image base plus the offset), wherever ASLR loaded it.
std::uint32_t ImageOffset(const void* address);

// A floating-point or other processor fault converted to a run-time error
// code and the place (image offset) where it happened. The handler does not
// return.
using TrapCallback = void (*)(std::uint8_t code, std::uint32_t place);

void InstallTrapHandler(TrapCallback handler);
void RemoveTrapHandler();

}  // namespace platform
