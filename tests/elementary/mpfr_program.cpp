// The program with MPFR's correctly rounded exp, sin and cos in place of its
// own: the same run entry, the same model, a different elementary policy.
// Its ds.dat must be byte for byte the program's.

#include "app/run.hpp"
#include "solver/model.hpp"
#include "tests/elementary/mpfr_oracle.hpp"

int main() { RunProgram<ParabolicModel<elementary_test::MpfrElementary>>(); }
