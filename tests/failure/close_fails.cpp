// Preloaded into the program by the failure tests: close() of a descriptor
// open on a file named ds.dat closes it and then reports EIO, as a file
// system does that finds a write error only when the file is closed (NFS, a
// quota checked at close). Every other descriptor closes as usual.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" int close(int fd) {
    using CloseFunction = int (*)(int);
    static const auto realClose = reinterpret_cast<CloseFunction>(::dlsym(RTLD_NEXT, "close"));
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    bool resultFile = false;
    if (length >= 7) {
        target[length] = '\0';
        resultFile = std::strcmp(target + length - 7, "/ds.dat") == 0;
    }
    const int result = realClose(fd);
    if (!resultFile || result != 0) return result;
    errno = EIO;
    return -1;
}
