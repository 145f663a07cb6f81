// How this machine runs the 32-bit Windows program's tests.
//
//   windows_i386_probe
//       one line on standard output: natively, under qemu-i386-static, or
//       not at all and why; exit 0 if they run, 1 if not
//   windows_i386_probe --run <program> [<argument>...]
//       starts the program where 32-bit x86 programs run as in the tests:
//       in the namespace with qemu-i386-static where the tests use it (the
//       Wine prefix's boot sets up the prefix's 32-bit half so)

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "tests/windows/wine.hpp"

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        wintest::Runs32BitPrograms();  // decided here, before this process enters any namespace
        wintest::Enter32BitExecution();
        ::execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        return 127;
    }
    if (argc != 1) {
        std::cerr << "usage: windows_i386_probe [--run <program> [<argument>...]]\n";
        return 2;
    }
    std::cout << wintest::HowThe32BitProgramsRun() << '\n';
    return wintest::Runs32BitPrograms() ? 0 : 1;
}
