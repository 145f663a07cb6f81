// Traps in WebAssembly under Node.js: no signals.
//
// The floating-point traps of the computation come from the software
// extended type, which calls the program's hook itself at the operation that
// raised them (app/fpu_environment_soft.cpp).
//
// What the processor faults are elsewhere, the WebAssembly engine's traps
// are here: unreachable code, an access outside the memory, an integer
// division by zero, an exhausted call stack. Each ends main() with a
// JavaScript exception, which runtime_traps.js turns into a call of
// hopscotch_runtime_trap while the handler is installed. A store through a
// null pointer is no fault at all in WebAssembly: address 0 is memory like
// any other.

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/stack.h>

#include <cstdint>

#include "platform/platform.hpp"

namespace platform {

namespace {

TrapCallback installedHandler = nullptr;

// The stack pointer when the handler was installed. The stack lies first
// in memory (linked with --stack-first) and grows down towards address 0,
// so an overflow runs off the bottom of the memory and traps at once,
// without touching the program's data.
std::uintptr_t stackTop = 0;

// A stack pointer this close to address 0, or above the top (it wrapped
// round below 0), belongs to a stack that overflowed.
constexpr std::uintptr_t StackSlack = std::uintptr_t{64} * 1024;

// The kinds runtime_traps.js tells apart.
enum RuntimeTrap : int {
    Unreachable = 1,
    OutOfBounds = 2,
    DivideByZero = 3,
    IntegerOverflow = 4,
    CallStackExhausted = 5,
};

// The run-time error code of a trap: the code of the processor fault of the
// same kind.
std::uint8_t TrapCode(int kind, std::uintptr_t stackPointer) {
    switch (kind) {
        case Unreachable:
            return 255;  // as an illegal instruction
        case OutOfBounds:
            if (stackPointer < StackSlack || stackPointer > stackTop) return 202;
            return 216;  // access violation
        case DivideByZero:
            return 200;
        case IntegerOverflow:
            return 215;
        case CallStackExhausted:
            return 202;
        default:
            return 255;
    }
}

}  // namespace

}  // namespace platform

// Tells runtime_traps.js where the handler's stack begins (0: disarmed).
EM_JS(void, ArmRuntimeTraps, (std::uintptr_t stackPointer), { Module['hopscotchTrapStack'] = stackPointer; });

namespace platform {

void InstallTrapHandler(TrapCallback handler) {
    installedHandler = handler;
    stackTop = emscripten_stack_get_current();
    ArmRuntimeTraps(stackTop);
}

void RemoveTrapHandler() {
    installedHandler = nullptr;
    ArmRuntimeTraps(0);
}

}  // namespace platform

// Called by runtime_traps.js: `kind` names the trap, `place` is the byte
// offset of the trapping instruction in the .wasm file (0: not known),
// `stackPointer` where
// the run's stack stood. Does not return while a handler is installed.
extern "C" EMSCRIPTEN_KEEPALIVE void hopscotch_runtime_trap(int kind, std::uint32_t place,
                                                            std::uintptr_t stackPointer) {
    using namespace platform;
    const TrapCallback handler = installedHandler;
    if (handler == nullptr) return;
    const std::uint32_t offset = place != 0 ? ImageOffset(reinterpret_cast<const void*>(std::uintptr_t{place})) : 0;
    handler(TrapCode(kind, stackPointer), offset != 0 ? offset : 1);
}
