// Faults for dsview's output tests, loaded into dsview with LD_PRELOAD: a
// call that fails, a signal at an exact point, a rename that takes its time,
// a file system without renameat2's flags. Nothing here is timed by the
// tests; the points are counted calls.
//
//   DSVIEW_FAULTS="CALL:N:WHAT[,CALL:N:WHAT...]"
//     at the Nth call of CALL (counted from 1):
//     CALL  rename  rename, renameat and renameat2 as they reach the file
//                   system (the refusals of DSVIEW_NO_RENAME_FLAGS are not
//                   counted)
//           fsync   fsync and fdatasync, of files and directories
//           fchmod  the mode of a new file, before anything is written to it
//           link    link and linkat
//           fflush  fflush, as dsview calls it after a command's work
//           unlink  unlink and unlinkat
//           excl    an exclusive open (O_CREAT | O_EXCL) of a name holding
//                   ".dsview-": a temporary file
//     WHAT  EIO, EPERM, ENOSPC, EXDEV or EACCES: the call fails so, undone
//           EEXIST  (excl) someone else's file "planted\n" is made under the
//                   name first, and the open fails so
//           SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 or SIGALRM: raised
//           first (after an EEXIST's file is made), then the call is made
//   DSVIEW_NO_RENAME_FLAGS=1  renameat2 with RENAME_EXCHANGE or
//                   RENAME_NOREPLACE fails with EINVAL, as on a file system
//                   without them
//   DSVIEW_SLOW_RENAME=MICROSECONDS  every rename waits that long first
//   DSVIEW_SKIP_SYNC=1  fsync and fdatasync succeed at once without
//                   flushing (still counted), for tests that are not about
//                   the device

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum Call { Rename, Fsync, Fchmod, Link, Fflush, Unlink, Exclusive, CallCount };
const char* const CallNames[CallCount] = {"rename", "fsync", "fchmod", "link", "fflush", "unlink", "excl"};

struct Fault {
    int call = -1;
    long at = 0;
    int error = 0;
    int signal = 0;
};

constexpr int MostFaults = 16;
Fault Faults[MostFaults];
int FaultCount = 0;
long Calls[CallCount];
bool Parsed = false;

int ErrorNamed(const std::string& name) {
    if (name == "EIO") return EIO;
    if (name == "EPERM") return EPERM;
    if (name == "ENOSPC") return ENOSPC;
    if (name == "EXDEV") return EXDEV;
    if (name == "EACCES") return EACCES;
    if (name == "EEXIST") return EEXIST;
    return 0;
}

int SignalNamed(const std::string& name) {
    if (name == "SIGINT") return SIGINT;
    if (name == "SIGTERM") return SIGTERM;
    if (name == "SIGHUP") return SIGHUP;
    if (name == "SIGQUIT") return SIGQUIT;
    if (name == "SIGUSR1") return SIGUSR1;
    if (name == "SIGALRM") return SIGALRM;
    return 0;
}

void Parse() {
    if (Parsed) return;
    Parsed = true;
    const char* text = std::getenv("DSVIEW_FAULTS");
    if (text == nullptr) return;
    std::string rest = text;
    while (!rest.empty() && FaultCount < MostFaults) {
        const std::size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        const std::size_t first = item.find(':'), second = item.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        Fault fault;
        for (int c = 0; c < CallCount; ++c)
            if (item.substr(0, first) == CallNames[c]) fault.call = c;
        fault.at = std::atol(item.substr(first + 1, second - first - 1).c_str());
        const std::string what = item.substr(second + 1);
        fault.error = ErrorNamed(what);
        fault.signal = SignalNamed(what);
        if (fault.call < 0 || fault.at < 1 || (fault.error == 0 && fault.signal == 0)) {
            std::fprintf(stderr, "fault shim: cannot read '%s'\n", item.c_str());
            std::abort();
        }
        Faults[FaultCount++] = fault;
    }
}

// Counts a call; false (errno set) where it is to fail. Raises a signal
// where one is asked for, after `plant` runs where the call is to fail
// with EEXIST.
template <typename Plant>
bool Proceed(Call call, Plant plant) {
    Parse();
    const long n = ++Calls[call];
    int error = 0;
    for (int k = 0; k < FaultCount; ++k)
        if (Faults[k].call == call && Faults[k].at == n && Faults[k].error != 0) error = Faults[k].error;
    if (error == EEXIST) plant();
    for (int k = 0; k < FaultCount; ++k)
        if (Faults[k].call == call && Faults[k].at == n && Faults[k].signal != 0) std::raise(Faults[k].signal);
    if (error != 0) {
        errno = error;
        return false;
    }
    return true;
}

bool Proceed(Call call) {
    return Proceed(call, [] {});
}

void SlowRename() {
    if (const char* wait = std::getenv("DSVIEW_SLOW_RENAME")) ::usleep(static_cast<useconds_t>(std::atol(wait)));
}

bool SkipSync() {
    const char* skip = std::getenv("DSVIEW_SKIP_SYNC");
    return skip != nullptr && std::strcmp(skip, "1") == 0;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const char* noFlags = std::getenv("DSVIEW_NO_RENAME_FLAGS");
    if (flags != 0 && noFlags != nullptr && std::strcmp(noFlags, "1") == 0) {
        errno = EINVAL;
        return -1;
    }
    SlowRename();
    if (!Proceed(Rename)) return -1;
    return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) {
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    SlowRename();
    if (!Proceed(Rename)) return -1;
    return next(olddirfd, oldpath, newdirfd, newpath);
}

int rename(const char* oldpath, const char* newpath) {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    SlowRename();
    if (!Proceed(Rename)) return -1;
    return next(oldpath, newpath);
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    if (!Proceed(Fsync)) return -1;
    return SkipSync() ? 0 : next(fd);
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    if (!Proceed(Fsync)) return -1;
    return SkipSync() ? 0 : next(fd);
}

int fchmod(int fd, mode_t mode) {
    static const auto next = Next<int (*)(int, mode_t)>("fchmod");
    if (!Proceed(Fchmod)) return -1;
    return next(fd, mode);
}

int link(const char* oldpath, const char* newpath) {
    static const auto next = Next<int (*)(const char*, const char*)>("link");
    if (!Proceed(Link)) return -1;
    return next(oldpath, newpath);
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags) {
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (!Proceed(Link)) return -1;
    return next(olddirfd, oldpath, newdirfd, newpath, flags);
}

int unlink(const char* path) {
    static const auto next = Next<int (*)(const char*)>("unlink");
    if (!Proceed(Unlink)) return -1;
    return next(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    if (!Proceed(Unlink)) return -1;
    return next(dirfd, path, flags);
}

// The opens: only an exclusive one of a temporary's name is counted.
int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
    static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && std::strstr(path, ".dsview-") != nullptr) {
        const auto plant = [&] {
            const int fd = next(dirfd, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                static_cast<void>(::write(fd, "planted\n", 8));
                ::close(fd);
            }
        };
        if (!Proceed(Exclusive, plant)) return -1;
    }
    return next(dirfd, path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(dirfd, path, flags, mode);
}

int fflush(FILE* stream) {
    static const auto next = Next<int (*)(FILE*)>("fflush");
    if (!Proceed(Fflush)) return EOF;
    return next(stream);
}

}  // extern "C"
