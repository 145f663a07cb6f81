#include "tests/windows/wine.hpp"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace wintest {

namespace fs = std::filesystem;

namespace {

constexpr uid_t Nobody = 65534;

bool RunsAsNobody() { return ::geteuid() == 0; }

// Runs in the forked child just before Wine starts.
void EnterWineEnvironment() {
    if (RunsAsNobody()) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(125);
        ::setenv("HOME", WINE_PREFIX, 1);
    }
    ::setenv("WINEPREFIX", WINE_PREFIX, 1);
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

// Hands the directory and everything in it to the user that runs Wine.
void HandOver(const fs::path& dir) {
    if (!RunsAsNobody()) return;
    if (::chown(dir.c_str(), Nobody, Nobody) != 0) throw std::system_error(errno, std::generic_category(), "chown");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (::lchown(entry.path().c_str(), Nobody, Nobody) != 0)
            throw std::system_error(errno, std::generic_category(), "lchown");
    }
}

}  // namespace

fs::path WindowsProgram(const std::string& relative) { return fs::path(WIN32_BUILD_DIR) / relative; }

fs::path StageProgram(const fs::path& dir, const std::string& relative) {
    const fs::path source = WindowsProgram(relative);
    const fs::path target = dir / source.filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

testsupport::ChildResult RunUnderWine(const fs::path& dir, const std::vector<std::string>& arguments) {
    HandOver(dir);
    testsupport::ChildOptions options;
    options.workingDirectory = dir;
    options.beforeExec = EnterWineEnvironment;
    return testsupport::RunProgram(WINE_PROGRAM, arguments, options);
}

testsupport::ChildResult RunWindowsProgram(const fs::path& dir, const std::string& relative,
                                           const std::vector<std::string>& arguments) {
    std::vector<std::string> commandLine{StageProgram(dir, relative).string()};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    return RunUnderWine(dir, commandLine);
}

const std::string& CompleteWindowsResult() {
    static const std::string bytes = [] {
        testsupport::TempDir dir;
        const testsupport::ChildResult result = RunWindowsProgram(dir.path(), "hopscotch.exe");
        if (!result.exited || result.exitCode != 0) return std::string();
        return testsupport::ReadFileBytes(dir / "ds.dat");
    }();
    return bytes;
}

}  // namespace wintest
