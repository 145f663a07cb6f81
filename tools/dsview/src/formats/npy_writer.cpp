#include "src/formats/npy_writer.hpp"

#include <bit>
#include <cstdint>

namespace dsview {

namespace {

void AppendLittleEndian(std::string& out, double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int b = 0; b < 8; ++b, bits >>= 8) out.push_back(static_cast<char>(bits & 0xff));
}

}  // namespace

std::string EncodeNpy(const std::vector<Layer>& records) {
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(records.size()) +
                         ", " + std::to_string(GridSize) + ", " + std::to_string(GridSize) + "), }";
    // Magic, version and the 16-bit header length take 10 bytes; the header
    // is padded with spaces and ends in a newline so the data starts on a
    // 64-byte boundary.
    constexpr std::size_t Preamble = 10;
    const std::size_t unpadded = Preamble + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header.push_back('\n');

    std::string out;
    out.reserve(Preamble + header.size() + records.size() * sizeof(Layer));
    out.append("\x93NUMPY", 6);
    out.push_back(1);
    out.push_back(0);
    out.push_back(static_cast<char>(header.size() & 0xff));
    out.push_back(static_cast<char>(header.size() >> 8));
    out += header;
    for (const Layer& layer : records)
        for (const auto& row : layer.cell)
            for (double value : row) AppendLittleEndian(out, value);
    return out;
}

}  // namespace dsview
