/*
 * Builds the text that the check, info, error and compare commands print. Each table is a vector
 * of labelled rows, and PrintRows pads every label to one width. Record numbers, levels and times
 * come from the grid constants, file facts from the ResultContents a reader filled in, and
 * differences from a ResultComparison and, where a tolerance is given, a ToleranceCheck. The
 * canonical verdict alone builds a second result in memory and compares the file with it.
 */
#include "src/commands/command_tables.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "extended/extended.hpp"
#include "solver/grid.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/canonical_result.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/validation.hpp"

namespace dsview {

// Gives '1 record' for one and '0 records' or '2 records' for any other count.
std::string Plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

namespace {

std::string DescribeRecord(std::uint64_t record) {
    // A record index at or past RecordCount has no level, which happens only for a file longer
    // than a complete run; the text then names the last real record and its level instead.
    if (record >= static_cast<std::uint64_t>(RecordCount))
        return std::to_string(record) + " (no such level: a complete run ends with record " +
               std::to_string(RecordCount - 1) + ", level " + std::to_string(EndLevel) + ")";
    const int n = static_cast<int>(record);
    return std::to_string(n) + ", level " + std::to_string(LevelOfRecord(n)) + ", t = " + FormatExact(RecordTime(n));
}

}  // namespace

// The worst and last deviation figures of the error summary, through FormatInColumn with a width
// of 12.
std::string SummaryPercent(double value) { return FormatInColumn(value, 12, 4); }

namespace {

// A figure beyond `limit`, with as many digits as show it beyond: 3 where
// they do, up to the 17 of the figure itself. Where the figure rounded to
// a double is the limit (the exact one lies above), the figure as it is;
// the excess beside it says by how much.
std::string FigureBeyond(double figure, double limit) {
    // Tries precisions from 3 to 17 and returns the first whose printed text parses back above the
    // limit. For a figure of 1.00049 and a limit of 1.0004, 3 and 4 digits both print '1', which
    // is not above the limit, so 5 digits give '1.0005'.
    for (int digits = 3; digits <= 17; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, figure);
        if (std::strtod(text, nullptr) > limit) return text;
    }
    // Seventeen digits are enough to give the double back exactly, so reaching this line means the
    // figure, as a double, is not above the limit.
    return FormatExact(figure);
}

// How far the exact figure lies over the limit: 0 only where that is below
// the smallest double.
std::string ExcessText(double excess) {
    return excess > 0.0 ? FormatRelative(excess) : "less than " + FormatExact(std::numeric_limits<double>::denorm_min());
}

}  // namespace

void PrintRows(const std::vector<LabelledRow>& rows, std::size_t width, std::ostream& out) {
    for (const LabelledRow& row : rows) {
        // A row with an empty label prints its text alone on the line, with no colon and no
        // padding.
        if (row.label.empty()) {
            out << row.text << "\n";
            continue;
        }
        std::string label = row.label + ":";
        // A label that, with its colon, is already as wide as width or wider is not cut, and the
        // text then follows it with no space.
        if (label.size() < width) label.resize(width, ' ');
        out << label << row.text << "\n";
    }
}

// ----- check ------------------------------------------------------------------

std::string CompleteRunText() {
    return "complete run: " + std::to_string(RecordCount) + " records, levels " + std::to_string(StartLevel) + " to " +
           std::to_string(EndLevel) + ", all values finite, boundary and initial level equal to the exact solution";
}

std::string CanonicalVerdict(const ResultContents& c) {
    // A byte-for-byte match is tested first, and then no canonical result is built at all.
    if (IsCanonical(c))
        return std::string("canonical: byte for byte the canonical result (SHA-256 ") + CanonicalSha256 + ")";
    const std::string prefix = "not canonical: SHA-256 " + WholeRecordsSha256(c) + ", not the canonical result's";
    ResultContents canonical;
    // Failing to build the canonical result does not fail the check: the reason is put in brackets
    // after the verdict.
    try {
        canonical = CanonicalResult();
    } catch (const FileError& e) {
        return prefix + " (" + e.what() + ")";
    }
    const ResultComparison r = CompareResults(c, canonical);
    // Without a first differing value the verdict stops at the hash, so a file whose values all
    // match but whose bytes differ gets no counts.
    if (!r.first) return prefix;
    return prefix + ": " + std::to_string(r.differing) + " of " + std::to_string(r.compared) +
           (r.differing == 1 ? " values differs" : " values differ") + ", by up to " +
           Plural(r.largestUlps, "ulp", "ulps") + ", the first at " +
           ValuePlace(static_cast<std::size_t>(r.first->record), r.first->i, r.first->j) + " ('dsview compare " +
           c.name + " --canonical' says more)";
}

std::string CheckPassedText(const ResultContents& c) { return CompleteRunText() + "; " + CanonicalVerdict(c); }

// ----- info -------------------------------------------------------------------

std::vector<LabelledRow> FileFacts(const ResultContents& c) {
    // Counts the values that are not finite in every whole record; the bytes of a partial record
    // are not looked at.
    std::uint64_t nonFinite = 0;
    for (const Layer& layer : c.records)
        for (const auto& row : layer.cell)
            for (double v : row) nonFinite += std::isfinite(v) ? 0 : 1;

    std::vector<LabelledRow> rows;
    rows.push_back({"file", c.name});
    rows.push_back({"size", std::to_string(c.sizeBytes) + " bytes"});
    rows.push_back({"whole records", std::to_string(c.wholeRecords) + " of " + std::to_string(RecordSize) +
                                         " bytes (" + std::to_string(GridSize) + " x " + std::to_string(GridSize) +
                                         " doubles)"});
    rows.push_back({"first record", c.wholeRecords == 0 ? "none" : DescribeRecord(0)});
    rows.push_back({"last record", c.wholeRecords == 0 ? "none" : DescribeRecord(c.wholeRecords - 1)});
    // The reason the file is longer than a complete run, if it is; it changes the partial-record,
    // non-finite and complete-run rows.
    const auto longer = LongerThanARun(c);
    // The product is taken in 64 bits. It is subtracted from the file's size to give the bytes
    // beyond a complete run.
    constexpr std::uint64_t CompleteRunBytes = std::uint64_t{RecordCount} * RecordSize;
    if (c.trailingBytes == 0)
        rows.push_back({"partial record", "none"});
    else if (longer)
        rows.push_back({"partial record",
                        "none: " + std::to_string(c.sizeBytes - CompleteRunBytes) + " bytes beyond a complete run"});
    else
        rows.push_back({"partial record", std::to_string(c.trailingBytes) + " trailing bytes (record " +
                                              std::to_string(c.wholeRecords) + " cut off " +
                                              std::to_string(RecordSize - c.trailingBytes) + " bytes short)"});
    if (!longer) rows.push_back({"non-finite", std::to_string(nonFinite) + " values"});

    // What every file of the program holds, bit for bit.
    if (c.records.empty()) {
        rows.push_back({"initial level", "none (no whole record)"});
        rows.push_back({"boundary", "none (no whole record)"});
    } else {
        // Both checks need a record 0, which is why they run only when the file has at least one
        // whole record.
        const auto initial = InitialLevelProblem(c);
        const auto boundary = BoundaryProblem(c);
        rows.push_back({"initial level", initial ? "not exact: " + *initial : "exact: record 0 is the exact solution"});
        rows.push_back({"boundary", boundary ? "not exact: " + *boundary : "exact in every record"});
    }

    // Which complete-run row appears: no problem gives 'yes'; a file that is too long gives the
    // reason it is too long; exactly RecordCount whole records with no trailing bytes gives the
    // problem itself; any other file gives its count of whole records.
    const auto problem = CompleteRunProblem(c);
    if (!problem)
        rows.push_back({"complete run", "yes, " + std::to_string(RecordCount) + " records (levels " +
                                            std::to_string(StartLevel) + " to " + std::to_string(EndLevel) + ")"});
    else if (longer)
        rows.push_back({"complete run", "no: " + *longer});
    else if (c.wholeRecords == static_cast<std::uint64_t>(RecordCount) && c.trailingBytes == 0)
        rows.push_back({"complete run", "no: " + *problem});
    else
        rows.push_back({"complete run", "no: " + Plural(c.wholeRecords, "whole record", "whole records") +
                                            ", a complete run has " + std::to_string(RecordCount) + " (levels " +
                                            std::to_string(StartLevel) + " to " + std::to_string(EndLevel) + ")"});
    return rows;
}

// ----- error ------------------------------------------------------------------

const std::vector<std::string>& DeviationColumns() {
    // Built once and shared; the order matches the cells DeviationCells returns.
    static const std::vector<std::string> columns = {"record", "level", "t", "largest %", "mean %", "worst node"};
    return columns;
}

std::vector<std::string> DeviationCells(const RecordDeviation& d) {
    // The node stays '-' when the record has no worst node; the buffer holds any pair of ints in
    // '(i,j)' form.
    char node[32] = "-";
    if (d.worst) std::snprintf(node, sizeof node, "(%d,%d)", d.worst->i, d.worst->j);
    return {std::to_string(d.record), std::to_string(d.level), FormatFixed(d.time, 6),
            FormatInColumn(d.largest, PercentWidth, 6), FormatInColumn(d.mean, PercentWidth, 6), node};
}

const char* const DeviationExplanation =
    "The deviation is the scheme's own truncation error at this grid and time step,\n"
    "not rounding: tau*b/h^2, with b = exp(2(x + y + sin t)), runs at t = pi/2 from\n"
    "about 12 at (0,0) to about 634 at (1,1). The error starts next to (1,1), travels\n"
    "down the diagonal and is largest near (0,0), where u is smallest. Every platform\n"
    "writes the same bits, so these figures are the same everywhere.\n";

std::string WorstDeviationText(const RecordDeviation& worst) { return SummaryPercent(worst.largest) + " %"; }

// deviations must not be empty, since back() is called on it. The summary gives the worst record's
// largest deviation and node, then the largest and mean deviation of the last record.
std::string DeviationSummary(const std::vector<RecordDeviation>& deviations) {
    const RecordDeviation& worst = WorstRecord(deviations);
    const RecordDeviation& last = deviations.back();
    // With no worst node anywhere, every record is taken as the exact solution, and the formatted
    // line below is skipped.
    if (!worst.worst) return "no deviation: every record is the exact solution";
    char line[200];
    std::snprintf(line, sizeof line, " at node (%d,%d) of record %d (level %d, t = %.6f); last record %d (level %d): ",
                  worst.worst->i, worst.worst->j, worst.record, worst.level, worst.time, last.record, last.level);
    return "largest deviation " + WorstDeviationText(worst) + line + "largest " + SummaryPercent(last.largest) +
           " %, mean " + SummaryPercent(last.mean) + " %";
}

// ----- compare ----------------------------------------------------------------

std::string Place(const ValuePosition& p) { return ValuePlace(p.record, p.i, p.j); }

std::string DescribeFile(const ResultContents& c) {
    std::string text = Plural(c.sizeBytes, "byte", "bytes") + ": ";
    // An empty file reads '0 bytes: empty'.
    if (c.sizeBytes == 0) return text + "empty";
    text += Plural(c.wholeRecords, "whole record", "whole records");
    // The count in brackets is how many whole doubles the partial record holds; any bytes left
    // over after them are not counted.
    if (c.trailingBytes != 0)
        text += " and " + Plural(c.trailingBytes, "byte", "bytes") + " of record " + std::to_string(c.wholeRecords) +
                " (" + Plural(c.partialRecord.size() / sizeof(double), "value", "values") + ")";
    return text;
}

std::string FormatRelative(double relative) {
    char text[32];
    // Three significant digits: 0.000123456 prints as '0.000123', and 1.5e-7 as '1.5e-07'.
    std::snprintf(text, sizeof text, "%.3g", relative);
    return text;
}

std::string ComparisonHeadline(const ResultContents& a, const ResultContents& b, const ResultComparison& r) {
    if (r.identical) return a.name + " and " + b.name + " are identical: " + DescribeFile(a);
    return a.name + " and " + b.name + " differ";
}

// The rows for values that differ come first, then a row for a differing fragment, then the rows
// about length; equal sizes end the table after a single 'lengths' row.
std::vector<LabelledRow> ComparisonRows(const ResultContents& a, const ResultContents& b, const ResultComparison& r) {
    std::vector<LabelledRow> rows;
    if (r.first) {
        rows.push_back({"first difference", Place(*r.first) + ": " + FormatExact(r.firstA) + " in " + a.name + ", " +
                                                FormatExact(r.firstB) + " in " + b.name});
        rows.push_back({"differing values", std::to_string(r.differing) + " of " + std::to_string(r.compared) +
                                                " compared, in " + Plural(r.differingRecords, "record", "records")});
        rows.push_back({"largest distance", Plural(r.largestUlps, "ulp", "ulps") + " at " + Place(r.largestUlpsAt)});
        rows.push_back({"largest relative difference",
                        FormatRelative(r.largestRelative) + " at " + Place(r.largestRelativeAt)});
    } else {
        rows.push_back({"differing values", "none of " + std::to_string(r.compared) + " compared"});
    }
    if (r.fragmentDiffers)
        rows.push_back({"", "the last " + Plural(a.partialRecord.size() % sizeof(double), "byte", "bytes") +
                                " (too few for a value) differ"});

    if (a.sizeBytes == b.sizeBytes) {
        rows.push_back({"lengths", "the same, " + DescribeFile(a)});
        return rows;
    }
    rows.push_back({"lengths differ", a.name + " " + DescribeFile(a) + "; " + b.name + " " + DescribeFile(b)});
    // When both files hold the same number of values but differ in length, b is taken as the
    // longer one, beyond is 0, and no 'not compared' row appears.
    const bool aLonger = r.valuesA > r.valuesB;
    const ResultContents& longer = aLonger ? a : b;
    const std::uint64_t beyond = (aLonger ? r.valuesA : r.valuesB) - r.compared;
    // The values past the shorter file run from flat index compared to compared + beyond - 1; with
    // 10 compared and 3 beyond, they are positions 10 to 12.
    if (beyond > 0)
        rows.push_back({"not compared", Plural(beyond, "value", "values") + " only in " + longer.name + ", " +
                                            Place(PositionOfValue(r.compared)) + " to " +
                                            Place(PositionOfValue(r.compared + beyond - 1))});
    return rows;
}

std::string DescribeTolerance(const Tolerance& t) {
    std::vector<std::string> parts;
    if (t.ulps) parts.push_back(Plural(*t.ulps, "ulp", "ulps"));
    if (t.relative) parts.push_back("relative " + FormatExact(*t.relative));
    if (t.absolute) parts.push_back("absolute " + FormatExact(*t.absolute));
    std::string text;
    // Parts are joined as 'A', 'A or B', or 'A, B or C', always in the order ulps, relative,
    // absolute.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k != 0) text += k + 1 == parts.size() ? " or " : ", ";
        text += parts[k];
    }
    return text;
}

std::vector<LabelledRow> ToleranceRows(const ResultContents& a, const ResultContents& b, const ResultComparison& r,
                                       const Tolerance& t, const ToleranceCheck& check) {
    std::vector<LabelledRow> rows;
    const int given = (t.ulps ? 1 : 0) + (t.relative ? 1 : 0) + (t.absolute ? 1 : 0);
    rows.push_back({"tolerance", DescribeTolerance(t) + (given > 1 ? " (a value passes within any)" : "")});
    // With nothing beyond the limits, passes tells whether the files still differ in some other
    // way; the per-limit rows are not given.
    if (check.beyond == 0) {
        rows.push_back({"beyond the tolerance", "none of " + std::to_string(r.compared) + " compared values" +
                                                    (check.passes ? ": the files agree within the tolerance"
                                                                  : ", but the files differ beyond their values")});
        return rows;
    }
    rows.push_back({"beyond the tolerance", std::to_string(check.beyond) + " of " + std::to_string(r.compared) +
                                                " compared values, in " +
                                                Plural(check.beyondRecords, "record", "records")});
    const PairFigures& f = check.firstFigures;
    // check.first is dereferenced only here, after check.beyond has been found nonzero.
    rows.push_back({"first beyond", Place(*check.first) + ": " + FormatExact(check.firstA) + " in " + a.name + ", " +
                                        FormatExact(check.firstB) + " in " + b.name + " (" +
                                        Plural(f.ulps, "ulp", "ulps") + ", relative " + FormatRelative(f.relative) +
                                        ", absolute " + FormatRelative(f.absolute) + ")"});
    // Each 'most ... beyond' row appears only for a limit that was given; the ulp excess is the
    // largest distance minus the limit.
    if (t.ulps)
        rows.push_back({"most ulps beyond", Plural(check.largest.ulps, "ulp", "ulps") + " at " +
                                                Place(check.largestUlpsAt) + ": " +
                                                Plural(check.largest.ulps - *t.ulps, "ulp", "ulps") +
                                                " over the tolerance"});
    if (t.relative)
        rows.push_back({"most relative beyond", FigureBeyond(check.largest.relative, *t.relative) + " at " +
                                                    Place(check.largestRelativeAt) + ": " +
                                                    ExcessText(check.relativeExcess) + " over the tolerance"});
    if (t.absolute)
        rows.push_back({"most absolute beyond", FigureBeyond(check.largest.absolute, *t.absolute) + " at " +
                                                    Place(check.largestAbsoluteAt) + ": " +
                                                    ExcessText(check.absoluteExcess) + " over the tolerance"});
    return rows;
}

}  // namespace dsview
