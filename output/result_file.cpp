#include "output/result_file.hpp"

#include <cstring>

#include "runtime/fpu_environment.hpp"
#include "runtime/process_state.hpp"
#include "output/io_result.hpp"
#include "output/little_endian_doubles.hpp"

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

// One platform write of `size` bytes; a failure or a short write leaves its
// code in IoResult and gives false.
bool WriteBlock(const ResultFile& file, const void* data, std::uint32_t size) {
    std::uint32_t written = 0;
    if (!platform::WriteFile(file.handle, data, size, written)) {
        IoResult = platform::LastError();
        return false;
    }
    if (written < size) {
        IoResult = ErrorShortWrite;
        return false;
    }
    return true;
}

// Where a big-endian host puts a record's doubles in the file's byte order
// before writing them: one grid level (21 x 21 doubles), so that the
// program's records still go out with one write each. A larger record goes
// out in pieces of this size. Static: the run allocates nothing.
constexpr std::uint32_t ReorderedCapacity = 21 * 21 * 8;
[[maybe_unused]] alignas(8) unsigned char reordered[HostStoresDoublesLittleEndian ? 1 : ReorderedCapacity];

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
    if constexpr (HostStoresDoublesLittleEndian) {
        WriteBlock(file, record, file.recordSize);
    } else {
        const auto* from = static_cast<const unsigned char*>(record);
        for (std::uint32_t left = file.recordSize; left > 0;) {
            const std::uint32_t size = left < ReorderedCapacity ? left : ReorderedCapacity;
            CopyDoublesLittleEndian(from, reordered, size / 8);
            std::memcpy(reordered + size / 8 * 8, from + size / 8 * 8, size % 8);  // no whole double
            if (!WriteBlock(file, reordered, size)) return;
            from += size;
            left -= size;
        }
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
