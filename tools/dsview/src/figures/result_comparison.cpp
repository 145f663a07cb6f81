#include "src/figures/result_comparison.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "extended/extended.hpp"
#include "solver/grid.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/validation.hpp"

namespace dsview {

namespace {

constexpr std::uint64_t ValuesPerRecord = GridSize * GridSize;

// Doubles in order on the integers: the magnitude bits, negated for a
// negative sign, so that neighbours differ by one and both zeros map to 0.
std::int64_t OrderedKey(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto magnitude = static_cast<std::int64_t>(bits & 0x7fffffffffffffffu);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

}  // namespace

std::uint64_t UlpDistance(double a, double b) {
    const std::int64_t ka = OrderedKey(a), kb = OrderedKey(b);
    // The true difference of two finite keys is below 2^64.
    return ka >= kb ? static_cast<std::uint64_t>(ka) - static_cast<std::uint64_t>(kb)
                    : static_cast<std::uint64_t>(kb) - static_cast<std::uint64_t>(ka);
}

double RelativeDifference(double a, double b) {
    const double x = std::fabs(a), y = std::fabs(b);
    const double scale = std::max(x, y), small = std::min(x, y);
    if (scale == 0.0) return 0.0;
    const bool sameSign = std::signbit(a) == std::signbit(b);
    // Same sign and within a factor of two: the difference of the two doubles
    // is itself a double, exactly, and the quotient is rounded once, to the
    // double nearest the true relative difference.
    if (sameSign && small >= scale / 2) return (scale - small) / scale;
    // Otherwise |a - b| is scale + small or scale - small, formed in the
    // extended type (no overflow) and rounded to double after the division.
    const Ext distance = sameSign ? Ext{scale} - Ext{small} : Ext{scale} + Ext{small};
    return static_cast<double>(distance / Ext{scale});
}

ValuePosition PositionOfValue(std::uint64_t k) {
    const auto inRecord = static_cast<int>(k % ValuesPerRecord);
    return ValuePosition{static_cast<int>(k / ValuesPerRecord), inRecord / GridSize, inRecord % GridSize};
}

std::uint64_t ValueCount(const ResultContents& c) {
    return c.records.size() * ValuesPerRecord + c.partialRecord.size() / sizeof(double);
}

double ValueAt(const ResultContents& c, std::uint64_t k) {
    const ValuePosition p = PositionOfValue(k);
    if (static_cast<std::size_t>(p.record) < c.records.size()) return c.records[p.record].cell[p.i][p.j];
    return LittleEndianDouble(c.partialRecord.data() + (k % ValuesPerRecord) * sizeof(double));
}

void RequireComparable(const ResultContents& c) {
    constexpr std::uint64_t CompleteRunBytes = std::uint64_t{RecordCount} * RecordSize;
    if (c.sizeBytes > CompleteRunBytes)
        throw FileError(c.name + ": not a result file: " + std::to_string(c.sizeBytes) +
                        " bytes, longer than a complete run (" + std::to_string(RecordCount) + " records, " +
                        std::to_string(CompleteRunBytes) + " bytes)");
    const std::uint64_t count = ValueCount(c);
    for (std::uint64_t k = 0; k < count; ++k) {
        const double v = ValueAt(c, k);
        if (!std::isfinite(v)) {
            const ValuePosition p = PositionOfValue(k);
            throw FileError(c.name + ": " + ValuePlace(p.record, p.i, p.j) + " holds " + FormatExact(v) +
                            ", not a finite value");
        }
    }
}

ResultComparison CompareResults(const ResultContents& a, const ResultContents& b) {
    ResultComparison r;
    r.valuesA = ValueCount(a);
    r.valuesB = ValueCount(b);
    r.compared = std::min(r.valuesA, r.valuesB);

    const std::uint64_t records = (std::max(r.valuesA, r.valuesB) + ValuesPerRecord - 1) / ValuesPerRecord;
    r.records.resize(records);
    for (std::uint64_t n = 0; n < records; ++n) {
        RecordComparison& rc = r.records[n];
        rc.record = static_cast<int>(n);
        const auto held = [&](std::uint64_t values) {
            const std::uint64_t start = n * ValuesPerRecord;
            return static_cast<int>(values <= start ? 0 : std::min(values - start, ValuesPerRecord));
        };
        rc.valuesA = held(r.valuesA);
        rc.valuesB = held(r.valuesB);
        rc.compared = std::min(rc.valuesA, rc.valuesB);
    }

    for (std::uint64_t k = 0; k < r.compared; ++k) {
        const double va = ValueAt(a, k), vb = ValueAt(b, k);
        if (std::bit_cast<std::uint64_t>(va) == std::bit_cast<std::uint64_t>(vb)) continue;
        const ValuePosition p = PositionOfValue(k);
        const std::uint64_t ulps = UlpDistance(va, vb);
        const double relative = RelativeDifference(va, vb);
        RecordComparison& rc = r.records[p.record];
        if (rc.differing == 0 || ulps > rc.largestUlps) {
            rc.largestUlps = ulps;
            rc.ulpsI = p.i;
            rc.ulpsJ = p.j;
        }
        if (rc.differing == 0 || relative > rc.largestRelative) {
            rc.largestRelative = relative;
            rc.relativeI = p.i;
            rc.relativeJ = p.j;
        }
        if (rc.differing == 0) ++r.differingRecords;
        ++rc.differing;
        if (!r.first) {
            r.first = p;
            r.firstA = va;
            r.firstB = vb;
            r.largestUlpsAt = r.largestRelativeAt = p;
            r.largestUlps = ulps;
            r.largestRelative = relative;
        }
        if (ulps > r.largestUlps) {
            r.largestUlps = ulps;
            r.largestUlpsAt = p;
        }
        if (relative > r.largestRelative) {
            r.largestRelative = relative;
            r.largestRelativeAt = p;
        }
        ++r.differing;
    }

    // Bytes after the last whole value: only files of one length can agree
    // there.
    const auto fragment = [](const ResultContents& c) {
        const std::size_t whole = c.partialRecord.size() / sizeof(double) * sizeof(double);
        return std::vector<unsigned char>(c.partialRecord.begin() + static_cast<std::ptrdiff_t>(whole),
                                          c.partialRecord.end());
    };
    r.fragmentDiffers = a.sizeBytes == b.sizeBytes && fragment(a) != fragment(b);
    r.identical = a.sizeBytes == b.sizeBytes && r.differing == 0 && !r.fragmentDiffers;
    return r;
}

}  // namespace dsview
