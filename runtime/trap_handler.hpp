#pragma once

// Conversion of a floating-point trap into a run-time error.

#include <cstdint>

// Receives every trap of the process while installed: resets the
// floating-point unit and ends the run through HaltWithError.
[[noreturn]] void TrapHandler(std::uint8_t code, std::uint32_t place);

void InstallTrapHandler();
void RemoveTrapHandler();
