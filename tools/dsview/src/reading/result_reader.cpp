#include "src/reading/result_reader.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/dsview_error.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw FileError(ShownName(path) + ": " + what);
}

std::string SystemReason(int error) { return std::strerror(error); }

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ResultContents ReadResultFile(const std::string& path) {
    if (path.empty()) throw FileError("'': empty file name");

    // Look before opening: opening a FIFO or a device could block or never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT) Fail(path, "no such file");
        Fail(path, "cannot read: " + SystemReason(error));
    }
    if (S_ISDIR(info.st_mode)) Fail(path, "is a directory, not a result file");
    if (!S_ISREG(info.st_mode)) Fail(path, "is not a regular file");

    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) Fail(path, "cannot open: " + SystemReason(errno));

    // Check again on what was opened: the name may have changed hands.
    if (::fstat(fd.get(), &info) != 0) Fail(path, "cannot read: " + SystemReason(errno));
    if (!S_ISREG(info.st_mode)) Fail(path, "is not a regular file");

    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::vector<unsigned char> bytes(BytesToDecode(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, "read failed: " + SystemReason(errno));
        }
        if (n == 0) break;  // shorter than it was a moment ago
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank while being read is described as it was read.
    const std::uint64_t seenSize = got < bytes.size() ? got : size;
    bytes.resize(got);
    return DecodeResultBytes(path, bytes, seenSize);
}

}  // namespace dsview
