// The program's trap handler meeting one exception, for the exception codes
// that the computation cannot raise itself.
//
//   raise_exception <hex code>   raises that exception code
//   raise_exception sse-overflow | sse-invalid
//                                a real fault of double arithmetic on SSE
//
// Start-up is the program's own (console mode, trap handler, floating-point
// environment); the handler ends the process with the report and the code.
// Exit code 1: the exception came back.

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "runtime/fpu_environment.hpp"
#include "runtime/process_state.hpp"
#include "runtime/trap_handler.hpp"

namespace {

[[gnu::noipa]] double Multiply(double a, double b) { return a * b; }
[[gnu::noipa]] double Divide(double a, double b) { return a / b; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    ConsoleMode = true;
    InstallTrapHandler();
    ResetFpu();

    volatile double sink = 0.0;
    if (std::strcmp(argv[1], "sse-overflow") == 0) {
        sink = Multiply(1e300, 1e300);
    } else if (std::strcmp(argv[1], "sse-invalid") == 0) {
        sink = Divide(0.0, 0.0);
    } else {
        const auto code = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 16));
        ::RaiseException(code, 0, 0, nullptr);
    }
    static_cast<void>(sink);
    return 1;
}
