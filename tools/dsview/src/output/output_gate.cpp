#include "src/output/output_gate.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "src/dsview_error.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview::output {

namespace {

bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process whose descriptors the directory lists (/proc/PID/fd, or a
// thread's /proc/PID/task/TID/fd; /dev/fd and /proc/self/fd lead there), or
// 0 for any other directory.
long DescriptorDirectoryOwner(const std::string& dir) {
    char resolved[PATH_MAX];
    if (::realpath(dir.c_str(), resolved) == nullptr) return 0;
    const std::string r = resolved;
    if (r.rfind("/proc/", 0) != 0) return 0;
    const std::size_t slash = r.find('/', 6);
    if (slash == std::string::npos || !AllDigits(r.substr(6, slash - 6))) return 0;
    const std::string rest = r.substr(slash);
    if (rest != "/fd") {
        const std::size_t tid = std::strlen("/task/");
        if (rest.rfind("/task/", 0) != 0 || rest.size() < tid + 4 || rest.substr(rest.size() - 3) != "/fd" ||
            !AllDigits(rest.substr(tid, rest.size() - 3 - tid)))
            return 0;
    }
    return std::stol(r.substr(6, slash - 6));
}

// Where `named` names an open descriptor: its owner (0: none) and number.
// The symbolic links on the way are read only to see whether they end in a
// descriptor directory (/dev/stdout -> /proc/self/fd/1); what a file path
// reaches is the kernel's to say.
struct DescriptorName {
    long owner = 0;
    int number = -1;
};

DescriptorName NamedDescriptor(const std::string& named) {
    std::filesystem::path p = named;
    for (int links = 0; links <= 40; ++links) {
        const std::string name = p.filename().string();
        if (AllDigits(name)) {
            const long owner = DescriptorDirectoryOwner(DirectoryOf(p.string()));
            if (owner != 0) return {owner, std::stoi(name)};
        }
        struct stat info {};
        if (::lstat(p.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(p.c_str(), link.data(), link.size());
        if (length < 0) return {};
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next = link;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return {};
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name of the file the gate reached: the path as given where it is that
// file itself, else the kernel's name for the descriptor. Empty where the
// file has no name that leads to it.
std::string NameOfReached(const std::string& named, int fd, const struct stat& reached) {
    struct stat info {};
    if (::lstat(named.c_str(), &info) == 0 && S_ISREG(info.st_mode) && SameFile(info, reached)) return named;
    std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(self.c_str(), link.data(), link.size());
    if (length <= 0) return "";
    link.resize(static_cast<std::size_t>(length));
    if (::lstat(link.c_str(), &info) == 0 && S_ISREG(info.st_mode) && SameFile(info, reached)) return link;
    return "";
}

// A mount point (a file bound over another): a rename cannot replace it.
bool MountPoint(const std::string& target, const struct stat& file) {
    struct statx x {};
    if (::statx(AT_FDCWD, target.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &x) == 0 &&
        (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (x.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct stat dir {};
    return ::stat(DirectoryOf(target).c_str(), &dir) == 0 && dir.st_dev != file.st_dev;
}

bool InMyGroups(gid_t gid) {
    if (gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int k = 0; k < got; ++k)
        if (groups[static_cast<std::size_t>(k)] == gid) return true;
    return false;
}

// Why an existing file that `>` may write cannot be replaced by a new one
// holding all it held, or "" where it can.
std::string WhyInPlace(const std::string& target, const struct stat& file) {
    if (file.st_nlink > 1)
        return "it has " + std::to_string(file.st_nlink) + " hard links, which a new file would part";
    if (MountPoint(target, file)) return "it is a mount point";
    const std::string dir = DirectoryOf(target);
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return "its directory is not writable";
    struct stat d {};
    const uid_t me = ::geteuid();
    if (me == 0) return "";
    if (::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) != 0 && file.st_uid != me && d.st_uid != me)
        return "it is another user's file in a sticky directory";
    if (file.st_uid != me) return "it is another user's file, whose owner a new file could not keep";
    if (!InMyGroups(file.st_gid)) return "its group is not one of this user's, and a new file could not keep it";
    return "";
}

}  // namespace

void CannotCreate(const std::string& path, int error) {
    throw FileError(ShownName(path) + ": cannot create output file: " + std::strerror(error));
}

void CannotWrite(const std::string& path, const std::string& reason) {
    throw FileError(ShownName(path) + ": cannot write output file: " + reason);
}

void CannotWrite(const std::string& path, int error) { CannotWrite(path, std::strerror(error)); }

std::string DirectoryOf(const std::string& target) {
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

bool WrittenThrough(const std::string& named) {
    if (NamedDescriptor(named).owner != 0) return true;
    struct stat info {};
    return ::stat(named.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

Gate OpenAsTheShell(const std::string& named) {
    Gate gate;
    const DescriptorName descriptor = NamedDescriptor(named);
    if (descriptor.owner == static_cast<long>(::getpid())) {
        if (::fcntl(descriptor.number, F_GETFL) < 0) CannotWrite(named, errno);
        gate.kind = Gate::Kind::OwnDescriptor;
        gate.fd = descriptor.number;
        return gate;
    }
    if (descriptor.owner != 0) {
        // Another process's descriptor: appended to, as its owner would.
        gate.fd = ::open(named.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
        if (gate.fd < 0) CannotCreate(named, errno);
        gate.kind = Gate::Kind::Stream;
        gate.ownsFd = true;
        return gate;
    }

    // As `>` opens it. O_EXCL first only tells whether this open makes the
    // file; where something is there, the second open is the shell's own.
    constexpr int Flags = O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC;
    gate.fd = ::open(named.c_str(), Flags | O_EXCL, 0666);
    gate.created = gate.fd >= 0;
    if (gate.fd < 0 && errno == EEXIST) {
        // A dangling link: the open below makes the file it names.
        struct stat reached {};
        const bool dangling = ::stat(named.c_str(), &reached) != 0 && errno == ENOENT;
        gate.fd = ::open(named.c_str(), Flags, 0666);
        gate.created = gate.fd >= 0 && dangling;
    }
    if (gate.fd < 0) {
        const int error = errno;
        struct stat there {};
        if (error != EISDIR && ::stat(named.c_str(), &there) == 0) CannotWrite(named, error);
        CannotCreate(named, error);
    }
    gate.ownsFd = true;
    if (::fstat(gate.fd, &gate.info) != 0) {
        const int error = errno;
        Close(gate);
        CannotWrite(named, error);
    }
    if (S_ISFIFO(gate.info.st_mode) || S_ISCHR(gate.info.st_mode)) {
        gate.kind = Gate::Kind::Stream;
        return gate;
    }
    if (!S_ISREG(gate.info.st_mode)) {
        Close(gate);
        CannotWrite(named, "not a regular file, a FIFO or a character device");
    }
    gate.kind = Gate::Kind::File;
    gate.target = NameOfReached(named, gate.fd, gate.info);
    if (gate.target.empty())
        gate.inPlace = "no name leads to it again";
    else if (!gate.created)
        gate.inPlace = WhyInPlace(gate.target, gate.info);
    return gate;
}

void Close(Gate& gate) {
    if (gate.ownsFd && gate.fd >= 0) ::close(gate.fd);
    gate.fd = -1;
    gate.ownsFd = false;
}

void RemoveCreated(const Gate& gate) {
    if (!gate.created || gate.target.empty()) return;
    struct stat now {};
    if (::lstat(gate.target.c_str(), &now) == 0 && SameFile(now, gate.info)) ::unlink(gate.target.c_str());
}

}  // namespace dsview::output
