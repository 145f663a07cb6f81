#include "src/figures/tolerance.hpp"

#include <bit>
#include <cmath>

#include "extended/extended.hpp"

namespace dsview {

double AbsoluteDifference(double a, double b) {
    const Ext difference = a >= b ? Ext{a} - Ext{b} : Ext{b} - Ext{a};
    const double rounded = static_cast<double>(difference);
    return rounded == 0.0 ? 0.0 : rounded;  // -0 - +0 is -0
}

PairFigures MeasurePair(double a, double b) {
    return PairFigures{UlpDistance(a, b), RelativeDifference(a, b), AbsoluteDifference(a, b)};
}

bool WithinTolerance(const PairFigures& figures, const Tolerance& tolerance) {
    return (tolerance.ulps && figures.ulps <= *tolerance.ulps) ||
           (tolerance.relative && figures.relative <= *tolerance.relative) ||
           (tolerance.absolute && figures.absolute <= *tolerance.absolute);
}

ToleranceCheck CheckTolerance(const ResultContents& a, const ResultContents& b, const ResultComparison& comparison,
                              const Tolerance& tolerance) {
    ToleranceCheck check;
    check.beyondInRecord.assign(comparison.records.size(), 0);
    if (comparison.differing != 0)
        for (std::uint64_t k = 0; k < comparison.compared; ++k) {
            const double va = ValueAt(a, k), vb = ValueAt(b, k);
            if (std::bit_cast<std::uint64_t>(va) == std::bit_cast<std::uint64_t>(vb)) continue;
            const PairFigures figures = MeasurePair(va, vb);
            if (WithinTolerance(figures, tolerance)) continue;
            const ValuePosition p = PositionOfValue(k);
            if (check.beyondInRecord[p.record]++ == 0) ++check.beyondRecords;
            if (check.beyond++ == 0) {
                check.first = p;
                check.firstA = va;
                check.firstB = vb;
                check.firstFigures = check.largest = figures;
                check.largestUlpsAt = check.largestRelativeAt = check.largestAbsoluteAt = p;
                continue;
            }
            if (figures.ulps > check.largest.ulps) {
                check.largest.ulps = figures.ulps;
                check.largestUlpsAt = p;
            }
            if (figures.relative > check.largest.relative) {
                check.largest.relative = figures.relative;
                check.largestRelativeAt = p;
            }
            if (figures.absolute > check.largest.absolute) {
                check.largest.absolute = figures.absolute;
                check.largestAbsoluteAt = p;
            }
        }
    check.passes = check.beyond == 0 && a.sizeBytes == b.sizeBytes && !comparison.fragmentDiffers;
    return check;
}

}  // namespace dsview
