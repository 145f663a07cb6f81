#include "output/result_file.hpp"

#include <cstring>

#include "app/fpu_environment.hpp"
#include "app/process_state.hpp"
#include "output/io_result.hpp"

namespace {

// Share mode for each value of the sharing field of the default file-open
// mode.
constexpr std::uint32_t ShareModes[5] = {
    platform::ShareRead | platform::ShareWrite,  // 0: shared for reading and writing
    0,                                           // 1: not shared
    platform::ShareRead,                         // 2
    platform::ShareWrite,                        // 3
    platform::ShareRead | platform::ShareWrite,  // 4
};

std::uint32_t ShareModeFromDefaultFileMode() {
    const unsigned field = (DefaultFileMode >> 4) & 0x7u;
    return field < 5 ? ShareModes[field] : ShareModes[0];
}

}  // namespace

void OpenResultFile(ResultFile& file, const char* name, std::uint32_t recordSize) {
    file = ResultFile{};
    file.handle = platform::InvalidHandle;
    const std::size_t length = std::strlen(name);
    if (length >= ResultFileNameCapacity) {
        // The name does not fit: creating a file under a cut name would write
        // somewhere the caller never named.
        IoResult = ErrorNameTooLong;
        return;
    }
    std::memcpy(file.name, name, length + 1);
    file.open = true;
    file.recordSize = recordSize;

    if (length == 0) {
        file.onStandardOutput = true;
        file.handle = platform::StandardOutput();
    } else {
        file.handle = platform::CreateResultFile(file.name, ShareModeFromDefaultFileMode());
    }
    if (file.handle == platform::InvalidHandle) {
        file.open = false;
        IoResult = platform::LastError();
    }
}

void WriteRecord(ResultFile& file, const void* record) {
    RaisePendingFpuException();  // a failed store into the record traps before it is written
    if (!file.open) {
        IoResult = ErrorFileNotOpen;
        return;
    }
    std::uint32_t written = 0;
    if (!platform::WriteFile(file.handle, record, file.recordSize, written)) {
        IoResult = platform::LastError();
    } else if (written < file.recordSize) {
        IoResult = ErrorShortWrite;
    }
}

void CloseResultFile(ResultFile& file) {
    if (!file.open) {
        IoResult = ErrorCloseNotOpen;
        return;
    }
    if (file.onStandardOutput) return;
    file.open = false;
    if (!platform::CloseFile(file.handle)) IoResult = platform::LastError();
}
