#pragma once

// Two result files within a tolerance: a value of one file passes against
// the other file's value at the same place when one of the figures compare
// reports for the pair (its distance in ulps, its relative difference, its
// absolute difference) is within the tolerance given for that figure. What
// the files do not both hold is never within a tolerance: files of
// different lengths differ whatever it is.

#include <cstdint>
#include <optional>
#include <vector>

#include "src/figures/result_comparison.hpp"

namespace dsview {

struct Tolerance {
    std::optional<std::uint64_t> ulps;
    std::optional<double> relative;  // a fraction, as RelativeDifference
    std::optional<double> absolute;
    bool given() const { return ulps || relative || absolute; }
};

// |a - b| for finite values, formed in the extended type (no overflow there)
// and rounded to double once; +0 and -0 are 0 apart.
double AbsoluteDifference(double a, double b);

// The exact |a - b| set against `limit`, as RelativeDifferenceAgainst sets
// the relative difference: 1 + 2^-52 and -2^-60 lie beyond --absolute
// 1.0000000000000002 (by 2^-60), though their rounded difference is it.
AgainstLimit AbsoluteDifferenceAgainst(double a, double b, double limit);

// The three figures of one pair of values.
struct PairFigures {
    std::uint64_t ulps = 0;
    double relative = 0.0;
    double absolute = 0.0;
};
PairFigures MeasurePair(double a, double b);

// Within any tolerance given (false when none is given), judged on the
// exact figures of the pair a, b (`figures` is MeasurePair(a, b)).
bool WithinTolerance(double a, double b, const PairFigures& figures, const Tolerance& tolerance);

struct ToleranceCheck {
    // Compared values beyond the tolerance, in all and record by record (one
    // entry for each record of the comparison).
    std::uint64_t beyond = 0;
    std::uint64_t beyondRecords = 0;
    std::vector<int> beyondInRecord;
    // The first value beyond, in file order, with its figures.
    std::optional<ValuePosition> first;
    double firstA = 0.0, firstB = 0.0;
    PairFigures firstFigures;
    // Over the values beyond: the largest of each figure and where (the first
    // of equals).
    PairFigures largest;
    ValuePosition largestUlpsAt, largestRelativeAt, largestAbsoluteAt;
    // How far the exact figures of those two lie beyond their tolerance
    // (where it is given).
    double relativeExcess = 0.0, absoluteExcess = 0.0;
    // Every value within the tolerance, and nothing else that differs: the
    // same length and the same last bytes.
    bool passes = false;
};

// `comparison` is CompareResults(a, b); only the values it found differing
// are looked at again.
ToleranceCheck CheckTolerance(const ResultContents& a, const ResultContents& b, const ResultComparison& comparison,
                              const Tolerance& tolerance);

}  // namespace dsview
