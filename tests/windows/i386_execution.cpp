#include "tests/windows/i386_execution.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/child_process.hpp"

#ifndef QEMU_I386
#define QEMU_I386 "/usr/bin/qemu-i386-static"
#endif

namespace i386exec {

namespace {

// One line on standard error and the end of the child.
[[noreturn]] void Fail(const char* step) {
    const int error = errno;
    char line[256];
    const int n = std::snprintf(line, sizeof line, "private binfmt_misc: %s: %s\n", step, std::strerror(error));
    if (n > 0) (void)!::write(STDERR_FILENO, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
    ::_exit(127);
}

void WriteOrFail(const char* file, const char* text, const char* step) {
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) Fail(step);
    const std::size_t size = std::strlen(text);
    if (::write(fd, text, size) != static_cast<ssize_t>(size)) Fail(step);
    ::close(fd);
}

// Maps the user and group ID `inside` of a namespace just made to the ones
// the process had outside it; only the process itself is mapped.
void MapSelf(unsigned inside, unsigned uidOutside, unsigned gidOutside) {
    char map[64];
    WriteOrFail("/proc/self/setgroups", "deny", "setgroups");
    std::snprintf(map, sizeof map, "%u %u 1", inside, uidOutside);
    WriteOrFail("/proc/self/uid_map", map, "uid_map");
    std::snprintf(map, sizeof map, "%u %u 1", inside, gidOutside);
    WriteOrFail("/proc/self/gid_map", map, "gid_map");
}

}  // namespace

void WriteTinyProgram(const std::string& file) {
    // push 0; mov word [esp], 0x1332; fldcw [esp]; fld1; fldz; fdivp st(1), st;
    // fwait; xor ebx, ebx; mov bl, 42; xor eax, eax; inc eax; int 0x80 (exit)
    const unsigned char code[] = {0x6A, 0x00, 0x66, 0xC7, 0x04, 0x24, 0x32, 0x13, 0xD9, 0x2C, 0x24, 0xD9, 0xE8,
                                  0xD9, 0xEE, 0xDE, 0xF9, 0x9B, 0x31, 0xDB, 0xB3, 0x2A, 0x31, 0xC0, 0x40, 0xCD, 0x80};
    constexpr std::uint32_t HeadersSize = 84;  // the ELF header and one program header
    constexpr std::uint32_t Base = 0x08048000;
    const std::uint32_t size = HeadersSize + sizeof code;
    std::string elf(HeadersSize, '\0');
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        elf[at] = static_cast<char>(v & 0xFF);
        elf[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) elf[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k) & 0xFF);
    };
    const char ident[] = {0x7F, 'E', 'L', 'F', 1 /* 32-bit */, 1 /* little-endian */, 1 /* version */};
    std::memcpy(elf.data(), ident, sizeof ident);
    put16(16, 2);                  // executable
    put16(18, 3);                  // i386
    put32(20, 1);                  // version
    put32(24, Base + HeadersSize);  // entry: the code after the headers
    put32(28, 52);                 // program headers right after this header
    put16(40, 52);                 // header size
    put16(42, 32);                 // program header size
    put16(44, 1);                  // one program header
    put32(52, 1);                  // PT_LOAD
    put32(56, 0);                  // from file offset 0
    put32(60, Base);               // virtual address
    put32(64, Base);               // physical address
    put32(68, size);               // file size
    put32(72, size);               // memory size
    put32(76, 5);                  // readable, executable
    put32(80, 0x1000);             // alignment
    elf.append(reinterpret_cast<const char*>(code), sizeof code);
    std::ofstream(file, std::ios::binary) << elf;
    ::chmod(file.c_str(), 0755);
}

Probe StartTinyProgram(const std::string& file, const std::function<void()>& beforeExec) {
    testsupport::ChildOptions options;
    options.beforeExec = beforeExec;
    const testsupport::ChildResult result = testsupport::RunProgram(file, {}, options);
    if (!result.exited && result.signal == SIGFPE) return {Outcome::TrapsLikeTheProcessor, ""};
    if (result.exited && result.exitCode == 42) return {Outcome::RunsWithoutX87Traps, ""};
    std::ostringstream detail;
    if (!result.err.empty()) {
        detail << result.err.substr(0, result.err.find('\n'));
    } else if (result.exited) {
        detail << "exit code " << result.exitCode;
    } else {
        detail << "signal " << result.signal;
    }
    return {Outcome::DoesNotRun, detail.str()};
}

bool NativeExecutionDisabled() {
    const char* disabled = std::getenv("HOPSCOTCH_NO_32BIT");
    return disabled != nullptr && *disabled != '\0' && std::strcmp(disabled, "0") != 0;
}

bool RunsNatively(std::string* why) {
    static const std::string whyNot = []() -> std::string {
        if (NativeExecutionDisabled()) return "HOPSCOTCH_NO_32BIT is set";
        testsupport::TempDir dir;
        const std::string program = (dir / "i386-probe").string();
        WriteTinyProgram(program);
        const Probe probe = StartTinyProgram(program);
        switch (probe.outcome) {
            case Outcome::TrapsLikeTheProcessor:
                return "";
            case Outcome::RunsWithoutX87Traps:
                return "32-bit x86 programs run here, but without x87 exceptions (an emulator runs them)";
            default:
                return "this machine does not execute 32-bit x86 programs (the tiny i386 program did not start: " +
                       probe.detail + ")";
        }
    }();
    if (why != nullptr) *why = whyNot;
    return whyNot.empty();
}

void EnterPrivateBinfmt() {
    const unsigned uid = ::geteuid();
    const unsigned gid = ::getegid();
    // A process that has changed its user ID (root becoming nobody) is not
    // dumpable, and its /proc/self files then belong to root: it could not
    // write its own ID maps.
    if (::prctl(PR_SET_DUMPABLE, 1) != 0) Fail("dumpable");
    // As root of a namespace of its own: a mount namespace that shares
    // nothing back with the machine's, and binfmt_misc mounted over the
    // usual place, which is then this namespace's own instance.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) Fail("unshare");
    MapSelf(0, uid, gid);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_SLAVE, nullptr) != 0) Fail("mount --make-rslave /");
    constexpr const char* Mount = "/proc/sys/fs/binfmt_misc";
    if (::mount("binfmt_misc", Mount, "binfmt_misc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        Fail("mount binfmt_misc");
    // ELF, 32-bit, little-endian, an executable or a shared object, i386.
    // F: the kernel opens the emulator now and uses that file for every
    // program, whatever the program's own view of the file system.
    char rule[512];
    std::snprintf(rule, sizeof rule,
                  ":hopscotch-i386:M::"
                  "\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:"
                  "\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:"
                  "%s:F",
                  QEMU_I386);
    WriteOrFail("/proc/sys/fs/binfmt_misc/register", rule, "register qemu-i386");
    // Back to the user and group IDs the process had: the kernel looks the
    // program's format up in this namespace's parent, whose instance holds
    // the rule.
    if (::unshare(CLONE_NEWUSER) != 0) Fail("unshare (nested)");
    MapSelf(uid, 0, 0);
}

}  // namespace i386exec
