// dsview compare: do two result files hold the same bits, and where and by
// how much do they differ?

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>

#include "solver/grid.hpp"
#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/figures/canonical_result.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/tolerance.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

// Exit status for files that differ bit for bit, or for values beyond a given tolerance; 0 means
// identical or within it.
constexpr int ExitDifferent = 1;

// --ulps N: a whole number, 0 or more, that fits 64 bits.
std::optional<std::uint64_t> UlpsOption(const CommandLine& line) {
    // With no --ulps, the tolerance sets no ulps limit, and nothing below is checked.
    const auto text = line.value("--ulps");
    if (!text) return std::nullopt;
    std::uint64_t value = 0;
    // std::from_chars takes only digits: no sign, no '+', no spaces. So "-1" and "+1" fail to
    // parse, and "1.5" stops at the '.'.
    const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
    // An out-of-range result that still used up every character means the text was all digits but
    // above 2^64 - 1, e.g. "18446744073709551616". It gets its own message; trailing junk after
    // the digits gets the generic one below.
    if (!text->empty() && result.ec == std::errc::result_out_of_range && result.ptr == text->data() + text->size())
        line.fail("--ulps " + *text + " is too large: at most " +
                  std::to_string(std::numeric_limits<std::uint64_t>::max()) + " ulps");
    // Catches empty text, text that does not start with a digit, and text with characters left
    // over after the number.
    if (text->empty() || result.ec != std::errc() || result.ptr != text->data() + text->size())
        line.fail("--ulps wants a whole number of ulps, 0 or more, not '" + *text + "'");
    return value;
}

// --relative R, --absolute A: a finite number, 0 or more, that a double
// holds: one below the smallest double (it would be read as 0) or above the
// largest is refused for what it is.
std::optional<double> LimitOption(const CommandLine& line, const std::string& option) {
    // An absent option leaves that limit unset in the Tolerance.
    const auto text = line.value(option);
    if (!text) return std::nullopt;
    double value = 0.0;
    const char* end = text->data() + text->size();
    // std::from_chars for double accepts a leading '-', "inf" and "nan" but not '+'. The check on
    // the next failure line refuses negatives and non-finite values.
    const auto result = std::from_chars(text->data(), end, value);
    // An out-of-range result covering the whole text splits into underflow or overflow by parsing
    // again with strtod. For example, "1e-400" gives 0 from strtod and is called an underflow,
    // while "1e400" gives HUGE_VAL and is called too large. A negative text that is out of range
    // skips this and gets the generic message.
    if (!text->empty() && result.ec == std::errc::result_out_of_range && result.ptr == end && text->front() != '-') {
        // strtod gives 0 (or a subnormal) for a value that underflows, HUGE_VAL for one that overflows.
        if (std::fabs(std::strtod(text->c_str(), nullptr)) <= std::numeric_limits<double>::min())
            line.fail(option + " " + *text + " underflows: it is below " +
                      FormatExact(std::numeric_limits<double>::denorm_min()) +
                      ", the smallest double above 0; give 0 or a number from there");
        line.fail(option + " " + *text + " is too large: above " +
                  FormatExact(std::numeric_limits<double>::max()) + ", the largest double");
    }
    // "-0" parses to -0.0, which is not below 0.0, so it passes here and is turned into +0 on
    // return.
    if (text->empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value) || value < 0.0)
        line.fail(option + " wants a finite number, 0 or more, not '" + *text + "'");
    // -0.0 == 0.0 holds, so a zero of either sign comes back as +0.0.
    return value == 0.0 ? 0.0 : value;  // -0 is 0
}

// Identical files get only the headline. Otherwise the comparison rows follow, with labels padded
// to 29 characters.
void WriteReport(const ResultContents& a, const ResultContents& b, const ResultComparison& r, std::ostream& out) {
    out << ComparisonHeadline(a, b, r) << "\n";
    if (!r.identical) PrintRows(ComparisonRows(a, b, r), 29, out);
}

// Used only for files that are not identical. The headline comes from check.passes, not from bit
// identity.
void WriteToleranceReport(const ResultContents& a, const ResultContents& b, const ResultComparison& r,
                          const Tolerance& tolerance, const ToleranceCheck& check, std::ostream& out) {
    out << a.name << " and " << b.name << (check.passes ? " agree within the tolerance" : " differ beyond the tolerance")
        << "\n";
    // Comparison rows and tolerance rows go through a single PrintRows call, so all their labels
    // line up in one 29-character column.
    std::vector<LabelledRow> rows = ComparisonRows(a, b, r);
    const std::vector<LabelledRow> more = ToleranceRows(a, b, r, tolerance, check);
    rows.insert(rows.end(), more.begin(), more.end());
    PrintRows(rows, 29, out);
}

// With a tolerance, one more column: the values of the record beyond it.
void WriteCsv(const ResultComparison& r, const ToleranceCheck* check, std::ostream& out) {
    // The beyond_tolerance column is added only when a tolerance check was made.
    out << "record,level,t,values_a,values_b,compared,differing,largest_ulps,ulps_i,ulps_j,"
           "largest_relative,relative_i,relative_j"
        << (check != nullptr ? ",beyond_tolerance\n" : "\n");
    for (const RecordComparison& rc : r.records) {
        out << rc.record << ',' << LevelOfRecord(rc.record) << ',' << FormatExact(RecordTime(rc.record)) << ','
            << rc.valuesA << ',' << rc.valuesB << ',' << rc.compared << ',' << rc.differing << ','
            << rc.largestUlps << ',';
        // A record with no differing value gets empty node columns and largest_relative 0.
        // largest_ulps is still written before this.
        if (rc.differing > 0)
            out << rc.ulpsI << ',' << rc.ulpsJ << ',' << FormatExact(rc.largestRelative) << ',' << rc.relativeI << ','
                << rc.relativeJ;
        else
            out << ",,0,,";
        // beyondInRecord is indexed by the record number itself, not by the row's position in
        // r.records.
        if (check != nullptr) out << ',' << check->beyondInRecord[static_cast<std::size_t>(rc.record)];
        out << '\n';
    }
}

// Parses options, reads A, then B (or builds the canonical result), and compares them once. It
// then reports in one of two modes, chosen by whether any tolerance option was given.
int RunCompare(const Arguments& arguments, std::ostream& out) {
    // The flag says whether the option takes a value: --csv and --canonical do not; the three
    // limits do.
    const CommandLine line("compare", arguments,
                           {{"--csv", false},
                            {"--ulps", true},
                            {"--relative", true},
                            {"--absolute", true},
                            {"--canonical", false}});
    // --help prints the help and exits 0 before the file count or any option value is checked.
    if (line.helpWanted()) {
        out << CompareCommand.help;
        return 0;
    }
    const bool canonical = line.has("--canonical");
    // With --canonical, B is not a path, so only A is expected among the positional arguments.
    const std::size_t files = canonical ? 1 : 2;
    if (line.positional().size() != files)
        line.fail(canonical ? "--canonical compares one file A, got " + std::to_string(line.positional().size())
                            : "two files A and B expected, got " + std::to_string(line.positional().size()));
    // Checked against every positional path before any file is read.
    RefuseStandardOutputOverInput(line, line.positional());
    // Each limit stays unset unless its option is given. tolerance.given() then decides which mode
    // runs.
    Tolerance tolerance;
    tolerance.ulps = UlpsOption(line);
    tolerance.relative = LimitOption(line, "--relative");
    tolerance.absolute = LimitOption(line, "--absolute");
    // A is read and checked before B. With --canonical, the canonical result is only built once A
    // has been accepted.
    const ResultContents a = ReadResultFile(line.positional()[0]);
    RequireComparable(a);
    WarnIfNotAsTheProgramWrites(a);
    // The canonical result is made here, by the program's solver.
    const ResultContents b = canonical ? CanonicalResult() : ReadResultFile(line.positional()[1]);
    RequireComparable(b);
    WarnIfNotAsTheProgramWrites(b);

    // A single comparison serves both modes, plain and with a tolerance, and the CSV as well.
    const ResultComparison r = CompareResults(a, b);
    // Without a tolerance, the exit status reflects bit identity alone.
    if (!tolerance.given()) {
        if (line.has("--csv"))
            WriteCsv(r, nullptr, out);
        else
            WriteReport(a, b, r, out);
        return r.identical ? 0 : ExitDifferent;
    }
    // With a tolerance, identical files still get the short report with just the headline. Even
    // then, the exit status comes from check.passes.
    const ToleranceCheck check = CheckTolerance(a, b, r, tolerance);
    if (line.has("--csv"))
        WriteCsv(r, &check, out);
    else if (r.identical)
        WriteReport(a, b, r, out);
    else
        WriteToleranceReport(a, b, r, tolerance, check, out);
    return check.passes ? 0 : ExitDifferent;
}

}  // namespace

// Registers the command's name, its one-line summary, its help text and RunCompare as the function
// to run.
const Command CompareCommand = {
    "compare",
    "two files bit for bit or within a tolerance: where and by how much",
    "usage: dsview compare A B [--ulps N] [--relative R] [--absolute A] [--csv]\n"
    "       dsview compare A --canonical [--ulps N] [--relative R] [--absolute A] [--csv]\n"
    "\n"
    "Compares two result files value by value, bit for bit. For identical files\n"
    "it prints one line and exits 0. Otherwise (exit 1) it reports the first\n"
    "differing value (record, level and node, both values), the number of\n"
    "differing values and records, the largest distance in ulps (units in the\n"
    "last place: doubles from one value to the other) and the largest relative\n"
    "difference |a - b| / max(|a|, |b|) (a fraction, not percent: the double\n"
    "nearest the true figure, for every pair of values), each with its record\n"
    "and node, and whether the files differ in length or records. +0 and -0\n"
    "differ in their bits but lie 0 ulps apart.\n"
    "\n"
    "With a tolerance, a value passes when it is within any one given (as\n"
    "numdiff(1) takes -a and -r): its distance at most N ulps, its relative\n"
    "difference at most R, or |a - b| at most A, each figure judged exactly,\n"
    "not as the double it rounds to. Exit 0 when every value passes, 1 when\n"
    "one does not: then the report counts the values beyond the tolerance and\n"
    "names the first and, for each tolerance given, the value that exceeds it\n"
    "most, with the digits that show it beyond, and by how much. Files of\n"
    "different lengths differ whatever the tolerance. A tolerance is read as\n"
    "the double nearest it.\n"
    "\n"
    "  --ulps N      a whole number of ulps, 0 to 18446744073709551615\n"
    "  --relative R  a finite fraction, 0 or more (R = 1e-15, not percent)\n"
    "  --absolute A  a finite number, 0 or more (0 lets +0 and -0 pass)\n"
    "                (R or A that is not 0 but rounds to 0, below about\n"
    "                2.5e-324, is refused: it underflows)\n"
    "\n"
    "The file of a failed run, cut short or ending in a partial record, is\n"
    "compared as far as it goes (its whole values); what only the longer file\n"
    "holds is counted and named. A file longer than a complete run, or holding\n"
    "a NaN or an infinity, is not a result file: an error on standard error.\n"
    "\n"
    "  --canonical  B is the canonical result, the file every build of the\n"
    "          program writes (SHA-256 72a36690...cd31f): dsview makes its\n"
    "          records with the program's solver, in memory, and names it 'the\n"
    "          canonical result' in the report. No copy of it is needed.\n"
    "\n"
    "  --csv   one row a record either file holds a value of, with a header:\n"
    "          record,level,t,values_a,values_b,compared,differing,\n"
    "          largest_ulps,ulps_i,ulps_j,largest_relative,relative_i,relative_j\n"
    "          (values_a and values_b: values of the record in each file, 441\n"
    "          for a whole record; the nodes are empty where nothing differs);\n"
    "          with a tolerance, one more column, beyond_tolerance: the values\n"
    "          of the record beyond it.\n"
    "\n"
    "Exit status, as cmp(1): 0 identical (or within the tolerance), 1\n"
    "different, or a problem with a file (reason on standard error), 2 a wrong\n"
    "command line, also a tolerance that is negative, not a number or not\n"
    "finite.\n",
    RunCompare,
};

}  // namespace dsview
