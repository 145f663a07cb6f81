/*
 * Runs a function or a program in a forked child and returns its standard output, its standard
 * error and how it ended. Both entry points go through Spawn, which sets up the child's directory
 * and descriptors and runs beforeExec before the body, while the parent drains both pipes before
 * reaping the child. TempDir makes a unique directory and deletes it whole on destruction.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Reads both pipes to their ends without letting either fill up.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 0;
    // poll ignores entries with a negative descriptor, so a stream that has ended drops out while
    // the loop runs until both have ended.
    for (auto& p : fds) open += p.fd >= 0 ? 1 : 0;
    char buffer[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("poll");
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0) continue;
            // A read of 0 bytes means end of file, and an error other than EINTR also closes that
            // stream; after EINTR the read is retried on the next pass.
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[k]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
}

ChildResult Spawn(const std::function<void()>& inChild, const ChildOptions& options) {
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC closes these pipe ends on exec, but the dup2 copies on descriptors 1 and 2 do not
    // carry the flag and survive.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) ThrowErrno("pipe2");
    const pid_t pid = ::fork();
    if (pid < 0) ThrowErrno("fork");
    if (pid == 0) {
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
        switch (options.stdoutMode) {
            case StdoutMode::Pipe:
                ::dup2(outPipe[1], STDOUT_FILENO);
                break;
            // Leaves descriptor 1 free, so the next file the child opens gets descriptor 1 while
            // descriptor 0 is still open.
            case StdoutMode::Closed:
                ::close(STDOUT_FILENO);
                break;
            // Standard output becomes a pipe whose read end is already closed, so writes to it
            // fail with EPIPE or raise SIGPIPE.
            case StdoutMode::BrokenPipe: {
                int broken[2];
                if (::pipe(broken) != 0) ::_exit(126);
                ::dup2(broken[1], STDOUT_FILENO);
                ::close(broken[0]);  // the reader is gone
                ::close(broken[1]);
                break;
            }
        }
        ::dup2(errPipe[1], STDERR_FILENO);
        if (options.beforeExec) options.beforeExec();
        inChild();
        ::_exit(0);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ChildResult result;
    // The pipes are read before waiting, so a child that writes more than a pipe holds cannot
    // block forever. End of file comes only after every write end is closed, which is why the
    // parent's copies are closed first.
    Drain(outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) ThrowErrno("waitpid");
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace

ChildResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const ChildOptions& options) {
    // storage owns the strings that argv points into and outlives the exec. execv takes a path,
    // not a name to search for, and 127 marks a failed exec.
    std::vector<std::string> storage;
    storage.push_back(program.string());
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return Spawn(
        [&] {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        },
        options);
}

ChildResult RunInChild(const std::function<void()>& body, const ChildOptions& options) {
    return Spawn(body, options);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hopscotch-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ThrowErrno("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors go into this ignored code, so the destructor never throws and removes what it can.
    std::error_code ignored;
    // Undo permission changes a test may have made so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_symlink(ignored)) continue;
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testsupport
