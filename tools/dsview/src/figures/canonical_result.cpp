/*
 * Rebuilds the canonical result in memory and tells whether a file matches it. SolvedRecords runs
 * the solver level after level, RecordBytes serialises the records, and IsCanonical and
 * CanonicalResult compare the SHA-256 of those bytes with CanonicalSha256. CanonicalResult then
 * decodes its own bytes as if they had been read from a file.
 */
#include "src/figures/canonical_result.hpp"

#include <bit>
#include <cstdint>
#include <span>

#include "solver/grid.hpp"
#include "solver/model.hpp"
#include "solver/solve_problem.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/sha256.hpp"

namespace dsview {

namespace {

std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Every record of a complete run, as SolveProblem writes them.
std::vector<Layer> SolvedRecords() {
    std::vector<Layer> records;
    records.reserve(RecordCount);
    Layer previous{};
    Layer next{};
    FillInitialLevel<FixedProblem>(previous);
    records.push_back(previous);
    // Record 0 is the initial level, then each even k up to EndLevel; copying next into previous
    // hands each level to the next step.
    for (int k = StartLevel + 1; k <= EndLevel; ++k) {
        AdvanceLevel<FixedProblem>(previous, next, k);
        if (k % 2 == 0) records.push_back(next);
        previous = next;
    }
    return records;
}

}  // namespace

std::string RecordBytes(const std::vector<Layer>& records) {
    std::string out;
    out.reserve(records.size() * sizeof(Layer));
    for (const Layer& layer : records)
        for (const auto& row : layer.cell)
            for (double value : row) {
                // Shifting out the low byte first fixes little-endian order on any host: 1.0, bits
                // 0x3FF0000000000000, comes out as six zero bytes, then 0xF0, then 0x3F.
                auto bits = std::bit_cast<std::uint64_t>(value);
                for (int b = 0; b < 8; ++b, bits >>= 8) out.push_back(static_cast<char>(bits & 0xff));
            }
    return out;
}

std::string WholeRecordsSha256(const ResultContents& contents) {
    return Sha256Hex(Bytes(RecordBytes(contents.records)));
}

bool IsCanonical(const ResultContents& contents) {
    // && stops at the first failing check, so the hash is computed only when the counts already
    // agree.
    return contents.trailingBytes == 0 && contents.wholeRecords == static_cast<std::uint64_t>(RecordCount) &&
           contents.records.size() == static_cast<std::size_t>(RecordCount) &&
           WholeRecordsSha256(contents) == CanonicalSha256;
}

ResultContents CanonicalResult() {
    const std::string bytes = RecordBytes(SolvedRecords());
    // The hash is checked before decoding, so a solver whose arithmetic differs raises FileError
    // instead of returning records.
    if (Sha256Hex(Bytes(bytes)) != CanonicalSha256)
        throw FileError(std::string("the program's solver, as built into this dsview, does not make ") + CanonicalName +
                        " (SHA-256 " + CanonicalSha256 + "): its arithmetic is not the program's");
    return DecodeResultBytes(CanonicalName, Bytes(bytes), bytes.size());
}

}  // namespace dsview
