// Result-file and standard-output calls on POSIX systems.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.hpp"
#include "platform/posix/error_code.hpp"

namespace platform {

FileHandle CreateResultFile(const char* name, std::uint32_t /*shareMode*/) {
    // POSIX has no mandatory sharing modes: other processes can always open
    // the file, which is what the program's sharing asks for.
    const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? InvalidHandle : static_cast<FileHandle>(fd);
}

FileHandle StandardOutput() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) return InvalidHandle;
    return STDOUT_FILENO;
}

bool WriteFile(FileHandle handle, const void* data, std::uint32_t size, std::uint32_t& written) {
    written = 0;
    const ssize_t count = ::write(static_cast<int>(handle), data, size);
    if (count < 0) return false;
    written = static_cast<std::uint32_t>(count);
    return true;
}

bool CloseFile(FileHandle handle) { return ::close(static_cast<int>(handle)) == 0; }

std::int32_t LastError() { return posix::ErrorCodeFromErrno(errno); }

}  // namespace platform
