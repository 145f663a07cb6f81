#pragma once

// The target of the i686 program's tests, included ahead of the drivers'
// sources (run_test.cpp, tests/traps/fault_program_test.cpp): decided when
// the tests run, not when they are built. Where this machine runs 32-bit x86
// programs with the processor's faults they start the programs themselves
// and every test runs; elsewhere qemu-i386-static starts them, and the fault
// programs whose faults it does not raise as the processor does are
// reported as skipped, with the reason.

#include <string>

namespace i686target {

// "" where the programs run natively, else the emulator.
std::string Launcher();

// Under the emulator, "Kind: reason|Kind: reason" for those fault programs;
// else "".
std::string SkippedFaults();

}  // namespace i686target

#define PROGRAM_LAUNCHER i686target::Launcher()
#define TARGET_SKIPPED_FAULTS i686target::SkippedFaults()
