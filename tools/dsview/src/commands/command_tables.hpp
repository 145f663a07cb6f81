#pragma once

// The lines of the commands' own tables, as labelled rows, so that a command
// prints them and the report page sets the same rows in its tables: info's
// description of a file, error's rows and summary, compare's figures and its
// verdict within a tolerance.

#include <cstdint>
#include <string>
#include <vector>

#include "src/figures/deviation.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/tolerance.hpp"
#include "src/reading/result_data.hpp"

namespace dsview {

struct LabelledRow {
    std::string label;  // without the colon
    std::string text;
};

// "1 record", "201 records".
std::string Plural(std::uint64_t n, const char* one, const char* many);

// Prints rows as "label:" padded to `width` characters, then the text.
void PrintRows(const std::vector<LabelledRow>& rows, std::size_t width, std::ostream& out);

// ----- check ----------------------------------------------------------------
// "complete run: 201 records, levels 400 to 800, all values finite, boundary
// equal to the exact solution": what a file that passes check is.
std::string CompleteRunText();

// For a complete run: "canonical: byte for byte the canonical result
// (SHA-256 ...)", or "not canonical: SHA-256 ..., not the canonical
// result's: N of 88641 values differ, by up to M ulps, the first at record
// ... node (i,j) (...)", from the canonical records dsview makes itself.
std::string CanonicalVerdict(const ResultContents& contents);

// What check says of a file that passes it: CompleteRunText(), then
// CanonicalVerdict().
std::string CheckPassedText(const ResultContents& contents);

// ----- info -----------------------------------------------------------------
// file, size, whole records, first and last record, partial record,
// non-finite values (where the file is not too long to count them), complete
// run or not.
std::vector<LabelledRow> FileFacts(const ResultContents& contents);

// ----- error ----------------------------------------------------------------
// The width of the two percent columns of error's table: 6 decimals where
// they fit, scientific notation where a file that is not a run's has
// figures too large for that.
inline constexpr int PercentWidth = 10;

// The column heads and the cells of one row of error's table, numbers as the
// table prints them.
const std::vector<std::string>& DeviationColumns();
std::vector<std::string> DeviationCells(const RecordDeviation& deviation);

// "largest deviation 6.8377 % at node (3,3) of record 21 (level 442,
// t = 1.649336); last record 200 (level 800): largest ..., mean ...", or that
// every record is exact.
std::string DeviationSummary(const std::vector<RecordDeviation>& deviations);

// What the figures of a run of the program mean, after the summary (lines
// of at most 80 characters); only for a file as the program writes it.
extern const char* const DeviationExplanation;

// A percent figure of error's summary: 4 decimals, or scientific notation
// beyond 12 characters (a file that is not a run's can have 1e306 %).
std::string SummaryPercent(double value);

// "6.8377 %": the worst deviation as the summary gives it.
std::string WorstDeviationText(const RecordDeviation& worst);

// ----- compare --------------------------------------------------------------
// "709128 bytes: 201 whole records", "5000 bytes: 1 whole record and 1472
// bytes of record 1 (184 values)".
std::string DescribeFile(const ResultContents& contents);
std::string FormatRelative(double relative);
std::string Place(const ValuePosition& position);

// "A and B are identical: ..." or "A and B differ".
std::string ComparisonHeadline(const ResultContents& a, const ResultContents& b, const ResultComparison& r);

// The figures of files that are not identical: first difference, counts,
// largest distance and relative difference, lengths and what only one file
// holds. Rows whose text runs on without a label (the last bytes that
// differ) have an empty label.
std::vector<LabelledRow> ComparisonRows(const ResultContents& a, const ResultContents& b, const ResultComparison& r);

// "1 ulp, relative 1e-15 or absolute 0".
std::string DescribeTolerance(const Tolerance& tolerance);

// The tolerance, and what lies beyond it: the count, the first value beyond
// and, for each figure the tolerance names, the largest beyond it and by how
// much it exceeds it.
std::vector<LabelledRow> ToleranceRows(const ResultContents& a, const ResultContents& b, const ResultComparison& r,
                                       const Tolerance& tolerance, const ToleranceCheck& check);

}  // namespace dsview
