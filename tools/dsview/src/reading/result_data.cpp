/*
 * Decodes result bytes into records of little-endian doubles, counting whole records and trailing
 * bytes from the file's full size while decoding only the whole records the given bytes hold, at
 * most RecordCount.
 */
#include "src/reading/result_data.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "solver/grid.hpp"
#include "src/reading/shown_name.hpp"

namespace dsview {

double LittleEndianDouble(const unsigned char* p) {
    std::uint64_t bits = 0;
    // Byte 7 enters first and ends up highest, so p[0] is the least significant byte whatever the
    // host's order; bytes 00 00 00 00 00 00 F0 3F give 1.0.
    for (int b = 7; b >= 0; --b) bits = (bits << 8) | p[b];
    return std::bit_cast<double>(bits);
}

std::uint64_t BytesToDecode(std::uint64_t sizeBytes) {
    return std::min<std::uint64_t>(sizeBytes, std::uint64_t{RecordCount} * RecordSize);
}

ResultContents DecodeResultBytes(std::string name, std::span<const unsigned char> bytes, std::uint64_t sizeBytes) {
    ResultContents contents;
    contents.name = ShownName(name);
    contents.sizeBytes = sizeBytes;
    contents.wholeRecords = sizeBytes / RecordSize;
    contents.trailingBytes = sizeBytes % RecordSize;

    const std::size_t decodable = std::min<std::uint64_t>(bytes.size() / RecordSize, RecordCount);
    contents.records.resize(decodable);
    for (std::size_t n = 0; n < decodable; ++n) {
        const unsigned char* record = bytes.data() + n * RecordSize;
        for (int i = 0; i < GridSize; ++i)
            for (int j = 0; j < GridSize; ++j)
                contents.records[n].cell[i][j] = LittleEndianDouble(record + (i * GridSize + j) * sizeof(double));
    }
    // The tail is kept only when fewer than RecordCount whole records exist and all of the file
    // was read, so the bytes after the last whole record are really its end.
    if (contents.wholeRecords < static_cast<std::uint64_t>(RecordCount) && bytes.size() == sizeBytes) {
        const auto partial = bytes.subspan(contents.wholeRecords * RecordSize);
        contents.partialRecord.assign(partial.begin(), partial.end());
    }
    return contents;
}

}  // namespace dsview
