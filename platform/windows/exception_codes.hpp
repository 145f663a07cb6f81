#pragma once

// Run-time error codes of the Windows exception codes.

#include <cstdint>

namespace platform {

// The run-time error code for an exception code. Faults of the SSE unit
// arrive as one code for all kinds; `sseControl`, the MXCSR of the faulting
// context (0 when unknown), tells which kind it was, so that they get the
// codes of the same faults on the x87.
std::uint8_t RunTimeErrorOfException(std::uint32_t exceptionCode, std::uint32_t sseControl);

}  // namespace platform
