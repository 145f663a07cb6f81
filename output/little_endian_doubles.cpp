#include "output/little_endian_doubles.hpp"

#include <cstdint>
#include <cstring>

void CopyDoublesLittleEndian(const void* from, void* to, std::size_t count) {
    const auto* in = static_cast<const unsigned char*>(from);
    auto* out = static_cast<unsigned char*>(to);
    for (std::size_t n = 0; n < count; ++n, in += 8, out += 8) {
        // The value's bits as an integer, then its bytes from the lowest up.
        std::uint64_t bits;
        std::memcpy(&bits, in, 8);
        for (int b = 0; b < 8; ++b, bits >>= 8) out[b] = static_cast<unsigned char>(bits & 0xFFu);
    }
}
