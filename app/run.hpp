#pragma once

// The entry's run order, over the model problem chosen at compile time.

#include "runtime/failure.hpp"
#include "runtime/fpu_environment.hpp"
#include "runtime/process_state.hpp"
#include "runtime/trap_handler.hpp"
#include "platform/platform.hpp"
#include "solver/solve_problem.hpp"

inline constexpr char ResultFileName[] = "ds.dat";

template <class Model>
[[noreturn]] void RunProgram() {
    platform::PrepareProcess();
    ConsoleMode = true;
    InstallTrapHandler();
    DefaultFileMode = 2;
    ResetFpu();
    SolveProblem<Model>(ResultFileName);
    Shutdown();
}
