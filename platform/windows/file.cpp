// Result-file and standard-output calls on Windows (kernel32).

#include <windows.h>

#include "platform/platform.hpp"

namespace platform {

static_assert(ShareRead == FILE_SHARE_READ && ShareWrite == FILE_SHARE_WRITE,
              "the sharing flags are the Windows share-mode bits");

namespace {

// INVALID_HANDLE_VALUE is the handle -1, which is InvalidHandle.
HANDLE ToHandle(FileHandle handle) { return reinterpret_cast<HANDLE>(handle); }

FileHandle FromHandle(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

}  // namespace

FileHandle CreateResultFile(const char* name, std::uint32_t shareMode) {
    // Always opened for reading and writing; an existing file is cut to
    // length 0, a missing one created. On failure the file is left alone.
    const HANDLE handle = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                                        shareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE), nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return FromHandle(handle);
}

FileHandle StandardOutput() { return FromHandle(::GetStdHandle(STD_OUTPUT_HANDLE)); }

bool WriteFile(FileHandle handle, const void* data, std::uint32_t size, std::uint32_t& written) {
    DWORD count = 0;
    const BOOL ok = ::WriteFile(ToHandle(handle), data, size, &count, nullptr);
    written = count;
    return ok != FALSE;
}

bool CloseFile(FileHandle handle) { return ::CloseHandle(ToHandle(handle)) != FALSE; }

// The caller asks right after the call that failed, with no other system call
// in between, so this is that call's code.
std::int32_t LastError() { return static_cast<std::int32_t>(::GetLastError()); }

}  // namespace platform
