#pragma once

// The entry's run order, over the model problem chosen at compile time.

#include "app/failure.hpp"
#include "app/fpu_environment.hpp"
#include "app/process_state.hpp"
#include "app/trap_handler.hpp"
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
