#pragma once

// Where a function of a Windows program lies, as offsets from the image
// base: the numbers the failure report shows as the place of a trap.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace wintest {

struct OffsetRange {
    std::uint32_t begin = 0;  // first byte of the function
    std::uint32_t end = 0;    // first byte after it
    bool Contains(std::uint32_t offset) const { return offset >= begin && offset < end; }
};

// The preferred image base written in the PE32 or PE32+ header of `program`.
std::optional<std::uint64_t> ImageBase(const std::filesystem::path& program);

// The code of the function whose demangled name is `name` followed by its
// parameter list, from the symbol table (listed by the program `nm`),
// relative to the image base.
std::optional<OffsetRange> FunctionOffsets(const std::filesystem::path& program, const std::string& name,
                                           const char* nm);

}  // namespace wintest
