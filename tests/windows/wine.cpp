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
    if (::chown(dir.c_str(), Nobody, Nobody) != 0) throw std::system_error(errno, std::generic_category(), "chown");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (::lchown(entry.path().c_str(), Nobody, Nobody) != 0)
            throw std::system_error(errno, std::generic_category(), "lchown");
    }
}

// A complete i386 ELF program of 93 bytes: one program header loading the
// file at 0x08048000, then  xor ebx,ebx; mov bl,42; xor eax,eax; inc eax;
// int 0x80  (exit(42)).
std::string TinyI386Program() {
    std::string elf(84, '\0');
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        elf[at] = static_cast<char>(v & 0xFF);
        elf[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) elf[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
    };
    constexpr std::uint32_t Base = 0x08048000;
    const char ident[] = {0x7F, 'E', 'L', 'F', 1 /* 32-bit */, 1 /* little-endian */, 1 /* version */};
    std::memcpy(elf.data(), ident, sizeof ident);
    put16(16, 2);            // executable
    put16(18, 3);            // i386
    put32(20, 1);            // version
    put32(24, Base + 84);    // entry: the code after the headers
    put32(28, 52);           // program headers right after this header
    put16(40, 52);           // header size
    put16(42, 32);           // program header size
    put16(44, 1);            // one program header
    put32(52, 1);            // PT_LOAD
    put32(56, 0);            // from file offset 0
    put32(60, Base);         // virtual address
    put32(64, Base);         // physical address
    put32(68, 93);           // file size
    put32(72, 93);           // memory size
    put32(76, 5);            // readable, executable
    put32(80, 0x1000);       // alignment
    const unsigned char code[] = {0x31, 0xDB, 0xB3, 0x2A, 0x31, 0xC0, 0x40, 0xCD, 0x80};
    elf.append(reinterpret_cast<const char*>(code), sizeof code);
    return elf;
}

struct Probe {
    bool runs = false;
    std::string why;
};

Probe Probe32BitExecution() {
    const char* disabled = std::getenv("HOPSCOTCH_NO_32BIT");
    if (disabled != nullptr && *disabled != '\0' && std::strcmp(disabled, "0") != 0)
        return {false, "32-bit Windows program not run: HOPSCOTCH_NO_32BIT is set"};
    testsupport::TempDir dir;
    const fs::path program = dir / "i386-probe";
    std::ofstream(program, std::ios::binary) << TinyI386Program();
    ::chmod(program.c_str(), 0755);
    const testsupport::ChildResult result = testsupport::RunProgram(program);
    if (result.exited && result.exitCode == 42) return {true, ""};
    return {false,
            "32-bit Windows program not run: this machine does not execute 32-bit x86 programs "
            "(a tiny i386 program could not start)"};
}

}  // namespace

const std::vector<WindowsBuild>& WindowsBuilds() {
    static const std::vector<WindowsBuild> builds = {
        {"Win32", WIN32_BUILD_DIR, true, NM32_PROGRAM},
        {"Win64", WIN64_BUILD_DIR, false, NM64_PROGRAM},
    };
    return builds;
}

bool Runs32BitPrograms(std::string* why) {
    static const Probe probe = Probe32BitExecution();
    if (why != nullptr) *why = probe.why;
    return probe.runs;
}

bool CanRun(const WindowsBuild& build, std::string* why) {
    if (!build.needs32BitExecution) return true;
    return Runs32BitPrograms(why);
}

fs::path WindowsProgram(const WindowsBuild& build, const std::string& relative) { return build.directory / relative; }

fs::path StageProgram(const WindowsBuild& build, const fs::path& dir, const std::string& relative) {
    const fs::path source = WindowsProgram(build, relative);
    const fs::path target = dir / source.filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

testsupport::ChildResult RunUnderWine(const fs::path& dir, const std::vector<std::string>& arguments, bool for32Bit) {
    HandOver(dir);
    testsupport::ChildOptions options;
    options.workingDirectory = dir;
    options.beforeExec = EnterWineEnvironment;
    return testsupport::RunProgram(for32Bit ? WINE_PROGRAM : WINE64_PROGRAM, arguments, options);
}

testsupport::ChildResult RunWindowsProgram(const WindowsBuild& build, const fs::path& dir, const std::string& relative,
                                           const std::vector<std::string>& arguments) {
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
    static std::map<std::string, std::string> results;
    const auto known = results.find(build.name);
    if (known != results.end()) return known->second;
    std::string bytes;
    {
        testsupport::TempDir dir;
        const testsupport::ChildResult result = RunWindowsProgram(build, dir.path(), "hopscotch.exe");
        if (result.exited && result.exitCode == 0 && fs::exists(dir / "ds.dat"))
            bytes = testsupport::ReadFileBytes(dir / "ds.dat");
        else
            std::cerr << "the undisturbed run of " << build.name << " hopscotch.exe failed: " << Described(result)
                      << '\n';
    }
    return results.emplace(build.name, std::move(bytes)).first->second;
}

}  // namespace wintest
