// The whole program over one fault-injecting model: FAULT_KIND, given when
// compiling, names it (see fault_models.hpp). Built once for each model.

#include "app/run.hpp"
#include "tests/traps/fault_models.hpp"

#ifndef FAULT_KIND
#error "compile with -DFAULT_KIND=<model>, one of faults::Expectations"
#endif

int main() { RunProgram<faults::FAULT_KIND>(); }
