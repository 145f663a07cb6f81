#include "src/formats/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/dsview_error.hpp"

namespace dsview {

namespace {

// ----- temporary files a signal handler may remove ---------------------------
// A fixed table of C strings, so that the handler reads nothing that is being
// allocated or freed: a slot is filled before its file exists and cleared
// after the file is gone or renamed. During a commit the signals wait, and
// the slots are cleared before they may come again: by then a temporary's
// name may hold a previous file.
// The directories made for an output are kept the same way, and removed
// (when empty) after the files, the deepest first.
constexpr int TemporarySlots = 1024;
std::atomic<char*> Temporaries[TemporarySlots];
constexpr int DirectorySlots = 64;
std::atomic<char*> Directories[DirectorySlots];

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

template <int Slots>
int Register(std::atomic<char*> (&table)[Slots], const std::string& path) {
    for (int k = 0; k < Slots; ++k) {
        char* expected = nullptr;
        char* copy = ::strdup(path.c_str());
        if (copy == nullptr) return -1;
        if (table[k].compare_exchange_strong(expected, copy)) return k;
        std::free(copy);
    }
    return -1;  // more than the slots: only a signal would leave these behind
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
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The signals that end dsview wait while an object of this class lives.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : EndingSignals) sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t previous_;
};

[[noreturn]] void CannotCreate(const std::string& path, int error) {
    throw FileError(path + ": cannot create output file: " + std::strerror(error));
}

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
    throw FileError(path + ": cannot write output file: " + reason);
}

[[noreturn]] void CannotWrite(const std::string& path, int error) { CannotWrite(path, std::strerror(error)); }

// Writes all of `bytes` to `fd`, waiting where a non-blocking descriptor is
// full; 0 or the errno of the failure.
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

// 0 once the directory's entries are on the device, or the errno. A file
// system that cannot flush a directory (EINVAL) has nothing to flush.
int SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return error == EINVAL ? 0 : error;
}

std::string DirectoryOf(const std::filesystem::path& path) {
    const std::filesystem::path dir = path.parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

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

// Where an output path leads.
struct Destination {
    enum class Kind {
        OwnDescriptor,  // one of dsview's open descriptors, written at its offset
        OtherDescriptor,  // another process's, opened and appended to
        Device,         // a FIFO or a character device, opened and written
        File,           // a regular file, or nothing yet: replaced
    } kind = Kind::File;
    int descriptor = -1;
    std::string path;  // the file replaced, with symbolic links followed
};

// Follows the symbolic links of `named` one by one (a dangling link leads to
// the name it points to), stopping at a name in a descriptor directory.
Destination Resolve(const std::string& named) {
    std::filesystem::path p = named;
    for (int links = 0; links <= 40; ++links) {
        const std::string name = p.filename().string();
        if (AllDigits(name)) {
            const long owner = DescriptorDirectoryOwner(DirectoryOf(p));
            if (owner == static_cast<long>(::getpid()))
                return {Destination::Kind::OwnDescriptor, std::stoi(name), p.string()};
            if (owner != 0) return {Destination::Kind::OtherDescriptor, -1, p.string()};
        }
        struct stat info {};
        if (::lstat(p.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            Destination d{Destination::Kind::File, -1, p.string()};
            if (::stat(p.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)))
                d.kind = Destination::Kind::Device;
            return d;
        }
        std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(p.c_str(), link.data(), link.size());
        if (length < 0) CannotCreate(named, errno);
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next = link;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    CannotCreate(named, ELOOP);
}

// Writes `bytes` through a descriptor, FIFO or device, as `>` would.
void WriteThrough(const std::string& named, const Destination& d, std::string_view bytes) {
    // What dsview printed before goes first.
    std::fflush(nullptr);
    int fd = d.descriptor;
    if (d.kind == Destination::Kind::OwnDescriptor) {
        if (::fcntl(fd, F_GETFL) < 0) CannotWrite(named, errno);
    } else {
        const int append = d.kind == Destination::Kind::OtherDescriptor ? O_APPEND : 0;
        fd = ::open(d.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append);
        if (fd < 0) CannotCreate(named, errno);
    }
    const int error = WriteAll(fd, bytes);
    if (d.kind != Destination::Kind::OwnDescriptor && ::close(fd) != 0 && error == 0) CannotWrite(named, errno);
    if (error != 0) CannotWrite(named, error);
}

// Six letters or digits, different from call to call and process to process.
std::string RandomSuffix() {
    static std::mt19937_64 generator(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix) c = Letters[generator() % (sizeof Letters - 1)];
    return suffix;
}

// A hidden name beside `target` for a temporary or a kept previous file.
std::string NameBeside(const std::filesystem::path& target) {
    const std::string name = target.filename().string().substr(0, 200);
    return (std::filesystem::path(DirectoryOf(target)) / ("." + name + ".dsview-" + RandomSuffix())).string();
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// EPERM where a sticky directory keeps dsview from replacing `target`
// (someone else's file in someone else's directory), else 0: found before
// anything is linked there that dsview could not remove again.
int StickyRefusal(const std::string& target) {
    struct stat dir {}, file {};
    if (::stat(DirectoryOf(target).c_str(), &dir) != 0 || ::stat(target.c_str(), &file) != 0) return 0;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me) return EPERM;
    return 0;
}

}  // namespace

OutputFiles::~OutputFiles() {
    if (!done_) Discard();
}

// Removes the temporaries (those that hold new contents) and the directories
// made for the output.
void OutputFiles::Discard() {
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it)
        if (!it->stranded) ::unlink(it->temporary.c_str());
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it) ::rmdir(it->c_str());
    ReleaseSlots();
    done_ = true;
}

// Clears the slots of this output's temporary files (gone or renamed) and
// directories (removed, or holding the output).
void OutputFiles::ReleaseSlots() {
    for (const Staged& s : staged_) Release(Temporaries, s.temporary);
    for (const std::string& dir : createdDirectories_) Release(Directories, dir);
}

void OutputFiles::createDirectories(const std::string& path) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (auto dir = std::filesystem::path(path).parent_path(); !dir.empty() && !std::filesystem::exists(dir, error);
         dir = dir.parent_path()) {
        missing.push_back(dir);
        if (dir == dir.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        Register(Directories, it->string());
        if (::mkdir(it->c_str(), 0777) != 0) {
            const int error = errno;
            Release(Directories, it->string());
            CannotCreate(path, error);
        }
        createdDirectories_.push_back(it->string());
    }
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw FileError("'': empty output file name");
    const Destination d = Resolve(path);
    if (d.kind != Destination::Kind::File) return WriteThrough(path, d, bytes);

    const std::string& target = d.path;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) CannotCreate(path, EISDIR);
    if (exists && !S_ISREG(info.st_mode)) CannotWrite(path, "not a regular file, a FIFO or a character device");
    if (exists) {
        // Replaced only where `>` could write it: the file itself opens for
        // writing (its mode, a read-only file system, a running program).
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) CannotWrite(path, errno);
        const bool seen = ::fstat(probe, &info) == 0;
        ::close(probe);
        if (!seen) CannotWrite(path, errno);
        // A new file would take one of its names and leave the others on
        // the old contents.
        if (info.st_nlink > 1)
            CannotWrite(path, "it has " + std::to_string(info.st_nlink) +
                                  " hard links, and a new file in its place would split them");
    }

    // The slot holds the temporary's full name before the file exists, so a
    // signal at any moment finds it.
    std::string temporary;
    int slot = -1;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = NameBeside(target);
        slot = Register(Temporaries, temporary);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) break;
        const int error = errno;
        if (slot >= 0) std::free(Temporaries[slot].exchange(nullptr));
        if (error != EEXIST || attempt == 100) CannotCreate(path, error);
    }
    Staged staged;
    staged.named = path;
    staged.target = target;
    staged.temporary = temporary;
    staged.existed = exists;
    staged_.push_back(std::move(staged));

    int error = 0;
    if (exists) {
        // The owner where dsview may set it (root, or a group of the user's),
        // then the mode: a change of owner clears the set-id bits.
        const bool owned =
            ::fchown(fd, info.st_uid, info.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
        static_cast<void>(owned);  // where neither is allowed, the new file is the user's
        if (::fchmod(fd, info.st_mode & 07777) != 0) error = errno;
    } else if (::fchmod(fd, NewFileMode()) != 0) {
        error = errno;
    }
    if (error == 0) error = WriteAll(fd, bytes);
    // On the device before its name can replace the previous file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) CannotWrite(path, error);
}

// Puts one staged file in place; 0, or the errno with nothing changed.
int OutputFiles::Place(Staged& s) {
    const char* from = s.temporary.c_str();
    const char* to = s.target.c_str();
    if (!s.existed) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
            s.placing = Placing::Created;
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS) return errno;
        if (::rename(from, to) != 0) return errno;
        s.placing = Placing::Created;
        return 0;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        s.placing = Placing::Exchanged;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;

    // A file system without the exchange: a hard link keeps the previous
    // file while the new one is renamed over it.
    if (const int refused = StickyRefusal(s.target)) return refused;
    int linkError = 0;
    for (int attempt = 0; attempt <= 100; ++attempt) {
        s.backup = NameBeside(s.target);
        if (::link(to, s.backup.c_str()) == 0) {
            linkError = 0;
            break;
        }
        linkError = errno;
        if (linkError != EEXIST) break;
    }
    if (linkError == 0) {
        if (::rename(from, to) == 0) {
            s.placing = Placing::Linked;
            return 0;
        }
        const int error = errno;
        ::unlink(s.backup.c_str());
        return error;
    }
    s.backup.clear();
    // Nor hard links: a file on its own is still replaced in one step; one
    // of a group is not, as it could not be put back.
    if (staged_.size() != 1) return linkError;
    if (::rename(from, to) != 0) return errno;
    s.placing = Placing::Renamed;
    return 0;
}

// Undoes Place: the previous file (or none) at the target again, the new
// contents under the temporary's name or gone.
void OutputFiles::PutBack(Staged& s) {
    switch (s.placing) {
        case Placing::Exchanged:
            if (::renameat2(AT_FDCWD, s.temporary.c_str(), AT_FDCWD, s.target.c_str(), RENAME_EXCHANGE) != 0)
                s.stranded = true;
            break;
        case Placing::Linked:
            if (::rename(s.backup.c_str(), s.target.c_str()) != 0) s.stranded = true;
            break;
        case Placing::Created:
            ::unlink(s.target.c_str());
            break;
        case Placing::None:
        case Placing::Renamed:
            break;
    }
    s.placing = Placing::None;
}

void OutputFiles::commit() {
    if (done_) return;
    const HeldSignals held;
    int error = 0;
    std::string failed;
    // The names of the directories made for the output, then the files.
    for (const std::string& dir : createdDirectories_)
        if (error == 0 && (error = SyncDirectory(DirectoryOf(dir))) != 0) failed = dir;
    std::size_t placed = 0;
    while (error == 0 && placed < staged_.size()) {
        if ((error = Place(staged_[placed])) != 0)
            failed = staged_[placed].named;
        else
            ++placed;
    }
    if (error == 0) {
        std::set<std::string> synced;
        for (const Staged& s : staged_) {
            const std::string dir = DirectoryOf(s.target);
            if (!synced.insert(dir).second) continue;
            if ((error = SyncDirectory(dir)) != 0) {
                failed = s.named;
                break;
            }
        }
    }

    if (error != 0) {
        // Where a previous file cannot be put back (its directory changed
        // under dsview), it stays under its hidden name, and the message says
        // where.
        std::size_t stranded = 0;
        std::string kept;
        for (std::size_t k = placed; k-- > 0;) {
            PutBack(staged_[k]);
            if (!staged_[k].stranded) continue;
            if (stranded++ == 0)
                kept = staged_[k].named + " is kept as " +
                       (staged_[k].backup.empty() ? staged_[k].temporary : staged_[k].backup);
        }
        Discard();
        std::string reason = std::strerror(error);
        if (stranded == 1) reason += "; the previous " + kept;
        if (stranded > 1)
            reason += "; " + std::to_string(stranded) + " previous files could not be put back: the previous " + kept +
                      ", and the others as .NAME.dsview-* beside them";
        CannotWrite(failed, reason);
    }

    // Everything is in place and on the device: the previous files go.
    for (const Staged& s : staged_) {
        if (s.placing == Placing::Exchanged) ::unlink(s.temporary.c_str());
        if (s.placing == Placing::Linked) ::unlink(s.backup.c_str());
    }
    ReleaseSlots();
    done_ = true;
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    OutputFiles files;
    files.add(path, bytes);
    files.commit();
}

void InstallOutputSignalHandlers() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : EndingSignals) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        for (int other : EndingSignals) sigaddset(&action.sa_mask, other);
        struct sigaction previous {};
        // A signal ignored by whoever started dsview stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace dsview
