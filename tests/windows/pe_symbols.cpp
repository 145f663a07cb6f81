#include "tests/windows/pe_symbols.hpp"

#include <sstream>

#include "tests/support/child_process.hpp"

namespace wintest {

namespace {

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

std::uint64_t LittleEndian64(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint64_t>(LittleEndian32(bytes, at + 4)) << 32 | LittleEndian32(bytes, at);
}

}  // namespace

std::optional<std::uint64_t> ImageBase(const std::filesystem::path& program) {
    const std::string bytes = testsupport::ReadFileBytes(program);
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return std::nullopt;
    const std::size_t header = LittleEndian32(bytes, 0x3C);
    // "PE\0\0", the 20-byte file header, then the optional header: magic
    // 0x10B for PE32 with the 32-bit image base at offset 28, 0x20B for PE32+
    // with the 64-bit image base at offset 24.
    const std::size_t optional = header + 24;
    if (bytes.size() < optional + 32 || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    const unsigned magic = static_cast<unsigned char>(bytes[optional]) | static_cast<unsigned char>(bytes[optional + 1]) << 8;
    if (magic == 0x10B) return LittleEndian32(bytes, optional + 28);
    if (magic == 0x20B) return LittleEndian64(bytes, optional + 24);
    return std::nullopt;
}

std::optional<AddressRange> FunctionAddresses(const std::filesystem::path& program, const std::string& name,
                                              const char* nm) {
    const testsupport::ChildResult listing =
        testsupport::RunProgram(nm, {"--demangle", "--defined-only", "--numeric-sort", program.string()});
    if (!listing.exited || listing.exitCode != 0) return std::nullopt;

    // Lines "address type name", sorted by address; the function ends where
    // the next code symbol at a higher address begins.
    std::istringstream lines(listing.out);
    std::string line;
    std::optional<std::uint64_t> begin;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string address, type, symbol;
        if (!(fields >> address >> type) || !std::getline(fields >> std::ws, symbol)) continue;
        if (type != "T" && type != "t") continue;
        const std::uint64_t at = std::stoull(address, nullptr, 16);
        if (begin) {
            // Above 4 GiB a place could not name it.
            if (at > *begin)
                return at > 0xFFFFFFFF ? std::nullopt
                                       : std::optional<AddressRange>{AddressRange{static_cast<std::uint32_t>(*begin),
                                                                                  static_cast<std::uint32_t>(at)}};
        } else if (symbol.compare(0, name.size() + 1, name + "(") == 0) {
            begin = at;
        }
    }
    return std::nullopt;
}

}  // namespace wintest
