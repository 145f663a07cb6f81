#pragma once

// Two result files value by value. Values are the same only when their bits
// are; where they differ, the distance in units in the last place and the
// relative difference measure by how much. Every value both files hold is
// compared: their whole records and the whole values of a partial record
// (the file of a failed run); what only one file holds is counted.

#include <cstdint>
#include <optional>
#include <vector>

#include "src/reading/result_data.hpp"

namespace dsview {

// The number of steps from one double to the next between two finite
// values; +0 and -0 are the same point (distance 0, though their bits
// differ).
std::uint64_t UlpDistance(double a, double b);

// |a - b| / max(|a|, |b|) for finite values, a fraction (not percent): the
// double nearest the true quotient (ties to even) for every pair, of one
// sign or opposite ones, however far apart, subnormals included; 0 where
// both are zero. Computed exactly in integers, without overflow.
double RelativeDifference(double a, double b);

// The exact relative difference of a and b set against `limit` (a finite
// double, 0 or more), with no rounding on the way: `order` is -1, 0 or 1 as
// the figure lies below, at or above it, and `excess` is how far above it
// lies (negative below), near enough to print and never 0 where the order is
// not (it is 0 only where the excess is too small for a double). compare's
// --relative judges by the order: at --relative 1, 1 and -1e-300 lie
// 1 + 1e-300 apart, beyond it, though their rounded figure is 1.
struct AgainstLimit {
    int order = 0;
    double excess = 0.0;
};
AgainstLimit RelativeDifferenceAgainst(double a, double b, double limit);

// Value k of a file (k counted in file order) sits at record k / 441, node
// (i, j) of it.
struct ValuePosition {
    int record = 0;
    int i = 0;
    int j = 0;
};
ValuePosition PositionOfValue(std::uint64_t k);

// The values a file holds: whole records, then the whole values of a partial
// record.
std::uint64_t ValueCount(const ResultContents& c);
double ValueAt(const ResultContents& c, std::uint64_t k);

// One record that either file holds a value of.
struct RecordComparison {
    int record = 0;
    int valuesA = 0;  // values of this record in each file: 441 for a whole record
    int valuesB = 0;
    int compared = 0;  // the values both hold
    int differing = 0;
    std::uint64_t largestUlps = 0;  // and where, when differing > 0
    int ulpsI = 0, ulpsJ = 0;
    double largestRelative = 0.0;
    int relativeI = 0, relativeJ = 0;
};

struct ResultComparison {
    std::vector<RecordComparison> records;
    std::uint64_t valuesA = 0;
    std::uint64_t valuesB = 0;
    std::uint64_t compared = 0;
    std::uint64_t differing = 0;
    std::uint64_t differingRecords = 0;
    // The first differing value in file order, and the places of the largest
    // distance and the largest relative difference (the first of equals).
    std::optional<ValuePosition> first;
    double firstA = 0.0, firstB = 0.0;
    ValuePosition largestUlpsAt;
    std::uint64_t largestUlps = 0;
    ValuePosition largestRelativeAt;
    double largestRelative = 0.0;
    // Files of one length whose last bytes, too few for a whole value, differ.
    bool fragmentDiffers = false;
    bool identical = false;  // the same bytes
};

// Both files must have passed RequireComparable.
ResultComparison CompareResults(const ResultContents& a, const ResultContents& b);

// A file the comparison takes: not longer than a complete run, every value
// finite. Otherwise a FileError naming the file, worded as the other
// commands word it.
void RequireComparable(const ResultContents& c);

}  // namespace dsview
