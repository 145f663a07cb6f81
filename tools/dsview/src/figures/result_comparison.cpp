#include "src/figures/result_comparison.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "extended/extended.hpp"
#include "extended/uint128.hpp"
#include "solver/grid.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/validation.hpp"

namespace dsview {

namespace {

using extended::Add;
using extended::IsZero;
using extended::Less;
using extended::Mul64;
using extended::ShiftLeft;
using extended::Sub;
using extended::TopBit;
using extended::U128;

constexpr std::uint64_t ValuesPerRecord = GridSize * GridSize;

// Doubles in order on the integers: the magnitude bits, negated for a
// negative sign, so that neighbours differ by one and both zeros map to 0.
std::int64_t OrderedKey(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const auto magnitude = static_cast<std::int64_t>(bits & 0x7fffffffffffffffu);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

// A finite double v > 0 as digits 2^exponent, 2^52 <= digits < 2^53 (a
// subnormal's digits shifted up, its exponent below the normal range).
struct Significand {
    std::uint64_t digits = 0;
    int exponent = 0;
};

Significand SignificandOf(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    const int biased = static_cast<int>(bits >> 52) & 0x7ff;
    Significand r{bits & ((std::uint64_t{1} << 52) - 1), biased == 0 ? -1074 : biased - 1075};
    if (biased != 0) r.digits |= std::uint64_t{1} << 52;
    while (r.digits < (std::uint64_t{1} << 52)) {
        r.digits <<= 1;
        --r.exponent;
    }
    return r;
}

// The double nearest n / d (ties to even) for n, d > 0 below 2^110 whose
// quotient lies in the normal range: long division, one bit at a time.
double NearestQuotient(U128 n, U128 d) {
    if (IsZero(n)) return 0.0;
    int exponent = 0;
    while (Less(n, d)) {
        n = ShiftLeft(n, 1);
        --exponent;
    }
    while (!Less(n, ShiftLeft(d, 1))) {
        d = ShiftLeft(d, 1);
        ++exponent;
    }
    // Now d <= n < 2d: 53 digits of n / d, then the rest against a half.
    std::uint64_t q = 0;
    for (int bit = 0; bit < 53; ++bit) {
        q <<= 1;
        if (!Less(n, d)) {
            n = Sub(n, d);
            q |= 1;
        }
        n = ShiftLeft(n, 1);
    }
    if (Less(d, n) || (!Less(n, d) && (q & 1) != 0)) ++q;
    if (q == (std::uint64_t{1} << 53)) {
        q >>= 1;
        ++exponent;
    }
    return std::ldexp(static_cast<double>(q), exponent - 52);
}

}  // namespace

std::uint64_t UlpDistance(double a, double b) {
    const std::int64_t ka = OrderedKey(a), kb = OrderedKey(b);
    // The true difference of two finite keys is below 2^64.
    return ka >= kb ? static_cast<std::uint64_t>(ka) - static_cast<std::uint64_t>(kb)
                    : static_cast<std::uint64_t>(kb) - static_cast<std::uint64_t>(ka);
}

double RelativeDifference(double a, double b) {
    const double scale = std::max(std::fabs(a), std::fabs(b)), small = std::min(std::fabs(a), std::fabs(b));
    if (scale == 0.0) return 0.0;
    if (small == 0.0) return 1.0;
    const bool sameSign = std::signbit(a) == std::signbit(b);
    // scale = S 2^e, small = M 2^(e - k): the figure is (S 2^k -+ M) / (S 2^k)
    // = 1 -+ M / (S 2^k), where M / (S 2^k) < 2^(1 - k).
    const Significand s = SignificandOf(scale), m = SignificandOf(small);
    const int k = s.exponent - m.exponent;
    // Below 2^-55 the distance from 1 is under a quarter of the spacing of
    // the doubles next to 1 on either side: the nearest double is 1.
    if (k > 55) return 1.0;
    const U128 denominator = ShiftLeft(U128{0, s.digits}, static_cast<unsigned>(k));
    const U128 numerator = sameSign ? Sub(denominator, U128{0, m.digits}) : Add(denominator, U128{0, m.digits});
    return NearestQuotient(numerator, denominator);
}

AgainstLimit RelativeDifferenceAgainst(double a, double b, double limit) {
    const auto rounded = [&](double figure) {
        // The figure is far enough from the limit that its rounding does not
        // matter to the excess.
        const double excess = static_cast<double>(Ext{figure} - Ext{limit});
        return AgainstLimit{figure < limit ? -1 : figure > limit ? 1 : 0, excess};
    };
    const double scale = std::max(std::fabs(a), std::fabs(b)), small = std::min(std::fabs(a), std::fabs(b));
    if (scale == 0.0) return rounded(0.0);
    if (small == 0.0) return rounded(1.0);
    const bool sameSign = std::signbit(a) == std::signbit(b);
    const Significand s = SignificandOf(scale), m = SignificandOf(small);
    const int k = s.exponent - m.exponent;
    if (k > 55) {
        // The figure is 1 -+ e, 0 < e < 2^-54: on the far side of any limit
        // but 1 from 1 itself.
        if (limit != 1.0) return rounded(1.0);
        const double e = std::ldexp(NearestQuotient(U128{0, m.digits}, U128{0, s.digits}), -k);
        return sameSign ? AgainstLimit{-1, -e} : AgainstLimit{1, e};
    }
    // The figure is N / D, N = D -+ M, D = S 2^k; the limit is r 2^q.
    const U128 denominator = ShiftLeft(U128{0, s.digits}, static_cast<unsigned>(k));
    const U128 numerator = sameSign ? Sub(denominator, U128{0, m.digits}) : Add(denominator, U128{0, m.digits});
    if (limit == 0.0) return rounded(RelativeDifference(a, b));
    if (IsZero(numerator)) return rounded(0.0);
    const Significand r = SignificandOf(limit);
    // N / D against r 2^q is N against P 2^shift, P = r S.
    const U128 product = Mul64(r.digits, s.digits);
    const int shift = k + r.exponent;
    const int topN = TopBit(numerator), topP = TopBit(product) + shift;
    if (topN != topP) {
        // A leading bit apart: the rounded figure is at least a few ulps
        // from the limit.
        const AgainstLimit far = rounded(RelativeDifference(a, b));
        return AgainstLimit{topN < topP ? -1 : 1, far.excess};
    }
    // The same leading bit: both fit in 110 bits at one scale, 2^min(shift, 0).
    const int scaleExponent = std::min(shift, 0);
    const U128 x = shift >= 0 ? numerator : ShiftLeft(numerator, static_cast<unsigned>(-shift));
    const U128 y = shift >= 0 ? ShiftLeft(product, static_cast<unsigned>(shift)) : product;
    if (Less(x, y)) return AgainstLimit{-1, -std::ldexp(NearestQuotient(Sub(y, x), denominator), scaleExponent)};
    if (Less(y, x)) return AgainstLimit{1, std::ldexp(NearestQuotient(Sub(x, y), denominator), scaleExponent)};
    return AgainstLimit{0, 0.0};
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
    if (auto longer = LongerThanARun(c)) throw FileError(c.name + ": not a result file: " + *longer);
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
