// Holds ds.dat in the current directory open with a chosen share mode while
// another program runs, and ends with that program's exit code.
//
//   hold_open <none|read|write|both> <program>
//
// The holder opens the file for reading and writing without changing it; the
// program inherits the standard handles. Exit codes of its own: 120 for a bad
// command line, 121 when the file cannot be held, 122 when the program
// cannot be started.

#include <windows.h>

#include <cstring>

namespace {

bool ShareModeOf(const char* name, DWORD& mode) {
    if (std::strcmp(name, "none") == 0) {
        mode = 0;
    } else if (std::strcmp(name, "read") == 0) {
        mode = FILE_SHARE_READ;
    } else if (std::strcmp(name, "write") == 0) {
        mode = FILE_SHARE_WRITE;
    } else if (std::strcmp(name, "both") == 0) {
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD shareMode = 0;
    if (argc != 3 || !ShareModeOf(argv[1], shareMode)) return 120;

    const HANDLE held = ::CreateFileA("ds.dat", GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 121;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    char commandLine[MAX_PATH + 3];
    if (std::strlen(argv[2]) > MAX_PATH) return 120;
    commandLine[0] = '"';
    std::strcpy(commandLine + 1, argv[2]);
    std::strcat(commandLine, "\"");
    if (!::CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 122;

    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 122;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(held);
    return static_cast<int>(exitCode);
}
