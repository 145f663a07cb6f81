#pragma once

#include <cstdint>

// The pending input/output error code: 0 while no file operation has failed,
// set by a failed operation, never cleared by the program. The program has
// one thread, and the value is that thread's; a plain variable, so it needs
// no per-thread storage (which the Windows C runtime would allocate from the
// heap at the first access, inside the run).
extern std::int32_t IoResult;
