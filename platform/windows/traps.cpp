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

#if defined(_M_X64) || defined(__x86_64__)
// x86-64: MXCSR is a field of the context; the x87 and SSE state is in
// FltSave, the processor's 64-bit FXSAVE image.
std::uint32_t SseControlOf(const CONTEXT& context) {
    if ((context.ContextFlags & CONTEXT_FLOATING_POINT) != CONTEXT_FLOATING_POINT) return 0;
    return context.MxCsr;
}

// The address of the x87 instruction that failed: an x87 exception is
// reported at the next waiting floating-point instruction, which may lie in
// another function; the unit keeps the failing instruction's address (the
// 64-bit FIP of the FXSAVE64 image: ErrorOffset, ErrorSelector and the word
// after it). Null where the context holds no x87 state.
const void* FailingX87Instruction(const CONTEXT& context) {
    if ((context.ContextFlags & CONTEXT_FLOATING_POINT) != CONTEXT_FLOATING_POINT) return nullptr;
    const XMM_SAVE_AREA32& image = context.FltSave;
    // Only while an unmasked exception is pending (error summary, bit 7)
    // does the unit's instruction pointer name the failing instruction.
    if ((image.StatusWord & 0x80u) == 0) return nullptr;
    const std::uint64_t fip = static_cast<std::uint64_t>(image.ErrorOffset) |
                              static_cast<std::uint64_t>(image.ErrorSelector) << 32 |
                              static_cast<std::uint64_t>(image.Reserved1) << 48;
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(fip));
}
#else
// i386: MXCSR in the processor's FXSAVE image of the faulting context.
constexpr std::size_t MxcsrOffset = 24;

std::uint32_t SseControlOf(const CONTEXT& context) {
    if ((context.ContextFlags & CONTEXT_EXTENDED_REGISTERS) != CONTEXT_EXTENDED_REGISTERS) return 0;
    const BYTE* image = context.ExtendedRegisters + MxcsrOffset;
    return static_cast<std::uint32_t>(image[0]) | static_cast<std::uint32_t>(image[1]) << 8 |
           static_cast<std::uint32_t>(image[2]) << 16 | static_cast<std::uint32_t>(image[3]) << 24;
}

// The 32-bit system reports an x87 exception at the failing instruction
// itself.
const void* FailingX87Instruction(const CONTEXT&) { return nullptr; }
#endif

// The exception codes of the x87's own faults.
bool IsX87Exception(DWORD code) { return code >= 0xC000008D && code <= 0xC0000093; }

#if defined(_M_X64) || defined(__x86_64__)
// The 64-bit C run-time library wraps main in a frame handler that resumes
// execution after some fault codes (a fault of the x87 register stack, array
// bounds, integer overflow): the faulting instruction would run again and
// again and the fault never reach the top-level filter. A vectored handler
// sees every exception before any frame handler: it hands faults (severity
// "error") to the system's UnhandledExceptionFilter at once, which offers
// them to an attached debugger and then calls TrapFilter, as the system does
// for the 32-bit program at the end of the search.
void* faultsFirst = nullptr;

LONG CALLBACK FaultsFirst(EXCEPTION_POINTERS* pointers) {
    if ((pointers->ExceptionRecord->ExceptionCode >> 30) != 3) return EXCEPTION_CONTINUE_SEARCH;
    const LONG answer = ::UnhandledExceptionFilter(pointers);
    return answer == EXCEPTION_CONTINUE_EXECUTION ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

void InstallFirstChanceHandler() {
    if (faultsFirst == nullptr) faultsFirst = ::AddVectoredExceptionHandler(1, &FaultsFirst);
}

void RemoveFirstChanceHandler() {
    if (faultsFirst != nullptr) ::RemoveVectoredExceptionHandler(faultsFirst);
    faultsFirst = nullptr;
}
// After a stack overflow only a few KiB of the thread's stack are left,
// enough for the dispatch and the filter but not for the way out through
// ExitProcess. The callback never returns, so it runs on a stack of its own.
alignas(16) char callbackStack[64 * 1024];

[[noreturn]] void RunCallback(TrapCallback handler, std::uint8_t code, std::uint32_t place) {
    // Microsoft x64 convention: arguments in rcx and edx, 32 bytes of shadow
    // space above the return address, rsp 16-byte aligned at the call.
    char* top = callbackStack + sizeof callbackStack - 32;
    asm volatile(
        "mov %0, %%rsp\n\t"
        "call *%1"
        :
        : "r"(top), "r"(handler), "c"(static_cast<std::uint32_t>(code)), "d"(place)
        : "memory");
    __builtin_unreachable();
}
#else
void InstallFirstChanceHandler() {}
void RemoveFirstChanceHandler() {}

void RunCallback(TrapCallback handler, std::uint8_t code, std::uint32_t place) { handler(code, place); }
#endif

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
    const void* place = record.ExceptionAddress;
    if (IsX87Exception(record.ExceptionCode) && pointers->ContextRecord != nullptr) {
        const void* failing = FailingX87Instruction(*pointers->ContextRecord);
        if (failing != nullptr) place = failing;
    }
    const std::uint32_t offset = ImageOffset(place);
    RunCallback(handler, code, offset != 0 ? offset : 1);  // ends the process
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
    InstallFirstChanceHandler();
}

void RemoveTrapHandler() {
    RemoveFirstChanceHandler();
    if (filterInstalled) {
        ::SetUnhandledExceptionFilter(previousFilter);
        filterInstalled = false;
        previousFilter = nullptr;
    }
    installedHandler = nullptr;
}

}  // namespace platform
