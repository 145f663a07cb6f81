/*
 * Builds the one-line reasons a result file's contents are unusable or fall short of a complete
 * run, and the text that names records, levels and nodes in them. Layout tests look only at sizes.
 * The value tests scan record by record, then i, then j, and stop at the first failure. The
 * boundary and initial-level tests compare bit for bit against ExactLayer. RequireUsableRecords
 * turns the problems into a thrown FileError, WarnIfNotAsTheProgramWrites into warnings on
 * standard error, and CompleteRunProblem chains the tests in a fixed order for `check`.
 */
#include "src/figures/validation.hpp"

#include <bit>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "solver/grid.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"

namespace dsview {

namespace {

// Singular only for exactly 1; 0 reads "0 whole records".
std::string RecordCountText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " whole record" : " whole records"); }

// "levels 400 to 512" for the records the file has.
std::string LevelSpan(std::uint64_t wholeRecords) {
    // Every caller reaches this with at least one whole record. LayoutProblem returns earlier for
    // an empty file or a file of no whole record, and only such files have none.
    const int last = LevelOfRecord(static_cast<int>(wholeRecords - 1));
    if (wholeRecords == 1) return "level " + std::to_string(StartLevel);
    return "levels " + std::to_string(StartLevel) + " to " + std::to_string(last);
}

std::string RecordName(std::size_t record) {
    return "record " + std::to_string(record) + " (level " + std::to_string(LevelOfRecord(static_cast<int>(record))) +
           ")";
}

// "(%d,%d)" of two ints is at most 25 characters, so 32 always holds it.
std::string NodeName(int i, int j) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d)", i, j);
    return text;
}

}  // namespace

std::string ValuePlace(std::size_t record, int i, int j) { return RecordName(record) + " node " + NodeName(i, j); }

// The tests run in order and the first that applies is the reason. An over-long file is reported
// as longer even when it also ends inside a record.
std::optional<std::string> LayoutProblem(const ResultContents& c) {
    const std::string recordSize = "a record is " + std::to_string(RecordSize) + " bytes";
    if (c.sizeBytes == 0) return "empty file: no records (" + recordSize + ")";
    if (auto longer = LongerThanARun(c)) return longer;
    if (c.trailingBytes != 0) {
        // Trailing bytes and no whole record: the file is shorter than one record.
        if (c.wholeRecords == 0)
            return "truncated: " + std::to_string(c.sizeBytes) + " bytes, not even one whole record (" + recordSize +
                   ")";
        return "truncated mid-record: " + RecordCountText(c.wholeRecords) + " (" + LevelSpan(c.wholeRecords) +
               "), then " + std::to_string(c.trailingBytes) + " bytes of a partial record (" + recordSize + ")";
    }
    return std::nullopt;
}

std::optional<std::string> LongerThanARun(const ResultContents& c) {
    // Formed in 64 bits so the product cannot overflow int. A file exactly this long is not longer
    // than a run.
    constexpr std::uint64_t CompleteRunBytes = std::uint64_t{RecordCount} * RecordSize;
    if (c.sizeBytes <= CompleteRunBytes) return std::nullopt;
    return std::to_string(c.sizeBytes) + " bytes, longer than a complete run (" + std::to_string(RecordCount) +
           " records, " + std::to_string(CompleteRunBytes) + " bytes)";
}

std::optional<std::string> NonFiniteProblem(const ResultContents& c) {
    // Records, then rows i, then columns j: this is file order, so the first non-finite value
    // reported is the first in the file.
    for (std::size_t n = 0; n < c.records.size(); ++n)
        for (int i = 0; i < GridSize; ++i)
            for (int j = 0; j < GridSize; ++j) {
                const double v = c.records[n].cell[i][j];
                if (!std::isfinite(v))
                    return ValuePlace(n, i, j) + " holds " + FormatExact(v) +
                           ", not a finite value";
            }
    return std::nullopt;
}

std::optional<std::string> BoundaryProblem(const ResultContents& c) {
    constexpr int Last = GridSize - 1;
    for (std::size_t n = 0; n < c.records.size(); ++n) {
        // The exact layer is built once per record and read only at its edge nodes.
        const Layer exact = ExactLayer(static_cast<int>(n));
        for (int i = 0; i < GridSize; ++i)
            for (int j = 0; j < GridSize; ++j) {
                // A node is on the boundary when i or j is 0 or Last; interior nodes are skipped.
                if (i != 0 && i != Last && j != 0 && j != Last) continue;
                const double got = c.records[n].cell[i][j];
                const double want = exact.cell[i][j];
                // Bits, not ==, so -0 against +0 or a value one ulp off counts as a difference.
                if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want))
                    return RecordName(n) + " boundary node " + NodeName(i, j) + " holds " + FormatExact(got) +
                           ", not the exact solution " + FormatExact(want);
            }
    }
    return std::nullopt;
}

std::optional<std::string> InitialLevelProblem(const ResultContents& c) {
    // A file with no records has no record 0 to judge.
    if (c.records.empty()) return std::nullopt;
    const Layer exact = ExactLayer(0);
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            const double got = c.records[0].cell[i][j];
            const double want = exact.cell[i][j];
            if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(want))
                return ValuePlace(0, i, j) + " holds " + FormatExact(got) + ", not the exact solution " +
                       FormatExact(want);
        }
    return std::nullopt;
}

bool WarnIfNotAsTheProgramWrites(const ResultContents& c) {
    // Both tests run before either prints, so a file with both faults gets both warnings.
    const auto initial = InitialLevelProblem(c);
    const auto boundary = BoundaryProblem(c);
    if (initial) std::cerr << "dsview: " << c.name << ": warning: not the exact initial level: " << *initial << "\n";
    if (boundary) std::cerr << "dsview: " << c.name << ": warning: not the exact boundary: " << *boundary << "\n";
    return !initial && !boundary;
}

std::optional<std::string> CompleteRunProblem(const ResultContents& c) {
    // The order matters: layout, then the record count, then finite values, then the boundary,
    // then the initial level. A record 0 whose edge is wrong is therefore reported as a boundary
    // fault.
    if (auto layout = LayoutProblem(c)) return "not a complete run: " + *layout;
    // Here the layout has passed, so the file has no trailing bytes and holds at most RecordCount
    // records; fewer is the only shortfall left.
    if (c.wholeRecords < static_cast<std::uint64_t>(RecordCount))
        return "not a complete run: only " + RecordCountText(c.wholeRecords) + " (" + LevelSpan(c.wholeRecords) +
               ") of " + std::to_string(RecordCount);
    if (auto nonFinite = NonFiniteProblem(c)) return *nonFinite;
    if (auto boundary = BoundaryProblem(c)) return *boundary;
    if (auto initial = InitialLevelProblem(c)) return "record 0 is not the exact initial level: " + *initial;
    return std::nullopt;
}

void RequireUsableRecords(const ResultContents& c) {
    // The file of a failed run: its whole records serve, the partial record
    // after them is left out, and said so.
    const bool failedRun = c.trailingBytes != 0 && c.wholeRecords >= 1 &&
                           c.wholeRecords < static_cast<std::uint64_t>(RecordCount);
    // A failed run skips the layout test, since its cut-off record is expected. A file with
    // RecordCount whole records and more bytes is not a failed run, so it meets LongerThanARun and
    // gets the "not a result file" prefix.
    if (!failedRun)
        if (auto layout = LayoutProblem(c))
            throw FileError(c.name + ": " + (LongerThanARun(c) ? "not a result file: " : "") + *layout);
    if (auto nonFinite = NonFiniteProblem(c)) throw FileError(c.name + ": " + *nonFinite);
    // The note is printed only after the values pass, so a file that throws gets no note.
    if (failedRun) std::cerr << "dsview: " << c.name << ": " << PartialRecordNote(c) << "\n";
}

std::string PartialRecordNote(const ResultContents& c) {
    // Records count from 0, so the partial record's number equals the count of whole records: 29
    // whole records, then record 29.
    return std::to_string(c.trailingBytes) + (c.trailingBytes == 1 ? " byte" : " bytes") + " of a partial record " +
           "(record " + std::to_string(c.wholeRecords) + ") follow the " + RecordCountText(c.wholeRecords) +
           " (" + LevelSpan(c.wholeRecords) + "); left out";
}

}  // namespace dsview
