/*
 * Judges the values of two result files against a tolerance given in ulps, as a relative
 * difference or as an absolute difference. AbsoluteDifference and AbsoluteDifferenceAgainst work
 * in the extended type Ext. MeasurePair gathers the three rounded figures of a pair, and
 * WithinTolerance passes the pair when any given figure is within its limit, deciding the relative
 * and absolute figures on their exact values. CheckTolerance walks the values CompareResults
 * compared, skips the bit-identical ones, and keeps the counts of failing values, the first
 * failing value and the largest figure of each kind among them.
 */
#include "src/figures/tolerance.hpp"

#include <bit>
#include <cmath>

#include "extended/extended.hpp"

namespace dsview {

double AbsoluteDifference(double a, double b) {
    // Taking the larger minus the smaller keeps the difference at zero or above, so no absolute
    // value is needed; a = -0, b = +0 still passes a >= b and yields -0.
    const Ext difference = a >= b ? Ext{a} - Ext{b} : Ext{b} - Ext{a};
    const double rounded = static_cast<double>(difference);
    return rounded == 0.0 ? 0.0 : rounded;  // -0 - +0 is -0
}

AgainstLimit AbsoluteDifferenceAgainst(double a, double b, double limit) {
    // a - b = d + e exactly (the two-sum of the extended type, whose range
    // holds any difference of doubles), |e| at most half an ulp of d.
    const Ext x{a}, y{-b};
    const Ext d = x + y;
    // yPart is the share of y that made it into d; e collects what the rounding of d dropped from
    // x and from y, so d + e is a - b exactly.
    const Ext yPart = d - x;
    const Ext e = (x - (d - yPart)) + (y - yPart);
    // Negating both parts keeps magnitude + error equal to |a - b| exactly, with error free to be
    // of either sign.
    const bool negative = d < Ext{0.0};
    const Ext magnitude = negative ? -d : d, error = negative ? -e : e;
    const Ext bound{limit};
    // A limit apart from the rounded d lies at least an ulp of d from it,
    // beyond what e can reach; at d itself e decides.
    const int order = magnitude < bound ? -1 : bound < magnitude ? 1 : (error < Ext{0.0} ? -1 : Ext{0.0} < error ? 1 : 0);
    // For a = 1 + 2^-52, b = -2^-60 and limit 1 + 2^-52: d rounds to 1 + 2^-52 and e is 2^-60, so
    // magnitude equals bound, error > 0 gives order 1, and the excess is 0 + 2^-60.
    return AgainstLimit{order, static_cast<double>((magnitude - bound) + error)};
}

PairFigures MeasurePair(double a, double b) {
    // These are the rounded figures, for reports; only the ulps figure is exact, so only that one
    // is tested as it stands.
    return PairFigures{UlpDistance(a, b), RelativeDifference(a, b), AbsoluteDifference(a, b)};
}

bool WithinTolerance(double a, double b, const PairFigures& figures, const Tolerance& tolerance) {
    // An order of 0 or less (at or below the limit) passes. With no tolerance given, all three
    // terms are false and nothing passes.
    return (tolerance.ulps && figures.ulps <= *tolerance.ulps) ||
           (tolerance.relative && RelativeDifferenceAgainst(a, b, *tolerance.relative).order <= 0) ||
           (tolerance.absolute && AbsoluteDifferenceAgainst(a, b, *tolerance.absolute).order <= 0);
}

ToleranceCheck CheckTolerance(const ResultContents& a, const ResultContents& b, const ResultComparison& comparison,
                              const Tolerance& tolerance) {
    ToleranceCheck check;
    // One counter for each entry of comparison.records, indexed below by the record number of each
    // failing value.
    check.beyondInRecord.assign(comparison.records.size(), 0);
    // With no differing values there is nothing to measure, and only the lengths and the trailing
    // fragment decide whether the check passes.
    if (comparison.differing != 0)
        for (std::uint64_t k = 0; k < comparison.compared; ++k) {
            const double va = ValueAt(a, k), vb = ValueAt(b, k);
            // Bit-identical values need no tolerance; this is the same test of sameness that
            // compare uses.
            if (std::bit_cast<std::uint64_t>(va) == std::bit_cast<std::uint64_t>(vb)) continue;
            const PairFigures figures = MeasurePair(va, vb);
            if (WithinTolerance(va, vb, figures, tolerance)) continue;
            // The excesses are measured only for failing values, to break ties between equal
            // rounded figures; a figure with no tolerance keeps 0.
            const double relativeExcess =
                tolerance.relative ? RelativeDifferenceAgainst(va, vb, *tolerance.relative).excess : 0.0;
            const double absoluteExcess =
                tolerance.absolute ? AbsoluteDifferenceAgainst(va, vb, *tolerance.absolute).excess : 0.0;
            const ValuePosition p = PositionOfValue(k);
            // The post-increment tests the old count, so a record is counted the first time one of
            // its values fails.
            if (check.beyondInRecord[p.record]++ == 0) ++check.beyondRecords;
            // The first failing value seeds the first place and every "largest" slot, so later
            // values are measured against a real pair.
            if (check.beyond++ == 0) {
                check.first = p;
                check.firstA = va;
                check.firstB = vb;
                check.firstFigures = check.largest = figures;
                check.largestUlpsAt = check.largestRelativeAt = check.largestAbsoluteAt = p;
                check.relativeExcess = relativeExcess;
                check.absoluteExcess = absoluteExcess;
                continue;
            }
            // A strict > keeps the earliest place among equal ulps distances.
            if (figures.ulps > check.largest.ulps) {
                check.largest.ulps = figures.ulps;
                check.largestUlpsAt = p;
            }
            // The exact figures break ties of the rounded ones.
            if (figures.relative > check.largest.relative ||
                (figures.relative == check.largest.relative && relativeExcess > check.relativeExcess)) {
                check.largest.relative = figures.relative;
                check.largestRelativeAt = p;
                check.relativeExcess = relativeExcess;
            }
            // Without --absolute both excesses are 0, so among equal rounded figures the first
            // place is kept.
            if (figures.absolute > check.largest.absolute ||
                (figures.absolute == check.largest.absolute && absoluteExcess > check.absoluteExcess)) {
                check.largest.absolute = figures.absolute;
                check.largestAbsoluteAt = p;
                check.absoluteExcess = absoluteExcess;
            }
        }
    // Values held by only one file can never be within a tolerance, so unequal sizes fail even
    // when every compared value passes; unequal trailing fragments fail too.
    check.passes = check.beyond == 0 && a.sizeBytes == b.sizeBytes && !comparison.fragmentDiffers;
    return check;
}

}  // namespace dsview
