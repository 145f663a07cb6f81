// Conversion of processor faults into run-time errors on Windows.
//
// The handler is the process's top-level exception filter: the system's
// UnhandledExceptionFilter calls it for every exception that no frame of the
// program handles (after offering the fault to an attached debugger). It
// maps the exception code to the run-time error code and hands both, with
// the fault address as an image offset, to the program's callback, which
// ends the process.

#include "platform/windows/exception_codes.hpp"

#include <windows.h>

#include "platform/platform.hpp"

namespace platform {

namespace {

TrapCallback installedHandler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
bool filterInstalled = false;
bool trapTaken = false;

// MXCSR, in the processor's FXSAVE image of the faulting context.
constexpr std::size_t MxcsrOffset = 24;

std::uint32_t SseControlOf(const CONTEXT& context) {
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) != CONTEXT_EXTENDED_REGISTERS) return 0;
    const BYTE* image = context.ExtendedRegisters + MxcsrOffset;
    return static_cast<std::uint32_t>(image[0]) | static_cast<std::uint32_t>(image[1]) << 8 |
           static_cast<std::uint32_t>(image[2]) << 16 | static_cast<std::uint32_t>(image[3]) << 24;
}

// Called by the system on the faulting thread, whose stack need not be
// aligned the way the compiler assumes.
[[gnu::force_align_arg_pointer]] LONG WINAPI TrapFilter(EXCEPTION_POINTERS* pointers) {
    const TrapCallback handler = installedHandler;
    // A fault while the callback itself runs goes to the system's own
    // handling instead of round again.
    if (handler == nullptr || trapTaken) return EXCEPTION_CONTINUE_SEARCH;
    trapTaken = true;

    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    const std::uint32_t sseControl = pointers->ContextRecord != nullptr ? SseControlOf(*pointers->ContextRecord) : 0;
    const std::uint8_t code = RunTimeErrorOfException(record.ExceptionCode, sseControl);
    const std::uint32_t offset = ImageOffset(record.ExceptionAddress);
    handler(code, offset != 0 ? offset : 1);  // ends the process
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallTrapHandler(TrapCallback handler) {
    installedHandler = handler;
    trapTaken = false;
    if (!filterInstalled) {
        previousFilter = ::SetUnhandledExceptionFilter(&TrapFilter);
        filterInstalled = true;
    }
}

void RemoveTrapHandler() {
    if (filterInstalled) {
        ::SetUnhandledExceptionFilter(previousFilter);
        filterInstalled = false;
        previousFilter = nullptr;
    }
    installedHandler = nullptr;
}

}  // namespace platform
