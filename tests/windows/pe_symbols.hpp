#pragma once

// Where a function of a Windows program lies, as addresses in the program
// file (the preferred image base plus the offset from the image's start):
// the numbers the failure report shows as the place of a trap.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace wintest {

// The image base both Windows programs are linked for: it keeps their
// addresses within the eight hex digits of a place.
inline constexpr std::uint64_t LinkedImageBase = 0x00400000;

struct AddressRange {
    std::uint32_t begin = 0;  // first byte of the function
    std::uint32_t end = 0;    // first byte after it
    bool Contains(std::uint32_t address) const { return address >= begin && address < end; }
};

// The preferred image base written in the PE32 or PE32+ header of `program`.
std::optional<std::uint64_t> ImageBase(const std::filesystem::path& program);

// The code of the function whose demangled name is `name` followed by its
// parameter list, from the symbol table (listed by the program `nm`), at the
// addresses the program file gives it.
std::optional<AddressRange> FunctionAddresses(const std::filesystem::path& program, const std::string& name,
                                              const char* nm);

}  // namespace wintest
