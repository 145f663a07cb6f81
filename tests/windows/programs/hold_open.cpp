// Holds ds.dat in the current directory open with a chosen share mode while
// another program runs, and ends with that program's exit code.
//
//   hold_open <none|read|write|both|mapped> <program>
//
// The holder opens the file for reading and writing without changing it;
// "mapped" shares it for both and maps it into memory besides, as a reader
// that maps the result file does (the file must not be empty). The program
// inherits the standard handles. Exit codes of its own: 120 for a bad
// command line, 121 when the file cannot be held or mapped, 122 when the
// program cannot be started.

#include <windows.h>

#include <cstring>

namespace {

bool ShareModeOf(const char* name, DWORD& mode, bool& mapped) {
    mapped = false;
    if (std::strcmp(name, "none") == 0) {
        mode = 0;
    } else if (std::strcmp(name, "read") == 0) {
        mode = FILE_SHARE_READ;
    } else if (std::strcmp(name, "write") == 0) {
        mode = FILE_SHARE_WRITE;
    } else if (std::strcmp(name, "both") == 0) {
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    } else if (std::strcmp(name, "mapped") == 0) {
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE;
        mapped = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD shareMode = 0;
    bool mapped = false;
    if (argc != 3 || !ShareModeOf(argv[1], shareMode, mapped)) return 120;

    const HANDLE held = ::CreateFileA("ds.dat", GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 121;
    // A read-only view of the whole file, kept until the program has ended.
    HANDLE mapping = nullptr;
    const void* view = nullptr;
    if (mapped) {
        mapping = ::CreateFileMappingA(held, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping == nullptr) return 121;
        view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        if (view == nullptr) return 121;
    }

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
    if (view != nullptr) ::UnmapViewOfFile(view);
    if (mapping != nullptr) ::CloseHandle(mapping);
    ::CloseHandle(held);
    return static_cast<int>(exitCode);
}
