#pragma once

// What the bytes of a result file hold: the file has no header, so its shape
// follows from its length alone (whole records of RecordSize bytes, then
// perhaps the start of one more), and each whole record is one Layer of
// little-endian doubles.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "solver/layer.hpp"

namespace dsview {

struct ResultContents {
    std::string name;             // the file as the user named it, as ShownName shows it
    std::uint64_t sizeBytes = 0;  // length of the file
    std::uint64_t wholeRecords = 0;
    std::uint64_t trailingBytes = 0;  // bytes of a partial record after the whole ones
    // The whole records, in file order; at most RecordCount of them are
    // decoded (a longer file is wrong anyway).
    std::vector<Layer> records;
    // The bytes of the partial record after the whole ones, when the file is
    // not longer than a complete run (empty otherwise).
    std::vector<unsigned char> partialRecord;
};

// Decodes `bytes`, the first bytes of a file of `sizeBytes` bytes in all
// (bytes.size() <= sizeBytes; a prefix is enough when the file is longer
// than a complete run).
ResultContents DecodeResultBytes(std::string name, std::span<const unsigned char> bytes, std::uint64_t sizeBytes);

// The double stored at `p` in the file's byte order (least significant byte
// first), on any host.
double LittleEndianDouble(const unsigned char* p);

// The number of bytes worth reading from a file of `sizeBytes` bytes.
std::uint64_t BytesToDecode(std::uint64_t sizeBytes);

}  // namespace dsview
