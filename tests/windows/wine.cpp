/*
 * Starts the Windows builds' programs under Wine for the native tests, and decides once per test
 * program how 32-bit programs run here. The first query of the route stages a tiny i386 program
 * and starts it natively, then, where that fails or is disabled, under the private emulator; the
 * answer is cached for every later call. When the tests run as root, each run's directory is
 * handed to the unprivileged user and the forked child drops to that user before Wine starts.
 * RunWindowsProgram copies the program into the run's directory and passes it to RunUnderWine,
 * which picks the loader and the child's environment hook.
 */
#include "tests/windows/wine.hpp"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>

#include "tests/windows/i386_execution.hpp"

namespace wintest {

namespace fs = std::filesystem;

namespace {

// Used both as the user id and the group id that Wine runs under.
constexpr uid_t Nobody = 65534;

// Only root can change its ids; any other user runs Wine as itself, and the directories stay as
// they are.
bool RunsAsNobody() { return ::geteuid() == 0; }

// Runs in the forked child just before Wine starts.
void EnterWineEnvironment() {
    if (RunsAsNobody()) {
        // Groups and group id must go before the user id, since after setuid the process no longer
        // has the right to change them; exit code 125 keeps Wine from starting with root's ids
        // when any step fails.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(125);
        ::setenv("HOME", WINE_PREFIX, 1);
    }
    ::setenv("WINEPREFIX", WINE_PREFIX, 1);
    // Wine's error messages stay on standard error, where a failing test
    // shows them; its fixme and trace output stays off. A WINEDEBUG of the
    // test run's own replaces that, to trace a run.
    ::setenv("WINEDEBUG", "-all,err+all", 0);
    ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

// Hands the directory and everything in it to the user that runs Wine.
void HandOver(const fs::path& dir) {
    if (!RunsAsNobody()) return;
    // The directory itself first, then every entry beneath it; lchown changes a symbolic link and
    // not its target, and the first failure throws with errno.
    if (::chown(dir.c_str(), Nobody, Nobody) != 0) throw std::system_error(errno, std::generic_category(), "chown");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (::lchown(entry.path().c_str(), Nobody, Nobody) != 0)
            throw std::system_error(errno, std::generic_category(), "lchown");
    }
}

// How the 32-bit programs run here.
enum class Route {
    Native,           // the processor runs them
    MachineEmulator,  // they run, but without x87 exceptions: an emulator the machine itself registered
    PrivateEmulator,  // qemu-i386-static, registered in a binfmt_misc of the test's own namespace
    None,
};

// The answer of the probe; `why` stays empty for every route but None.
struct Probe {
    Route route = Route::None;
    std::string why;  // for None: why not
};

// The user that runs Wine, then the namespace with qemu-i386-static for
// 32-bit x86 programs.
void EnterWineEnvironmentUnderEmulator() {
    EnterWineEnvironment();
    i386exec::EnterPrivateBinfmt();
}

// The tiny program sits in a temporary directory handed to Wine's user, so the child can run it
// after dropping root. A native outcome other than the two checked (for example, one that does not
// run) falls through to the emulator; any emulated outcome but DoesNotRun counts as running.
Probe Probe32BitExecution() {
    testsupport::TempDir dir;
    const std::string program = (dir / "i386-probe").string();
    i386exec::WriteTinyProgram(program);
    HandOver(dir.path());
    if (!i386exec::NativeExecutionDisabled()) {
        const i386exec::Probe native = i386exec::StartTinyProgram(program, EnterWineEnvironment);
        if (native.outcome == i386exec::Outcome::TrapsLikeTheProcessor) return {Route::Native, ""};
        if (native.outcome == i386exec::Outcome::RunsWithoutX87Traps) return {Route::MachineEmulator, ""};
    }
    const i386exec::Probe emulated = i386exec::StartTinyProgram(program, EnterWineEnvironmentUnderEmulator);
    if (emulated.outcome != i386exec::Outcome::DoesNotRun) return {Route::PrivateEmulator, ""};
    return {Route::None,
            std::string("32-bit Windows program not run: this machine does not execute 32-bit x86 programs") +
                (i386exec::NativeExecutionDisabled() ? " (HOPSCOTCH_NO_32BIT is set)" : "") +
                ", and qemu-i386-static could not run them either (" + emulated.detail + ")"};
}

const Probe& ThisMachine() {
    // A function-local static: the probe runs at the first call only, and every later call returns
    // the same answer.
    static const Probe probe = Probe32BitExecution();
    return probe;
}

}  // namespace

const std::vector<WindowsBuild>& WindowsBuilds() {
    static const std::vector<WindowsBuild> builds = {
        {"Win32", WIN32_BUILD_DIR, true, NM32_PROGRAM, ADDR2LINE32_PROGRAM},
        {"Win64", WIN64_BUILD_DIR, false, NM64_PROGRAM, ADDR2LINE64_PROGRAM},
    };
    return builds;
}

bool Runs32BitPrograms(std::string* why) {
    // `why` is overwritten even when the answer is yes, with the empty string.
    if (why != nullptr) *why = ThisMachine().why;
    return ThisMachine().route != Route::None;
}

bool Emulates32BitPrograms() {
    const Route route = ThisMachine().route;
    return route == Route::MachineEmulator || route == Route::PrivateEmulator;
}

std::string HowThe32BitProgramsRun() {
    switch (ThisMachine().route) {
        case Route::Native:
            return "32-bit Windows program: run natively, every test";
        case Route::MachineEmulator:
            return "32-bit Windows program: run by the emulator this machine has for 32-bit x86 programs "
                   "(it raises no x87 exception); tests of faults it does not raise as the processor does "
                   "are reported as skipped";
        case Route::PrivateEmulator:
            return "32-bit Windows program: run by qemu-i386-static, registered in a binfmt_misc of the tests' "
                   "own user namespace; tests of faults it does not raise as the processor does are reported as "
                   "skipped";
        default:
            return ThisMachine().why + " -- its tests are reported as skipped";
    }
}

void Enter32BitExecution() {
    // The native and machine-emulator routes need nothing in the child; only the private emulator
    // needs its namespace.
    if (ThisMachine().route == Route::PrivateEmulator) i386exec::EnterPrivateBinfmt();
}

bool CanRun(const WindowsBuild& build, std::string* why) {
    if (!build.needs32BitExecution) return true;
    return Runs32BitPrograms(why);
}

fs::path WindowsProgram(const WindowsBuild& build, const std::string& relative) { return build.directory / relative; }

fs::path StageProgram(const WindowsBuild& build, const fs::path& dir, const std::string& relative) {
    const fs::path source = WindowsProgram(build, relative);
    const fs::path target = dir / source.filename();
    // Overwriting lets a test stage the same program into one directory more than once; a missing
    // source throws filesystem_error.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

testsupport::ChildResult RunUnderWine(const fs::path& dir, const std::vector<std::string>& arguments, bool for32Bit) {
    // Done before every run, so that files the test put in `dir` (such as a directory named
    // ds.dat) belong to Wine's user too.
    HandOver(dir);
    testsupport::ChildOptions options;
    options.workingDirectory = dir;
    // The namespace hook only for the 32-bit loader on the private-emulator route; the 64-bit
    // loader always gets the plain environment.
    options.beforeExec = for32Bit && ThisMachine().route == Route::PrivateEmulator ? EnterWineEnvironmentUnderEmulator
                                                                                  : EnterWineEnvironment;
    return testsupport::RunProgram(for32Bit ? WINE_PROGRAM : WINE64_PROGRAM, arguments, options);
}

testsupport::ChildResult RunWindowsProgram(const WindowsBuild& build, const fs::path& dir, const std::string& relative,
                                           const std::vector<std::string>& arguments) {
    // Wine's first argument is the staged copy, then the program's own arguments.
    std::vector<std::string> commandLine{StageProgram(build, dir, relative).string()};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    return RunUnderWine(dir, commandLine, build.needs32BitExecution);
}

std::string Described(const testsupport::ChildResult& result) {
    std::ostringstream text;
    if (result.exited)
        text << "exit code " << result.exitCode;
    else
        text << "ended by signal " << result.signal;
    text << "\n--- standard output (" << result.out.size() << " bytes):\n" << result.out
         << "\n--- standard error (Wine's messages):\n" << result.err;
    return text.str();
}

const std::string& CompleteWindowsResult(const WindowsBuild& build) {
    // Keyed by build name; a failed run is cached as the empty string, so it is not retried and
    // every later call for that build returns empty.
    static std::map<std::string, std::string> results;
    const auto known = results.find(build.name);
    if (known != results.end()) return known->second;
    std::string bytes;
    {
        // The inner block removes the temporary directory before the bytes are cached.
        testsupport::TempDir dir;
        const testsupport::ChildResult result = RunWindowsProgram(build, dir.path(), "hopscotch.exe");
        if (result.exited && result.exitCode == 0 && fs::exists(dir / "ds.dat"))
            bytes = testsupport::ReadFileBytes(dir / "ds.dat");
        else
            std::cerr << "the undisturbed run of " << build.name << " hopscotch.exe failed: " << Described(result)
                      << '\n';
    }
    // std::map nodes never move, so the returned reference stays valid for the rest of the test
    // program.
    return results.emplace(build.name, std::move(bytes)).first->second;
}

}  // namespace wintest
