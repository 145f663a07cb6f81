#include "src/output/output_staging.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#if DSVIEW_ACL
#include <acl/libacl.h>
#include <attr/libattr.h>
#endif

#include "src/output/output_signals.hpp"

namespace dsview::output {

namespace {

// Six letters or digits, different from call to call and process to process.
std::string RandomSuffix() {
    static std::mt19937_64 generator(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix) c = Letters[generator() % (sizeof Letters - 1)];
    return suffix;
}

// What the file holds besides its bytes, carried over to the new one: ""
// or why it cannot be.
std::string CarryOver(const Gate& gate, const std::string& temporary, int fd) {
    const struct stat& info = gate.info;
    // The owner where dsview may set it (root, or a group of the user's);
    // the gate sent the files whose owner cannot be kept to be written in
    // place.
    if (::fchown(fd, info.st_uid, info.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0 &&
        info.st_gid != ::getegid())
        return "its group could not be kept";
#if DSVIEW_ACL
    // The mode with the access control list, then every extended attribute
    // that is not a permission, as cp --preserve=all copies them.
    if (::perm_copy_fd(gate.target.c_str(), gate.fd, temporary.c_str(), fd, nullptr) != 0)
        return "its access control list could not be copied";
    if (::attr_copy_fd(gate.target.c_str(), gate.fd, temporary.c_str(), fd, nullptr, nullptr) != 0)
        return "its extended attributes could not be copied";
#else
    static_cast<void>(temporary);
    if (::flistxattr(gate.fd, nullptr, 0) > 0)
        return "it has extended attributes or an access control list, and this dsview is built without libacl and "
               "libattr to copy them";
#endif
    return "";
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{fd, POLLOUT, 0};
                ::poll(&wait, 1, -1);
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int WriteInPlace(int fd, std::string_view bytes) {
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return errno;
    if (const int error = WriteAll(fd, bytes)) return error;
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

int SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return error == EINVAL ? 0 : error;
}

std::string NameBeside(const std::string& target) {
    const std::string name = std::filesystem::path(target).filename().string().substr(0, 200);
    return (std::filesystem::path(DirectoryOf(target)) / ("." + name + ".dsview-" + RandomSuffix())).string();
}

StagedFile Stage(const std::string& named, const Gate& gate, std::string_view bytes) {
    StagedFile staged;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        staged.temporary = NameBeside(gate.target);
        int error = 0;
        {
            // The slot names the temporary before it exists, so that a signal
            // at any moment finds it; the signals wait until the slot is
            // cleared again where the name turns out to be someone else's.
            const HeldSignals held;
            const int slot = RegisterTemporary(staged.temporary);
            fd = ::open(staged.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
            if (fd < 0) {
                error = errno;
                ReleaseTemporarySlot(slot);
            }
        }
        if (fd < 0 && (error != EEXIST || attempt == 100)) CannotCreate(named, error);
    }

    const std::string kept = CarryOver(gate, staged.temporary, fd);
    if (!kept.empty()) {
        ::close(fd);
        ::unlink(staged.temporary.c_str());
        ReleaseTemporary(staged.temporary);
        return {"", kept};
    }
    // The whole mode, set-id bits too (a change of owner clears them).
    int error = ::fchmod(fd, gate.info.st_mode & 07777) != 0 ? errno : 0;
    if (error == 0) error = WriteAll(fd, bytes);
    // On the device before its name can replace the previous file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(staged.temporary.c_str());
        ReleaseTemporary(staged.temporary);
        CannotWrite(named, error);
    }
    return staged;
}

}  // namespace dsview::output
