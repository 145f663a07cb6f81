#pragma once

#include <cstdint>

// The pending input/output error code of this thread: 0 while no file
// operation has failed, set by a failed operation, never cleared.
extern thread_local std::int32_t IoResult;
