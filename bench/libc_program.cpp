// The program built on the C library's expl, sinl and cosl: the same run
// entry and model as hopscotch, for timing whole runs side by side
// (bench/compare_runs.sh). Not in the program.

#include "app/run.hpp"
#include "bench/libc_elementary.hpp"
#include "solver/model.hpp"

int main() { RunProgram<ParabolicModel<LibcElementary>>(); }
