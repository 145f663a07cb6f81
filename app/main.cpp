// The program: solves the fixed model problem and writes ds.dat in the
// current directory. Reads no input and ignores its command line.

#include "app/run.hpp"
#include "solver/model.hpp"

int main() { RunProgram<FixedProblem>(); }
