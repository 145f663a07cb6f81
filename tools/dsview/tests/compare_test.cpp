// dsview compare: identical files, differences measured in ulps and relative
// terms, files of different lengths, files that are not result files, and
// the command line.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cmath>
#include <limits>

#include <mpfr.h>

#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/tolerance.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;
using dsview::AbsoluteDifference;
using dsview::CompareResults;
using dsview::DecodeResultBytes;
using dsview::RelativeDifference;
using dsview::ResultContents;
using dsview::UlpDistance;

// Steps `steps` representable doubles toward +infinity, one nextafter per step; 0 steps returns v
// unchanged.
double NextUp(double v, int steps = 1) {
    for (int k = 0; k < steps; ++k) v = std::nextafter(v, std::numeric_limits<double>::infinity());
    return v;
}

// Prints the value in %a hexadecimal form, so failure messages show every bit and two doubles that
// print alike in decimal are told apart; 40 characters hold the longest such form of a double.
std::string FormatBits(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Each pair is checked in both orders, so the distance must not depend on which value comes first.
// +0 and -0 count as one point (0 ulps), so Tiny to -Tiny is 2 ulps, through zero. From 0 to Max
// the count equals Max's bit pattern read as an integer, since positive doubles are ordered as
// their bit patterns are; -Max to Max is twice that, still below 2^64.
TEST(UlpDistance, CountsTheDoublesBetweenTwoValues) {
    constexpr double Max = std::numeric_limits<double>::max();
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double a, b;
        std::uint64_t ulps;
    };
    const Case cases[] = {
        {1.0, 1.0, 0},
        {1.0, NextUp(1.0), 1},
        {NextUp(1.0, 7), 1.0, 7},
        {std::nextafter(2.0, 0.0), NextUp(2.0), 2},  // across a power of two
        {0.0, -0.0, 0},
        {Tiny, -Tiny, 2},                             // across zero
        {0.0, Max, 0x7fefffffffffffffu},
        {-Max, Max, 2 * 0x7fefffffffffffffu},         // the widest span still fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UlpDistance(c.a, c.b), c.ulps) << c.a << " " << c.b;
        EXPECT_EQ(UlpDistance(c.b, c.a), c.ulps) << c.b << " " << c.a;
    }
}

// The relative difference of two values within a factor of two, computed
// exactly: both as integers in units of the smaller one's last place, their
// difference over the larger (both integers below 2^54, even above 2^53,
// hence exact doubles), divided once.
double ExactRelativeDifference(double a, double b) {
    const double larger = std::max(a, b), smaller = std::min(a, b);
    // The unit is the last place of `smaller`: for 1.0, ilogb is 0 and the unit is 2^-52. Below
    // the normal range ilogb keeps falling, so the floor at -1074 keeps the unit at the smallest
    // subnormal, the last place of every subnormal.
    const double unit = std::ldexp(1.0, std::max(std::ilogb(smaller) - 52, -1074));
    // Dividing by a power of two is exact, so both quotients are whole numbers. For smaller = 1
    // and larger three ulps up: small = 2^52, big = 2^52 + 3, result 3 / (2^52 + 3).
    const auto big = static_cast<std::uint64_t>(larger / unit), small = static_cast<std::uint64_t>(smaller / unit);
    return static_cast<double>(big - small) / static_cast<double>(big);
}

// Every value is stepped 1 to 100 ulps up, with both signs, and the result must match the exact
// figure bit for bit in both argument orders; the expected figure is always taken from the
// positive pair, since a sign shared by both values does not change the relative difference. The
// value just below 2 makes the step cross a power of two, and 2.5e-310 is subnormal.
TEST(RelativeDifference, SmallDifferencesAreExact) {
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    const double values[] = {4.489276661282951, 1.0, std::nextafter(2.0, 0.0), 3.0e-300, 2.5e-310, 7.0e+300,
                             0.1,               1e-5, 123456.789};
    const int steps[] = {1, 2, 3, 7, 100};
    for (double v : values)
        for (int k : steps)
            for (double sign : {1.0, -1.0}) {
                const double a = sign * v, b = sign * NextUp(v, k);
                SCOPED_TRACE(FormatBits(a) + " " + FormatBits(b));
                const double want = ExactRelativeDifference(v, NextUp(v, k));
                // Bits are compared rather than values, so any result one ulp off, or of another
                // sign, fails.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(RelativeDifference(a, b)), std::bit_cast<std::uint64_t>(want));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(RelativeDifference(b, a)), std::bit_cast<std::uint64_t>(want));
            }
    // One ulp at record 57's node (5,7): 2^-50 / 4.489276661282952.
    EXPECT_EQ(RelativeDifference(4.489276661282951, 4.489276661282952), std::ldexp(1.0, -50) / 4.489276661282952);
    EXPECT_EQ(RelativeDifference(1.0, NextUp(1.0)), std::ldexp(1.0, -52) / NextUp(1.0));
    // The difference Tiny over the larger magnitude 2 * Tiny is exactly 0.5.
    EXPECT_EQ(RelativeDifference(Tiny, 2 * Tiny), 0.5);
}

// Pairs of opposite sign or more than a factor of two apart. The figure is |a - b| over the larger
// magnitude: {4, 1} gives 3/4, {-3, 1} gives 4/3, and {Max, -Max} must give 2 although 2 * Max
// does not fit a double. Two zeros give 0, not 0/0.
TEST(RelativeDifference, LargeDifferencesWithoutOverflow) {
    constexpr double Max = std::numeric_limits<double>::max();
    struct Case {
        double a, b, relative;
    };
    const Case cases[] = {
        {0.0, -0.0, 0.0}, {2.0, 1.0, 0.5},  {-1.0, 1.0, 2.0}, {Max, -Max, 2.0},
        {Max, 0.0, 1.0},  {4.0, 1.0, 0.75}, {-3.0, 1.0, 4.0 / 3.0},
        {1.0, 1e-300, 1.0},  // 1 - 1e-300, rounded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelativeDifference(c.a, c.b), c.relative) << c.a << " " << c.b;
        EXPECT_EQ(RelativeDifference(c.b, c.a), c.relative) << c.a << " " << c.b;
    }
}

// The difference is rounded once: 3 - 2^-60 needs more bits than a double holds and rounds to 3,
// and Tiny against -Tiny is exactly 2 * Tiny. Max against -Max has no finite double near it and
// comes out as +infinity.
TEST(AbsoluteDifference, RoundedOnceWithoutOverflow) {
    constexpr double Max = std::numeric_limits<double>::max();
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        double a, b, absolute;
    };
    const Case cases[] = {
        {0.0, -0.0, 0.0},
        {1.0, NextUp(1.0, 3), 3 * std::ldexp(1.0, -52)},
        {Tiny, -Tiny, 2 * Tiny},
        {1.0, 1e-300, 1.0},                   // 1 - 1e-300, rounded
        {3.0, std::ldexp(1.0, -60), 3.0},     // exact in the extended type, rounded to 3 as a double
        {Max, -Max, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        // Bits are compared so the zero pair must give +0, not -0, and the infinity case is
        // matched exactly.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(AbsoluteDifference(c.a, c.b)), std::bit_cast<std::uint64_t>(c.absolute))
            << c.a << " " << c.b;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(AbsoluteDifference(c.b, c.a)), std::bit_cast<std::uint64_t>(c.absolute))
            << c.b << " " << c.a;
    }
}

// A pair passes when any tolerance given holds it; at the limit it passes.
TEST(WithinTolerance, AnyGivenToleranceHoldsTheValue) {
    using dsview::MeasurePair;
    using dsview::Tolerance;
    // Each helper sets one field of an otherwise default Tolerance; the last case shows that a
    // default one lets not even two equal values pass.
    const auto ulps = [](std::uint64_t n) { Tolerance t; t.ulps = n; return t; };
    const auto relative = [](double r) { Tolerance t; t.relative = r; return t; };
    const auto absolute = [](double a) { Tolerance t; t.absolute = a; return t; };
    // Passes within 1 ulp or within an absolute difference of 1, whichever holds.
    Tolerance either = ulps(1);
    either.absolute = 1.0;
    struct Case {
        const char* name;
        double a, b;
        Tolerance tolerance;
        bool within;
    };
    // The limit itself passes: three ulps with three allowed, and |2 - 1| / 2 = 0.5 at relative
    // 0.5. 1 and -1 lie 2 apart relatively, over 1.5. 1 and 1.5 are far in ulps but 0.5 apart,
    // within absolute 1; 1 and 2.5 are 1.5 apart, beyond both.
    const Case cases[] = {
        {"3 ulps, 3 allowed", 1.0, NextUp(1.0, 3), ulps(3), true},
        {"3 ulps, 2 allowed", 1.0, NextUp(1.0, 3), ulps(2), false},
        {"+0 and -0, 0 ulps", 0.0, -0.0, ulps(0), true},
        {"+0 and -0, absolute 0", 0.0, -0.0, absolute(0.0), true},
        {"at the relative limit", 2.0, 1.0, relative(0.5), true},
        {"just over it", 2.0, 1.0, relative(std::nextafter(0.5, 0.0)), false},
        {"opposite signs", 1.0, -1.0, relative(1.5), false},
        {"far in ulps, near in absolute", 1.0, 1.5, either, true},
        {"far in both", 1.0, 2.5, either, false},
        {"no tolerance given", 1.0, 1.0, Tolerance{}, false},
    };
    // The pair's measures come from MeasurePair, and WithinTolerance only judges them against the
    // tolerance.
    for (const Case& c : cases)
        EXPECT_EQ(dsview::WithinTolerance(c.a, c.b, MeasurePair(c.a, c.b), c.tolerance), c.within) << c.name;
}

// MPFR's figure: |a - b| exactly (2200 bits hold any difference of two
// doubles), divided by the larger magnitude and rounded once to 53 bits.
double MpfrRelativeDifference(double a, double b) {
    mpfr_t x, y, difference, scale, quotient;
    // MPFR's list initialiser reads pointers until a null one, hence the cast null at its end.
    mpfr_inits2(2200, x, y, difference, scale, static_cast<mpfr_ptr>(nullptr));
    // The quotient alone has 53 bits, so mpfr_div rounds the exact quotient once, to double
    // precision.
    mpfr_init2(quotient, 53);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    mpfr_sub(difference, x, y, MPFR_RNDN);
    mpfr_abs(difference, difference, MPFR_RNDN);
    mpfr_abs(x, x, MPFR_RNDN);
    mpfr_abs(y, y, MPFR_RNDN);
    // The divisor is the larger magnitude: for {-3, 1} the exact difference 4 is divided by 3.
    mpfr_max(scale, x, y, MPFR_RNDN);
    double result = 0.0;
    // Two zeros leave the result at 0 instead of dividing 0 by 0.
    if (!mpfr_zero_p(scale)) {
        mpfr_div(quotient, difference, scale, MPFR_RNDN);
        result = mpfr_get_d(quotient, MPFR_RNDN);
    }
    mpfr_clears(x, y, difference, scale, quotient, static_cast<mpfr_ptr>(nullptr));
    return result;
}

// The nearest double for every pair: opposite signs, factors above two,
// subnormals, the ends of the range; then many pairs from a fixed stream.
TEST(RelativeDifference, NearestDoubleForEveryPair) {
    constexpr double Max = std::numeric_limits<double>::max();
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    constexpr double Smallest = std::numeric_limits<double>::min();
    // e53 is 2^-53, half an ulp of 1; e105 is 2^-105.
    const double e53 = std::ldexp(1.0, -53), e105 = std::ldexp(1.0, -105);
    struct Case {
        const char* what;
        double a, b;
    };
    // 1 against -(2^-53 + 2^-105) lies 1 + 2^-53 + 2^-105 apart relatively, just past halfway
    // between 1 and 1 + 2^-52, so the nearest double is 1 + 2^-52. 1 against -2^-53 lies exactly
    // halfway and rounds to the even neighbour, 1.
    const Case cases[] = {
        {"opposite signs, past the halfway point above 1", 1.0, -(e53 + e105)},
        {"opposite signs, exactly halfway: ties to even", 1.0, -e53},
        {"opposite signs, just below halfway", 1.0, -std::nextafter(e53, 0.0)},
        {"one sign, a factor above 2, past halfway below 1", 1.0, std::ldexp(1.0, -54) + e105},
        {"one sign, exactly halfway below 1", 1.0, std::ldexp(1.0, -54)},
        {"factor 3", 3.0, 1.0},
        {"factor 3, opposite", -3.0, 1.0},
        {"factor above 2 with every digit", 2.718281828459045, 0.7389056098929123},
        {"opposite, equal magnitude", 7.389056098929123, -7.389056098929123},
        {"the ends of the range", Max, -Max},
        {"largest against smallest subnormal", Max, Tiny},
        {"largest against smallest subnormal, opposite", Max, -Tiny},
        {"subnormals", 3 * Tiny, Tiny},
        {"subnormals, opposite", 3 * Tiny, -2 * Tiny},
        {"subnormal against normal", Smallest, std::nextafter(Smallest, 0.0)},
        {"subnormal against normal, opposite", Smallest, -std::nextafter(Smallest, 0.0) / 3},
        {"one ulp", 4.489276661282951, 4.489276661282952},
        {"far apart, one sign", 1e300, 1e-300},
        {"far apart, opposite", 1e300, -1e-300},
        {"zero against a value", 0.0, -2.5},
    };
    // Each pair is judged in both orders against MPFR's once-rounded figure.
    const auto check = [](double a, double b) {
        const double want = MpfrRelativeDifference(a, b);
        EXPECT_EQ(FormatBits(RelativeDifference(a, b)), FormatBits(want)) << FormatBits(a) << " " << FormatBits(b);
        EXPECT_EQ(FormatBits(RelativeDifference(b, a)), FormatBits(want)) << FormatBits(b) << " " << FormatBits(a);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.a, c.b);
    }
    // Pins the halfway case's figure as a decimal: 1.0000000000000002 is 1 + 2^-52.
    EXPECT_EQ(RelativeDifference(1.0, -(e53 + e105)), 1.0000000000000002);

    // Pairs from a fixed stream: any bits, and near neighbours scaled by a
    // few powers of two, of either sign.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    const auto next = [&state] {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    };
    // Any 64 bits are read as a double; infinities and NaNs are drawn again, so every value is
    // finite.
    const auto finite = [&next] {
        for (;;) {
            const double v = std::bit_cast<double>(next());
            if (std::isfinite(v)) return v;
        }
    };
    // Even k pairs two independent values. Odd k keeps a's exponent field, takes random sign and
    // fraction bits, and scales the result by 2^-60 to 2^59, which gives values of either sign
    // within a few powers of two of a.
    for (int k = 0; k < 20000; ++k) {
        const double a = finite();
        const double b = k % 2 == 0 ? finite()
                                    : std::ldexp(std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) ^ (next() & 0x800fffffffffffffu)),
                                                 static_cast<int>(next() % 120) - 60);
        // The scaling can overflow to infinity; such pairs are skipped.
        if (!std::isfinite(b)) continue;
        check(a, b);
        // Stops at the first failing pair, so one fault does not print up to 20000 failures.
        if (HasFailure()) break;
    }
}

// Hands the string's bytes to DecodeResultBytes as unsigned bytes, with their count both as the
// span's length and as its last argument.
ResultContents Decode(const std::string& name, const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return DecodeResultBytes(name, std::span(data, bytes.size()), bytes.size());
}

// Several changes: the first in file order, the largest distance and the
// largest relative difference each found where they are, per record too.
TEST(CompareResults, FindsFirstLargestAndPerRecordFigures) {
    // Six records holding the exact solution; the cells below are set by hand.
    std::string reference = ExactRecordsBytes(6);
    // A value at the bottom of a binade and one at its top: one ulp is twice
    // as much, relatively, at the bottom.
    SetCell(reference, 4, 0, 0, 1.0);
    // 1.0 and the largest double below 2 lie at the two ends of [1, 2), where one ulp is 2^-52.
    SetCell(reference, 4, 20, 20, std::nextafter(2.0, 0.0));
    std::string changed = reference;
    // Record 1 comes before record 4 in the file, so this 3-ulp change is the first difference.
    SetCell(changed, 1, 7, 8, NextUp(CellValue(reference, 1, 7, 8), 3));
    SetCell(changed, 4, 0, 0, NextUp(1.0, 40));                                // largest relative difference
    // Fifty ulps down, exact because every double in [1, 2) is a multiple of 2^-52. Relatively
    // about 25 * 2^-52, since the value is nearly 2, against about 40 * 2^-52 for the 40-ulp step
    // at 1.
    SetCell(changed, 4, 20, 20, std::nextafter(2.0, 0.0) - 50 * std::ldexp(1.0, -52));  // largest distance
    // From a positive value to -0 is the value's own distance from zero in ulps, far more than 50,
    // and the relative difference is |x| / |x| = 1.
    SetCell(changed, 4, 2, 3, -0.0);  // from a positive value: every double down to zero

    const auto r = CompareResults(Decode("a", reference), Decode("b", changed));
    EXPECT_FALSE(r.identical);
    // 6 records of 441 values each, 2646 compared; the four changes lie in records 1 and 4.
    EXPECT_EQ(r.compared, 6u * 441);
    EXPECT_EQ(r.differing, 4u);
    EXPECT_EQ(r.differingRecords, 2u);
    ASSERT_TRUE(r.first);
    EXPECT_EQ(r.first->record, 1);
    EXPECT_EQ(r.first->i, 7);
    EXPECT_EQ(r.first->j, 8);
    // firstA is file A's value at the first difference, compared by bits.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.firstA), std::bit_cast<std::uint64_t>(CellValue(reference, 1, 7, 8)));
    // The cell set to -0 moved farthest, relative difference 1.
    EXPECT_EQ(r.largestUlpsAt.record, 4);
    EXPECT_EQ(r.largestUlpsAt.i, 2);
    EXPECT_EQ(r.largestUlpsAt.j, 3);
    EXPECT_EQ(r.largestRelative, 1.0);
    EXPECT_EQ(r.records.size(), 6u);
    // Per record: record 1 holds its single 3-ulp change and record 4 the other three; record 3,
    // unchanged, still counts all 441 values as compared.
    EXPECT_EQ(r.records[1].differing, 1);
    EXPECT_EQ(r.records[1].largestUlps, 3u);
    EXPECT_EQ(r.records[4].differing, 3);
    EXPECT_EQ(r.records[0].differing, 0);
    EXPECT_EQ(r.records[3].compared, 441);

    // Without the zero: the 50-ulp step at the largest value is the largest
    // distance, the 40-ulp step at the smallest value the largest relative
    // difference.
    SetCell(changed, 4, 2, 3, CellValue(reference, 4, 2, 3));
    const auto s = CompareResults(Decode("a", reference), Decode("b", changed));
    EXPECT_EQ(s.largestUlps, 50u);
    EXPECT_EQ(s.largestUlpsAt.i, 20);
    EXPECT_EQ(s.largestRelativeAt.i, 0);
    EXPECT_EQ(s.largestRelativeAt.j, 0);
    // The largest distance and the largest relative difference of record 4 lie at different nodes,
    // so each keeps its own location.
    EXPECT_EQ(s.records[4].ulpsI, 20);
    EXPECT_EQ(s.records[4].relativeI, 0);
}

// ----- the command ------------------------------------------------------------

class Compare : public ::testing::Test {
protected:
    // Every test starts with a complete run in ds.dat as file A.
    void SetUp() override { WriteBytes(a, CompleteRunBytes()); }
    // Returns the written file's path as text, ready to pass to RunDsview.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteBytes(dir / name, bytes);
        return (dir / name).string();
    }
    // dir is declared before a, so it is constructed first; a's initialiser depends on this order.
    testsupport::TempDir dir;
    std::string a = (dir / "ds.dat").string();
};

// A file compared with itself exits 0 and reports its size and record count; 709128 bytes is 201
// records of 3528.
TEST_F(Compare, FileAgainstItselfIsIdentical) {
    const auto run = RunDsview({"compare", a, a});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, a + " and " + a + " are identical: 709128 bytes: 201 whole records\n");
    EXPECT_EQ(run.err, "");
}

// Record 5 is level 400 + 2 * 5 = 410. 88641 compared values are 201 records of 441.
TEST_F(Compare, OneUlpNamesRecordNodeAndDistance) {
    std::string bytes = CompleteRunBytes();
    const double old = CellValue(bytes, 5, 3, 4);
    SetCell(bytes, 5, 3, 4, NextUp(old));
    const std::string b = Write("one-ulp.dat", bytes);

    const auto run = RunDsview({"compare", a, b});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], a + " and " + b + " differ");
    // Only the start of the line is checked; the values it prints after the node are left open.
    EXPECT_EQ(lines[1].rfind("first difference:            record 5 (level 410) node (3,4): ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "differing values:            1 of 88641 compared, in 1 record");
    EXPECT_EQ(lines[3], "largest distance:            1 ulp at record 5 (level 410) node (3,4)");
    char relative[32];
    // The expected relative figure is formatted with %.3g, three significant digits.
    std::snprintf(relative, sizeof relative, "%.3g", ExactRelativeDifference(old, NextUp(old)));
    EXPECT_EQ(lines[4], std::string("largest relative difference: ") + relative + " at record 5 (level 410) node (3,4)");
    EXPECT_EQ(lines[5], "lengths:                     the same, 709128 bytes: 201 whole records");

    const auto csv = RunDsview({"compare", a, b, "--csv"});
    EXPECT_EQ(csv.exitCode, 1);
    const auto rows = Lines(csv.out);
    // A header and one row per record: 1 + 201.
    ASSERT_EQ(rows.size(), 202u);
    EXPECT_EQ(rows[0],
              "record,level,t,values_a,values_b,compared,differing,largest_ulps,ulps_i,ulps_j,"
              "largest_relative,relative_i,relative_j");
    // With no difference in a record, the location fields stay empty and the figures are 0.
    EXPECT_EQ(rows[1], "0,400,1.570796326795,441,441,441,0,0,,,0,,");
    EXPECT_EQ(rows[6].rfind("5,410,", 0), 0u);
    // values_a, values_b and compared are 441, one differs by 1 ulp, and the largest distance is
    // at node (3,4).
    EXPECT_NE(rows[6].find(",441,441,441,1,1,3,4,"), std::string::npos) << rows[6];
    // The row ends with the node of the largest relative difference.
    EXPECT_EQ(rows[6].substr(rows[6].size() - 4), ",3,4");
}

// The file of a failed run: compared as far as it goes, the rest counted.
// Opposite signs: 1 against -(2^-53 + 2^-105) lies 1 + 2^-53 + 2^-105 apart
// in relative terms, nearest 1 + 2^-52; the CSV gives it exactly.
TEST_F(Compare, CsvGivesTheNearestRelativeDifference) {
    std::string bytesA = CompleteRunBytes(), bytesB = CompleteRunBytes();
    SetCell(bytesA, 5, 3, 4, 1.0);
    SetCell(bytesB, 5, 3, 4, -(std::ldexp(1.0, -53) + std::ldexp(1.0, -105)));
    const auto run = RunDsview({"compare", Write("a.dat", bytesA), Write("b.dat", bytesB), "--csv"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto rows = Lines(run.out);
    ASSERT_EQ(rows.size(), 202u);
    // The t column is RecordTime(5) formatted by FormatExact, the ulps column is UlpDistance's
    // count for the pair, and the relative column must be 1 + 2^-52, the nearest double to the
    // exact figure.
    EXPECT_EQ(rows[6], "5,410," + dsview::FormatExact(dsview::RecordTime(5)) + ",441,441,441,1," +
                           std::to_string(UlpDistance(1.0, -(std::ldexp(1.0, -53) + std::ldexp(1.0, -105)))) +
                           ",3,4,1.0000000000000002,3,4");
}

TEST_F(Compare, TruncatedCopyComparedAsFarAsItGoes) {
    // 100 whole records (352800 bytes) and 1000 bytes more: 1000 / 8 = 125 whole values of record
    // 100, 353800 bytes in all.
    const std::string cut = Write("cut.dat", CompleteRunBytes().substr(0, 100 * 3528 + 1000));
    const auto run = RunDsview({"compare", a, cut});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // 100 * 441 + 125 = 44225 values compared, and 88641 - 44225 = 44416 only in A. Value 125 of
    // record 100 is node (5,20), since 5 * 21 + 20 = 125, so the nodes are numbered with j running
    // fastest.
    EXPECT_EQ(run.out, a + " and " + cut + " differ\n"
                       "differing values:            none of 44225 compared\n"
                       "lengths differ:              " + a + " 709128 bytes: 201 whole records; " + cut +
                       " 353800 bytes: 100 whole records and 1000 bytes of record 100 (125 values)\n"
                       "not compared:                44416 values only in " + a +
                       ", record 100 (level 600) node (5,20) to record 200 (level 800) node (20,20)\n");

    // In the other order, per record: the partial record and the records
    // only one file holds.
    const auto csv = RunDsview({"compare", cut, a, "--csv"});
    EXPECT_EQ(csv.exitCode, 1);
    const auto rows = Lines(csv.out);
    ASSERT_EQ(rows.size(), 202u);
    EXPECT_EQ(rows[101].rfind("100,600,", 0), 0u);
    // Record 100: 125 values in A, 441 in B, 125 compared.
    EXPECT_NE(rows[101].find(",125,441,125,0,0,,,0,,"), std::string::npos) << rows[101];
    // Record 200 exists only in B: 0 values in A, none compared.
    EXPECT_NE(rows[201].find(",0,441,0,0,0,,,0,,"), std::string::npos) << rows[201];
}

TEST_F(Compare, LengthsAndTrailingBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* expect;  // a line the report must hold
    };
    const std::string twoRecords = ExactRecordsBytes(2);
    // Empty, exactly 200 records (441 values only in A), and 200 records plus 5 bytes: fewer than
    // the 8 bytes of one value, so the partial record holds 0 values.
    const Case cases[] = {
        {"empty", "", "lengths differ:              " },
        {"a record short", CompleteRunBytes().substr(0, 200 * 3528), "not compared:                441 values only in"},
        {"a few bytes of a value more", CompleteRunBytes().substr(0, 200 * 3528 + 5), "(0 values)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string b = Write("b.dat", c.bytes);
        const auto run = RunDsview({"compare", a, b});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.out.find(c.expect), std::string::npos) << run.out;
    }
    // One length, differing only in the bytes after the last whole value.
    const std::string x = Write("x.dat", twoRecords + "abc");
    const std::string y = Write("y.dat", twoRecords + "abd");
    const auto run = RunDsview({"compare", x, y});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("differing values:            none of 882 compared\n"
                           "the last 3 bytes (too few for a value) differ\n"),
              std::string::npos)
        << run.out;
    // The same trailing bytes on both sides compare as identical.
    EXPECT_EQ(RunDsview({"compare", x, x}).exitCode, 0);
}

TEST_F(Compare, FileThatIsNotAResultFileIsAnError) {
    std::string withNan = CompleteRunBytes();
    // A NaN in record 7 (level 414) at node (2,9) makes the whole file unusable, not just that
    // value.
    SetCell(withNan, 7, 2, 9, std::nan(""));
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::filesystem::create_directory(dir / "sub");
    // 709136 bytes are a complete run plus 8 bytes: one whole value more, yet no whole record, and
    // reported as too long.
    const Case cases[] = {
        {"too long", Write("long.dat", CompleteRunBytes() + std::string(8, '\0')),
         "not a result file: 709136 bytes, longer than a complete run (201 records, 709128 bytes)"},
        {"NaN", Write("nan.dat", withNan), "record 7 (level 414) node (2,9) holds nan, not a finite value"},
        {"missing", (dir / "missing.dat").string(), "no such file"},
        {"directory", (dir / "sub").string(), "is a directory, not a result file"},
    };
    for (const Case& c : cases) {
        // Each bad file is tried as A and as B, and the message must name that file's path either
        // way.
        for (bool second : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (second ? " as B" : " as A"));
            const auto run = second ? RunDsview({"compare", a, c.path}) : RunDsview({"compare", c.path, a});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "dsview: " + c.path + ": " + c.reason + "\n");
        }
    }
}

// One value 1 ulp off in record 5, one 3 ulps off in record 7: each
// tolerance lets through what it holds, and names what it does not.
TEST_F(Compare, WithinATolerance) {
    std::string bytes = CompleteRunBytes();
    SetCell(bytes, 5, 3, 4, NextUp(CellValue(bytes, 5, 3, 4)));
    // Record 7 (level 414) is the only place beyond one ulp, so every failing tolerance names it.
    SetCell(bytes, 7, 3, 4, NextUp(CellValue(bytes, 7, 3, 4), 3));
    const std::string b = Write("b.dat", bytes);
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> lines;  // lines the report must hold
    };
    const std::string place = "record 7 (level 414) node (3,4)";
    // The 3-ulp change has relative figure 3.45e-16 and absolute figure 1.33e-15, so the excess is
    // 3.45e-16 - 2e-16 = 1.45e-16 and, from the unrounded figure, 1.33e-15 - 1e-15 = 3.32e-16.
    // With every tolerance at 0, both changes fail, in two records.
    const Case cases[] = {
        {{"--ulps", "3"}, 0,
         {a + " and " + b + " agree within the tolerance", "tolerance:                   3 ulps",
          "beyond the tolerance:        none of 88641 compared values: the files agree within the tolerance"}},
        {{"--ulps=2"}, 1,
         {a + " and " + b + " differ beyond the tolerance",
          "beyond the tolerance:        1 of 88641 compared values, in 1 record",
          "most ulps beyond:            3 ulps at " + place + ": 1 ulp over the tolerance"}},
        {{"--relative", "4e-16"}, 0, {"tolerance:                   relative 4e-16"}},
        {{"--relative", "2e-16"}, 1,
         {"most relative beyond:        3.45e-16 at " + place + ": 1.45e-16 over the tolerance"}},
        {{"--absolute", "1e-15"}, 1,
         {"most absolute beyond:        1.33e-15 at " + place + ": 3.32e-16 over the tolerance"}},
        // Any one tolerance holding a value lets it pass.
        {{"--ulps", "1", "--absolute", "1e-14"}, 0,
         {"tolerance:                   1 ulp or absolute 1e-14 (a value passes within any)"}},
        {{"--ulps", "0", "--relative", "0", "--absolute", "0"}, 1,
         {"beyond the tolerance:        2 of 88641 compared values, in 2 records",
          "tolerance:                   0 ulps, relative 0 or absolute 0 (a value passes within any)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"compare", a, b};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.options.front() + " " + c.options.back());
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        // Standard error stays empty whether or not the files agree within the tolerance.
        EXPECT_EQ(run.err, "");
        const auto lines = Lines(run.out);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n---\n" << run.out;
        // The figures of the bit-for-bit report come first, as without a
        // tolerance.
        EXPECT_NE(run.out.find("largest distance:            3 ulps at " + place + "\n"), std::string::npos);
    }

    // CSV: one more column, the values of each record beyond the tolerance.
    const auto csv = RunDsview({"compare", a, b, "--csv", "--ulps", "2"});
    EXPECT_EQ(csv.exitCode, 1);
    const auto rows = Lines(csv.out);
    ASSERT_EQ(rows.size(), 202u);
    EXPECT_EQ(rows[0],
              "record,level,t,values_a,values_b,compared,differing,largest_ulps,ulps_i,ulps_j,"
              "largest_relative,relative_i,relative_j,beyond_tolerance");
    EXPECT_EQ(rows[1], "0,400,1.570796326795,441,441,441,0,0,,,0,,,0");
    EXPECT_EQ(rows[6].substr(rows[6].size() - 6), ",3,4,0");
    EXPECT_EQ(rows[8].substr(rows[8].size() - 6), ",3,4,1");
}

// Bits that are not the same value in another form: +0 and -0 pass any
// tolerance, though without one they differ; files of different lengths
// differ whatever the tolerance.
TEST_F(Compare, ToleranceNeverCoversLengthOrBits) {
    std::string zeros = ExactRecordsBytes(3);
    SetCell(zeros, 2, 9, 9, 0.0);
    std::string negative = zeros;
    // The two files differ only in the sign of one zero.
    SetCell(negative, 2, 9, 9, -0.0);
    const std::string x = Write("x.dat", zeros), y = Write("y.dat", negative);
    // Without a tolerance the bits decide and differ; with any tolerance +0 and -0 are one value.
    EXPECT_EQ(RunDsview({"compare", x, y}).exitCode, 1);
    EXPECT_EQ(RunDsview({"compare", x, y, "--absolute", "0"}).exitCode, 0);
    EXPECT_EQ(RunDsview({"compare", x, y, "--ulps", "0"}).exitCode, 0);

    // Exactly 100 whole records, so 44100 values match, yet the largest tolerances the options
    // hold (2^64 - 1 ulps, relative 1e300) cannot make the lengths agree.
    const std::string cut = Write("cut.dat", CompleteRunBytes().substr(0, 100 * 3528));
    const auto run = RunDsview({"compare", a, cut, "--relative", "1e300", "--ulps", "18446744073709551615"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("beyond the tolerance:        none of 44100 compared values, but the files differ "
                           "beyond their values\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("lengths differ:"), std::string::npos);
    // Trailing bytes that differ, like lengths that differ, are beyond any tolerance.
    const std::string last = Write("last.dat", ExactRecordsBytes(2) + "abc");
    const std::string other = Write("other.dat", ExactRecordsBytes(2) + "abd");
    EXPECT_EQ(RunDsview({"compare", last, other, "--absolute", "1"}).exitCode, 1);
}

TEST_F(Compare, ToleranceThatIsNoNumberIsExitTwo) {
    const std::string number = "a finite number, 0 or more, not '";
    const std::string ulps = "a whole number of ulps, 0 or more, not '";
    struct Case {
        const char* option;
        const char* value;
        std::string message;  // after "dsview: compare: OPTION "
    };
    const Case cases[] = {
        {"--ulps", "-1", "wants " + ulps + "-1'"},
        {"--ulps", "1.5", "wants " + ulps + "1.5'"},
        {"--ulps", "", "wants " + ulps + "'"},
        {"--relative", "-1e-9", "wants " + number + "-1e-9'"},
        {"--relative", "nan", "wants " + number + "nan'"},
        {"--relative", "inf", "wants " + number + "inf'"},
        {"--absolute", "0x", "wants " + number + "0x'"},
        {"--absolute", "-inf", "wants " + number + "-inf'"},
        // Numbers all the same, but beyond what the option holds: said so.
        {"--ulps", "18446744073709551616", "18446744073709551616 is too large: at most 18446744073709551615 ulps"},
        {"--ulps", "99999999999999999999", "99999999999999999999 is too large: at most 18446744073709551615 ulps"},
        {"--relative", "1e400", "1e400 is too large: above 1.7976931348623157e+308, the largest double"},
        {"--relative", "1e-400",
         "1e-400 underflows: it is below 5e-324, the smallest double above 0; give 0 or a number from there"},
        {"--absolute", "2e-324",
         "2e-324 underflows: it is below 5e-324, the smallest double above 0; give 0 or a number from there"},
    };
    for (const Case& c : cases) {
        // Refused before either file is read: B does not exist.
        const auto run = RunDsview({"compare", a, (dir / "missing.dat").string(), c.option, c.value});
        EXPECT_EQ(run.exitCode, 2) << c.option << " " << c.value;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("dsview: compare: ") + c.option + " " + c.message +
                               " (see 'dsview compare --help')\n");
    }
    // The smallest subnormal itself, and what rounds up to it, are taken.
    for (const char* small : {"4.9406564584124654e-324", "3e-324"}) {
        const auto run = RunDsview({"compare", a, a, "--absolute", small});
        EXPECT_EQ(run.exitCode, 0) << small << " " << run.err;
    }
}

// MPFR's verdict: is the exact |a - b| (2200 bits hold any difference of
// two doubles) at most `absolute`, and at most `relative` times the larger
// magnitude (the product exact in 2200 bits)?
bool MpfrWithinAbsolute(double a, double b, double absolute) {
    mpfr_t x, y;
    mpfr_inits2(2200, x, y, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    mpfr_abs(x, x, MPFR_RNDN);
    // mpfr_cmp_d compares the exact difference with the double limit, without rounding either.
    const bool within = mpfr_cmp_d(x, absolute) <= 0;
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return within;
}

bool MpfrWithinRelative(double a, double b, double relative) {
    mpfr_t x, y, limit;
    mpfr_inits2(2200, x, y, limit, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    // The larger magnitude of two doubles is itself a double, so it is set exactly.
    mpfr_set_d(limit, std::max(std::fabs(a), std::fabs(b)), MPFR_RNDN);
    // The product of two 53-bit numbers needs at most 106 bits, so it is exact at 2200 bits.
    mpfr_mul_d(limit, limit, relative, MPFR_RNDN);
    mpfr_sub(x, x, y, MPFR_RNDN);
    mpfr_abs(x, x, MPFR_RNDN);
    const bool within = mpfr_cmp(x, limit) <= 0;
    mpfr_clears(x, y, limit, static_cast<mpfr_ptr>(nullptr));
    return within;
}

// --absolute and --relative judge the exact figure, not its rounded double:
// MPFR's verdict for pairs whose rounded figure is the limit itself, and
// for many pairs from a fixed stream, each against limits at, just below
// and just above its own rounded figure. Beyond the limit, the excess is
// never 0 and has the sign of the verdict.
TEST(ExactTolerance, JudgedAsMpfrJudges) {
    using dsview::AbsoluteDifferenceAgainst;
    using dsview::RelativeDifferenceAgainst;
    const double e52 = std::ldexp(1.0, -52), e60 = std::ldexp(1.0, -60);
    struct Case {
        const char* what;
        double a, b, limit;
    };
    // 1 + 2^-52 against -2^-60 lies 1 + 2^-52 + 2^-60 apart, which rounds to 1 + 2^-52, the limit
    // itself, though the exact figure is over it by 2^-60. Likewise 1 against -1e-300 is
    // relatively 1 + 1e-300 apart, rounded to 1, while 1 against 1e-300 is 1 - 1e-300, within.
    const Case cases[] = {
        {"1 + 2^-52 and -2^-60", 1.0 + e52, -e60, 1.0 + e52},
        {"1 and -1e-300 at relative 1", 1.0, -1e-300, 1.0},
        {"1 and 1e-300 at relative 1", 1.0, 1e-300, 1.0},
        {"3 and 2^-60", 3.0, e60, 3.0},
        {"the ends of the range", 1.7976931348623157e308, -1.7976931348623157e308, 1.7976931348623157e308},
        {"subnormals", 5e-324, -1e-323, 1.5e-323},
        {"zero and a value", 0.0, 2.5, 1.0},
        {"+0 and -0 at 0", 0.0, -0.0, 0.0},
    };
    // An order of 0 or less means the exact figure is at or within the limit, and it must match
    // MPFR's verdict; the sign of the excess must match the order's.
    const auto check = [](double a, double b, double limit) {
        const auto absolute = AbsoluteDifferenceAgainst(a, b, limit);
        EXPECT_EQ(absolute.order <= 0, MpfrWithinAbsolute(a, b, limit))
            << "absolute " << FormatBits(a) << " " << FormatBits(b) << " " << FormatBits(limit);
        if (absolute.order > 0) {
            EXPECT_GE(absolute.excess, 0.0) << FormatBits(a) << " " << FormatBits(b);
        }
        if (absolute.order < 0) {
            EXPECT_LE(absolute.excess, 0.0) << FormatBits(a) << " " << FormatBits(b);
        }
        const auto relative = RelativeDifferenceAgainst(a, b, limit);
        EXPECT_EQ(relative.order <= 0, MpfrWithinRelative(a, b, limit))
            << "relative " << FormatBits(a) << " " << FormatBits(b) << " " << FormatBits(limit);
        if (relative.order > 0) {
            EXPECT_GE(relative.excess, 0.0) << FormatBits(a) << " " << FormatBits(b);
        }
        if (relative.order < 0) {
            EXPECT_LE(relative.excess, 0.0) << FormatBits(a) << " " << FormatBits(b);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(c.a, c.b, c.limit);
        check(c.b, c.a, c.limit);
    }
    // The excess keeps the part the rounding dropped: 2^-60 and 1e-300.
    EXPECT_EQ(AbsoluteDifferenceAgainst(1.0 + e52, -e60, 1.0 + e52).excess, e60);
    EXPECT_EQ(RelativeDifferenceAgainst(1.0, -1e-300, 1.0).excess, 1e-300);

    // Another seed than the relative-difference stream, so other pairs are drawn.
    std::uint64_t state = 0x2545f4914f6cdd1du;
    const auto next = [&state] {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    };
    const auto finite = [&next] {
        for (;;) {
            const double v = std::bit_cast<double>(next());
            if (std::isfinite(v)) return v;
        }
    };
    // Stops at the first failure, so one fault does not repeat through all 5000 pairs.
    for (int k = 0; k < 5000 && !::testing::Test::HasFailure(); ++k) {
        const double a = finite();
        const double b = k % 2 == 0 ? finite()
                                    : std::ldexp(std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) ^ (next() & 0x800fffffffffffffu)),
                                                 static_cast<int>(next() % 140) - 70);
        if (!std::isfinite(b)) continue;
        // Each pair is judged against limits at its own rounded figure, one double below it and
        // one above; an absolute figure that overflows, such as for opposite values near Max, is
        // skipped.
        for (const double figure : {AbsoluteDifference(a, b), RelativeDifference(a, b)}) {
            if (!std::isfinite(figure)) continue;
            for (const double limit : {figure, std::nextafter(figure, 0.0), NextUp(figure)}) check(a, b, limit);
        }
    }
}

// A failing pair shows its figure with the digits that put it beyond the
// tolerance, and by how much; where its rounded figure is the limit itself,
// the excess says that it lies beyond.
TEST_F(Compare, FailureShowsWhyItFails) {
    // Three exact records with one cell replaced, so two such files differ only at record 2 (level
    // 404) node (4,5).
    const auto withCell = [&](const std::string& name, double value) {
        std::string bytes = ExactRecordsBytes(3);
        SetCell(bytes, 2, 4, 5, value);
        return Write(name, bytes);
    };
    const std::string one = withCell("one.dat", 1.0), y = withCell("y.dat", -1e-300);
    const std::string nearlyOne = withCell("nearly-one.dat", 1.0 + std::ldexp(1.0, -52));
    const std::string z = withCell("z.dat", -std::ldexp(1.0, -60));
    const std::string place = "record 2 (level 404) node (4,5)";
    struct Case {
        std::string a, b;
        std::vector<std::string> options;
        std::string line;
    };
    // Both figures round to the limit itself, so the excess alone shows why they fail: 1e-300 for
    // the relative case, and 2^-60, about 8.67e-19, for the absolute one.
    const Case cases[] = {
        {one, y, {"--relative", "1"}, "most relative beyond:        1 at " + place + ": 1e-300 over the tolerance"},
        {nearlyOne, z, {"--absolute", "1.0000000000000002"},
         "most absolute beyond:        1.0000000000000002 at " + place + ": 8.67e-19 over the tolerance"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"compare", c.a, c.b};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.out.find(c.line + "\n"), std::string::npos) << run.out;
    }
}

TEST_F(Compare, WrongCommandLineIsExitTwo) {
    // No file, one file, three files, --ulps without a value and --csv with one: each is refused
    // with the command's own prefix.
    const std::vector<std::vector<std::string>> wrong = {
        {"compare"},
        {"compare", a},
        {"compare", a, a, a},
        {"compare", a, a, "--ulps"},
        {"compare", a, a, "--csv=yes"},
    };
    for (const auto& arguments : wrong) {
        const auto run = RunDsview(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("dsview: compare: ", 0), 0u) << run.err;
    }
}

}  // namespace
