// Conversion of processor faults into run-time errors on POSIX systems.
//
// SIGFPE, SIGSEGV, SIGBUS and SIGILL are caught on an alternate stack, so a
// stack overflow is caught as well. The handler names the fault by its
// run-time error code and its place by an image offset, and hands both to the
// program's callback, which ends the process: it never returns into the
// faulting code. Nothing is unwound; the run holds nothing that would need it.
// A debugger attached to the process sees each fault before the handler does.
//
// The place is the address of the faulting instruction. For an x87 exception
// the processor traps only at the next waiting floating-point instruction,
// which may be far from the one that failed (in another function, after a
// return); the x87 unit keeps the address of the failing instruction itself,
// and the place is that one. On arm64 and riscv64 every fault is precise: the
// place is the program counter. (Floating-point faults of the computation do
// not arrive as signals there: the software extended type traps by itself.)
// The registers are read on Linux only (layer.hpp). On any other machine or
// system the handler reads none and takes what POSIX says the signal gives:
// the faulting instruction's address for SIGILL and SIGFPE (for an x87
// exception, the instruction at which the x87 trapped), the faulting memory
// address for SIGSEGV and SIGBUS. A stack overflow is then told by that
// address alone, against the stack's size limit; and a privileged x86
// instruction cannot be told from an access violation (216).

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>

#include "platform/platform.hpp"
#include "platform/posix/layer.hpp"
#include "platform/posix/trap_codes.hpp"

#if HOPSCOTCH_LINUX_LAYER
#include <ucontext.h>
#endif

namespace platform {

namespace {

constexpr int CaughtSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
constexpr std::size_t CaughtCount = sizeof CaughtSignals / sizeof CaughtSignals[0];

// Room for the kernel's signal frame (a few KiB with AVX-512 state) and the
// callback's path to _exit. Static: installing allocates nothing.
constexpr std::size_t AlternateStackSize = std::size_t{64} * 1024;
alignas(64) char alternateStack[AlternateStackSize];

struct sigaction previousActions[CaughtCount];
TrapCallback installedHandler = nullptr;

// An address near the top of the stack of the thread that installed the
// handler; a SIGSEGV between the stack pointer and here is a stack overflow.
std::uintptr_t stackTop = 0;

// How far the stack may grow below stackTop, from its size limit; used where
// the stack pointer of the interrupted code is not read.
std::uintptr_t stackReach = 0;

// How far below the stack pointer a fault still counts as the stack's: a
// push, a call, the red zone, a probe of a large frame.
constexpr std::uintptr_t StackSlack = std::uintptr_t{64} * 1024;

// The registers of the interrupted code that the handler needs.
struct Interrupted {
    std::uintptr_t pc = 0;
    std::uintptr_t sp = 0;
    long trapNumber = -1;
    std::uintptr_t x87Instruction = 0;  // last x87 instruction, 0 if not known
};

Interrupted ReadContext(const void* context, const siginfo_t* info) {
    Interrupted r;
#if !HOPSCOTCH_LINUX_LAYER
    // POSIX alone: the signal's own address, and no stack pointer (see
    // OnFault).
    (void)context;
    r.pc = reinterpret_cast<std::uintptr_t>(info->si_addr);
#else
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    r.trapNumber = static_cast<long>(uc->uc_mcontext.gregs[REG_TRAPNO]);
    if (uc->uc_mcontext.fpregs != nullptr) r.x87Instruction = uc->uc_mcontext.fpregs->rip;
#elif defined(__i386__)
    r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
    r.trapNumber = static_cast<long>(uc->uc_mcontext.gregs[REG_TRAPNO]);
    if (uc->uc_mcontext.fpregs != nullptr) r.x87Instruction = uc->uc_mcontext.fpregs->ipoff;
#elif defined(__aarch64__)
    r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
    r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#elif defined(__riscv) && __riscv_xlen == 64
    r.pc = static_cast<std::uintptr_t>(uc->uc_mcontext.__gregs[REG_PC]);
    r.sp = static_cast<std::uintptr_t>(uc->uc_mcontext.__gregs[REG_SP]);
#else
    // A machine whose registers we do not read: the signal's own address,
    // and no stack pointer (see OnFault).
    (void)uc;
    r.pc = reinterpret_cast<std::uintptr_t>(info->si_addr);
#endif
#endif
    (void)info;
    return r;
}

// Whether the interrupted code's registers are read on this machine.
constexpr bool RegistersKnown =
#if HOPSCOTCH_LINUX_LAYER && \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || (defined(__riscv) && __riscv_xlen == 64))
    true;
#else
    false;
#endif

#if HOPSCOTCH_LINUX_LAYER && (defined(__i386__) || defined(__x86_64__))
bool IsPrefix(unsigned char byte) {
    switch (byte) {
        case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65:
        case 0x66: case 0x67: case 0xF2: case 0xF3:
            return true;
        default:
#if defined(__x86_64__)
            return byte >= 0x40 && byte <= 0x4F;  // REX
#else
            return false;
#endif
    }
}

// HLT, CLI, STI, IN, OUT, INS, OUTS, and CLTS, INVD, WBINVD, MOV to or from
// control and debug registers, RDMSR, WRMSR: the instructions that raise a
// general-protection fault in user mode because they are privileged.
bool IsPrivilegedInstruction(const unsigned char* p) {
    for (int n = 0; n < 4 && IsPrefix(*p); ++n) ++p;
    const unsigned char op = p[0];
    if (op == 0xF4 || op == 0xFA || op == 0xFB) return true;
    if ((op >= 0x6C && op <= 0x6F) || (op >= 0xE4 && op <= 0xE7) || (op >= 0xEC && op <= 0xEF)) return true;
    if (op != 0x0F) return false;
    const unsigned char op2 = p[1];
    return op2 == 0x06 || op2 == 0x08 || op2 == 0x09 || (op2 >= 0x20 && op2 <= 0x23) || op2 == 0x30 ||
           op2 == 0x32;
}

// A general-protection fault: Linux's report of an instruction that faulted
// without a memory address.
bool IsGeneralProtectionFault(const siginfo_t* info, long trapNumber) {
    return info->si_code == SI_KERNEL && trapNumber == posix::TrapGeneralProtection;
}
#else
// Elsewhere a privileged instruction arrives as SIGILL with its own si_code,
// or (x86 without the registers) cannot be told from an access violation.
bool IsPrivilegedInstruction(const unsigned char*) { return false; }
bool IsGeneralProtectionFault(const siginfo_t*, long) { return false; }
#endif

void RestoreActions() {
    for (std::size_t n = 0; n < CaughtCount; ++n) ::sigaction(CaughtSignals[n], &previousActions[n], nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    const Interrupted at = ReadContext(context, info);
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);

    posix::FaultFacts facts{signal, info->si_code, at.trapNumber, false, false};
    if (signal == SIGSEGV) {
        // Nothing between the stack pointer and the top of the stack can
        // fault but for an overflow: the stack pointer has left the mapping.
        // Without the stack pointer, the stack's whole reach under its size
        // limit stands in for it.
        const std::uintptr_t lowestStack = RegistersKnown ? at.sp : stackTop - stackReach;
        facts.stackOverflow = stackTop != 0 && address < stackTop && address + StackSlack >= lowestStack;
        // A general-protection fault comes without an address; the
        // instruction itself says whether it was a privileged one.
        facts.privileged = IsGeneralProtectionFault(info, at.trapNumber) &&
                           IsPrivilegedInstruction(reinterpret_cast<const unsigned char*>(at.pc));
    }
    const std::uint8_t code = posix::TrapCodeFor(facts);

    const bool fromX87 = signal == SIGFPE && at.trapNumber == posix::TrapX87 && at.x87Instruction != 0;
    const std::uintptr_t where = fromX87 ? at.x87Instruction : at.pc;
    std::uint32_t place = ImageOffset(reinterpret_cast<const void*>(where));
    if (place == 0) place = 1;  // a zero place would suppress the report

    const TrapCallback handler = installedHandler;
    if (handler != nullptr) handler(code, place);

    // Only without a callback, or with one that broke its promise, do we get
    // here: the default actions come back and the faulting instruction runs
    // again, this time ending the process by its signal.
    RestoreActions();
}

}  // namespace

void InstallTrapHandler(TrapCallback handler) {
    if (installedHandler != nullptr) {  // installed already: only the callback changes
        installedHandler = handler;
        return;
    }
    installedHandler = handler;
    static_cast<void>(posix::ImageBase());  // found here, never first inside the handler
    stackTop = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (!RegistersKnown) {
        // An unlimited stack still ends somewhere: a quarter of the address
        // space below its top is taken as its reach.
        rlimit limit{};
        const std::uintptr_t cap = stackTop / 4;
        stackReach = ::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                             limit.rlim_cur < cap
                         ? static_cast<std::uintptr_t>(limit.rlim_cur)
                         : cap;
    }

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fault while the first is handled is not caught again: the
    // kernel ends the process by that signal.
    sigemptyset(&action.sa_mask);
    for (const int signal : CaughtSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t n = 0; n < CaughtCount; ++n) ::sigaction(CaughtSignals[n], &action, &previousActions[n]);

    // A signal blocked since start-up would bypass the handler.
    ::sigprocmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
}

// Runs inside the handler on the way to the exit: sigaction only, which is
// async-signal-safe.
void RemoveTrapHandler() {
    if (installedHandler == nullptr) return;
    installedHandler = nullptr;
    RestoreActions();
}

}  // namespace platform
