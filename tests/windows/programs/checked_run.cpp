// The complete program with two things watched for the whole run:
//
//  - the floating-point environment: every evaluation of the exact solution
//    (all boundary cells of every level, between the file writes) finds the
//    x87 control word and the SSE control bits that start-up loaded;
//  - the heap: nothing of the program allocates once the run has started.
//
// Exit code 90: an allocation during the run; 91: the x87 control word
// changed; 92: the SSE control bits changed; otherwise the program's own.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/run.hpp"
#include "solver/model.hpp"

namespace {

bool runStarted = false;

// Bits 6-7 and 13-15 of the x87 control word are reserved; the unit may
// report bit 6 set whatever was loaded.
constexpr std::uint16_t FpuControlFields = 0x1F3F;

constexpr std::uint32_t SseControlMask = 0xFFC0;  // all but the exception flags
constexpr std::uint32_t SseControlOfRun = (1u << 8) | (1u << 11) | (1u << 12);

std::uint32_t CurrentSseControl() {
    std::uint32_t control = 0;
    asm volatile("stmxcsr %0" : "=m"(control));
    return control;
}

struct WatchedProblem : FixedProblem {
    static double ExactSolution(double x, double y, double t) {
        if ((CurrentFpuControlWord() & FpuControlFields) != FpuControlWord) ::ExitProcess(91);
        if ((CurrentSseControl() & SseControlMask) != SseControlOfRun) ::ExitProcess(92);
        return FixedProblem::ExactSolution(x, y, t);
    }
};

}  // namespace

// Every allocation the program makes itself goes through these (the link
// wraps malloc, calloc and realloc).
extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    if (runStarted) ::ExitProcess(90);
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
    if (runStarted) ::ExitProcess(90);
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size) {
    if (runStarted) ::ExitProcess(90);
    return __real_realloc(block, size);
}
}

int main() {
    runStarted = true;
    RunProgram<WatchedProblem>();
}
