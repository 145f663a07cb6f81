#pragma once

// How this machine runs 32-bit x86 (i386) programs, for the tests of the
// 32-bit Windows program under Wine and of the i686 Linux program.
//
// Some machines execute them natively: the processor runs them and raises
// its x87 and SSE exceptions and its faults with their own trap numbers.
// Others answer "Exec format error" (a kernel without 32-bit emulation);
// there qemu-i386-static runs them. The program computes the same bits
// under it (the canonical ds.dat), but it raises no x87 or SSE exception at
// all, and some faults reach the program without their trap number. The
// tests of faults it does not raise as the processor does are skipped under
// emulation, with the reason; the others run.
//
// The i686 Linux program is simply started by qemu-i386-static. Wine's
// 32-bit loader and the programs it starts are started by the kernel, so
// that qemu-i386-static must be registered with it for 32-bit x86 programs.
// The tests never touch the machine's own binfmt_misc: a run under Wine
// enters a user and mount namespace of its own, mounts a binfmt_misc
// instance there (Linux 6.7 and later give each user namespace its own) and
// registers qemu-i386-static in it. Where the kernel runs 32-bit code
// natively nothing is registered.
//
// HOPSCOTCH_NO_32BIT (set and not "0") makes the tests treat the machine as
// one whose kernel runs no 32-bit x86 code: everything 32-bit goes through
// qemu-i386-static, as on such a machine, and the tests of faults the
// emulator does not raise are skipped.

#include <functional>
#include <string>

namespace i386exec {

// What starting the tiny i386 program (TinyProgram) showed.
enum class Outcome {
    TrapsLikeTheProcessor,  // it ran, and its unmasked x87 division by zero ended it with SIGFPE
    RunsWithoutX87Traps,    // it ran to its end: an emulator runs it
    DoesNotRun,             // it could not start
};

struct Probe {
    Outcome outcome = Outcome::DoesNotRun;
    std::string detail;  // for DoesNotRun: what the start left on standard error, or how it ended
};

// Writes a complete i386 ELF program to `file`: it loads the x87 control
// word 0x1332 (division by zero unmasked), divides 1 by 0 and waits for the
// x87, then exits with 42. A processor ends it there with SIGFPE; an
// emulator that raises no x87 exception lets it exit with 42.
void WriteTinyProgram(const std::string& file);

// Starts the tiny program at `file`; `beforeExec` runs in the child first.
Probe StartTinyProgram(const std::string& file, const std::function<void()>& beforeExec = {});

// Whether HOPSCOTCH_NO_32BIT asks the tests to run no 32-bit code natively.
bool NativeExecutionDisabled();

// Whether this machine runs i386 programs natively, with the processor's
// faults (false under HOPSCOTCH_NO_32BIT); decided once, by the tiny
// program. `why` gets one line when it does not.
bool RunsNatively(std::string* why = nullptr);

// For a forked child just before exec: enters a new user and mount namespace
// whose own binfmt_misc sends i386 ELF programs to QEMU_I386, and then a
// nested user namespace in which the process has its own user and group IDs
// again (so that Wine finds its server and its prefix). Only system calls;
// on failure it writes one line on standard error and ends the child with
// exit code 127.
void EnterPrivateBinfmt();

}  // namespace i386exec
