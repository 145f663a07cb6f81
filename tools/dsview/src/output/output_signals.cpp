#include "src/output/output_signals.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <unistd.h>

#include "src/output/output_files.hpp"

namespace dsview::output {

namespace {

constexpr int TemporarySlots = 1024;
std::atomic<char*> Temporaries[TemporarySlots];
constexpr int DirectorySlots = 64;
std::atomic<char*> Directories[DirectorySlots];

// Signals the program itself raises at an instruction (a fault) cannot wait:
// held, the kernel would end dsview at once. They are handled, not held.
constexpr int Synchronous[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT};

bool IsSynchronous(int signal) {
    for (int s : Synchronous)
        if (s == signal) return true;
    return false;
}

// Every signal whose default action ends the process (or dumps its core).
// SIGXFSZ is ignored instead: a file-size limit then fails a write.
bool EndsTheProcess(int signal) {
    switch (signal) {
        case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGTRAP: case SIGABRT: case SIGBUS: case SIGFPE:
        case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM: case SIGXCPU:
        case SIGVTALRM: case SIGPROF: case SIGIO: case SIGSYS:
#ifdef SIGSTKFLT
        case SIGSTKFLT:
#endif
#ifdef SIGPWR
        case SIGPWR:
#endif
            return true;
        default:
            return signal >= SIGRTMIN && signal <= SIGRTMAX;
    }
}

template <int Slots>
int Register(std::atomic<char*> (&table)[Slots], const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr) return -1;
    for (int k = 0; k < Slots; ++k) {
        char* expected = nullptr;
        if (table[k].compare_exchange_strong(expected, copy)) return k;
    }
    std::free(copy);
    return -1;
}

template <int Slots>
void Release(std::atomic<char*> (&table)[Slots], const std::string& path) {
    for (auto& slot : table) {
        const char* held = slot.load();
        if (held != nullptr && path == held) {
            std::free(slot.exchange(nullptr));
            return;
        }
    }
}

extern "C" void RemoveTemporariesAndDie(int signal) {
    for (auto& slot : Temporaries)
        if (const char* path = slot.load()) ::unlink(path);
    for (int k = DirectorySlots - 1; k >= 0; --k)
        if (const char* path = Directories[k].load()) ::rmdir(path);
    // Once more, as it would have ended dsview: the signal waits until the
    // handler returns (a fault comes again at its instruction).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (!IsSynchronous(signal)) ::raise(signal);
}

sigset_t HeldSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal)
        if (EndsTheProcess(signal) && !IsSynchronous(signal)) sigaddset(&set, signal);
    return set;
}

}  // namespace

int RegisterTemporary(const std::string& path) { return Register(Temporaries, path); }
void ReleaseTemporary(const std::string& path) { Release(Temporaries, path); }
void ReleaseTemporarySlot(int slot) {
    if (slot >= 0 && slot < TemporarySlots) std::free(Temporaries[slot].exchange(nullptr));
}
void RegisterDirectory(const std::string& path) { Register(Directories, path); }
void ReleaseDirectory(const std::string& path) { Release(Directories, path); }

HeldSignals::HeldSignals() {
    static_assert(sizeof(sigset_t) <= sizeof previous_);
    const sigset_t set = HeldSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &set, &previous);
    std::memcpy(previous_, &previous, sizeof previous);
}

HeldSignals::~HeldSignals() {
    sigset_t previous;
    std::memcpy(&previous, previous_, sizeof previous);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace dsview::output

namespace dsview {

void InstallOutputSignalHandlers() {
    std::signal(SIGXFSZ, SIG_IGN);
    const sigset_t held = output::HeldSet();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!output::EndsTheProcess(signal)) continue;
        struct sigaction previous {};
        // A signal ignored by whoever started dsview stays ignored, and one
        // that a library caught before main (a sanitizer's fault report)
        // stays with it.
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = output::RemoveTemporariesAndDie;
        action.sa_mask = held;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace dsview
