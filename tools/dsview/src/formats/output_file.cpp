#include "src/formats/output_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/dsview_error.hpp"

namespace dsview {

namespace {

// ----- temporary files a signal handler may remove ---------------------------
// A fixed table of C strings, so that the handler reads nothing that is being
// allocated or freed: a slot is filled before its file exists and cleared
// after the file is gone or renamed.
// The directories made for an output are kept the same way, and removed
// (when empty) after the files, the deepest first.
constexpr int TemporarySlots = 1024;
std::atomic<char*> Temporaries[TemporarySlots];
constexpr int DirectorySlots = 64;
std::atomic<char*> Directories[DirectorySlots];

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

[[noreturn]] void CannotCreate(const std::string& path, int error) {
    throw FileError(path + ": cannot create output file: " + std::strerror(error));
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    throw FileError(path + ": cannot write output file: " + std::strerror(error));
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The file a path names once symbolic links are followed (the link's target
// is replaced, not the link); the path itself where it names nothing yet.
std::string ResolvedTarget(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        const auto target = std::filesystem::canonical(path, error);
        if (!error) return target.string();
    }
    return path;
}

// Six letters or digits, different from call to call and process to process.
std::string RandomSuffix() {
    static std::mt19937_64 generator(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix) c = Letters[generator() % (sizeof Letters - 1)];
    return suffix;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFiles::~OutputFiles() {
    if (committed_) return;
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) ::unlink(it->temporary.c_str());
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it) ::rmdir(it->c_str());
    ReleaseSlots();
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
    const std::string target = ResolvedTarget(path);
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) CannotCreate(path, EISDIR);
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe (/dev/stdout, /dev/null) is written as it is:
        // there is nothing to rename over it.
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) CannotCreate(path, errno);
        const int error = WriteAll(fd, bytes);
        if (::close(fd) != 0 && error == 0) CannotWrite(path, errno);
        if (error != 0) CannotWrite(path, error);
        return;
    }

    const std::filesystem::path targetPath(target);
    std::filesystem::path dir = targetPath.parent_path();
    if (dir.empty()) dir = ".";
    const std::string name = targetPath.filename().string().substr(0, 200);

    // The slot holds the temporary's full name before the file exists, so a
    // signal at any moment finds it.
    std::string temporary;
    int slot = -1;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = (dir / ("." + name + ".dsview-" + RandomSuffix())).string();
        slot = Register(Temporaries, temporary);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0) break;
        const int error = errno;
        if (slot >= 0) std::free(Temporaries[slot].exchange(nullptr));
        if (error != EEXIST || attempt == 100) CannotCreate(path, error);
    }
    staged_.push_back({target, temporary});

    int error = ::fchmod(fd, exists ? (info.st_mode & 07777) : NewFileMode()) != 0 ? errno : 0;
    if (error == 0) error = WriteAll(fd, bytes);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) CannotWrite(path, error);
}

void OutputFiles::commit() {
    for (const Staged& s : staged_)
        if (::rename(s.temporary.c_str(), s.target.c_str()) != 0) CannotWrite(s.target, errno);
    committed_ = true;
    ReleaseSlots();
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    OutputFiles files;
    files.add(path, bytes);
    files.commit();
}

void InstallOutputSignalHandlers() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&action.sa_mask);
        struct sigaction previous {};
        // A signal ignored by whoever started dsview stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace dsview
