// Says whether this machine runs the 32-bit Windows program's tests: exit 0
// if it executes 32-bit x86 programs, else exit 1 and one line on standard
// output saying why.

#include <iostream>
#include <string>

#include "tests/windows/wine.hpp"

int main() {
    std::string why;
    if (wintest::Runs32BitPrograms(&why)) return 0;
    std::cout << why << " -- its tests are reported as skipped\n";
    return 1;
}
