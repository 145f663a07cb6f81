// Process state the run relies on, set before the run order starts.
//
// Writing the failure report is allowed to fail, but it must fail quietly:
// the process still ends with its run-time error code, and nothing goes
// anywhere it was not meant to go. Three things in a POSIX process's start-up
// state would break that, and are put right here:
//
// - A standard descriptor (0, 1 or 2) that is closed at start-up would be
//   handed out again by the next open, so ds.dat could become descriptor 1
//   and the failure report would be appended to the result file. Each closed
//   one is taken by /dev/null (or, if that cannot be opened, by a descriptor
//   of the root directory, on which every write fails: a path-only one on
//   Linux, which needs no permission; a read-only one elsewhere).
// - A standard output that is a pipe whose reader has gone raises SIGPIPE on
//   the report's write, whose default action ends the process before it can
//   exit with its code. SIGPIPE is ignored; the write fails with EPIPE.
// - A write at or past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ,
//   whose default action ends the process as well. SIGXFSZ is ignored; the
//   write fails with EFBIG and the run ends with the code for it.
//
// Only system calls, no allocation; a normal run sees no difference.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.hpp"
#include "platform/posix/layer.hpp"

namespace platform {

namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

int OpenPlaceholder() {
    int fd;
    do {
        fd = ::open("/dev/null", O_RDWR);
    } while (fd < 0 && errno == EINTR);
#if HOPSCOTCH_LINUX_LAYER
    if (fd < 0) fd = ::open("/", O_PATH | O_DIRECTORY);
#else
    if (fd < 0) fd = ::open("/", O_RDONLY | O_DIRECTORY);
#endif
    return fd;
}

// Occupies every closed standard descriptor so that no later open can
// receive one of them.
void OccupyStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (IsOpen(fd)) continue;
        // The lower ones are open by now, so the new descriptor is `fd`
        // itself; should it be another, move it there.
        const int placeholder = OpenPlaceholder();
        if (placeholder < 0) return;  // nothing left to try; the run goes on
        if (placeholder != fd) {
            ::dup2(placeholder, fd);
            ::close(placeholder);
        }
    }
}

void IgnoreSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void PrepareProcess() {
    OccupyStandardDescriptors();
    IgnoreSignal(SIGPIPE);
    IgnoreSignal(SIGXFSZ);
}

}  // namespace platform
