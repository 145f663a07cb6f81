// The program with exp, sin and cos replaced by stand-ins that cost nothing
// (bench/floor_elementary.hpp): its time is the floor of the run's.

#include "app/run.hpp"
#include "bench/floor_elementary.hpp"
#include "solver/model.hpp"

int main() { RunProgram<ParabolicModel<FloorElementary>>(); }
