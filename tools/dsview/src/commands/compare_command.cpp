// dsview compare: do two result files hold the same bits, and where and by
// how much do they differ?

#include <cstdio>
#include <ostream>

#include "solver/grid.hpp"
#include "src/commands/command_line.hpp"
#include "src/commands/commands.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/validation.hpp"
#include "src/reading/result_reader.hpp"

namespace dsview {

namespace {

constexpr int ExitDifferent = 1;

std::string Place(const ValuePosition& p) { return ValuePlace(p.record, p.i, p.j); }

std::string Plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "709128 bytes: 201 whole records", "5000 bytes: 1 whole record and 1472
// bytes of record 1 (184 values)".
std::string DescribeFile(const ResultContents& c) {
    std::string text = Plural(c.sizeBytes, "byte", "bytes") + ": ";
    if (c.sizeBytes == 0) return text + "empty";
    text += Plural(c.wholeRecords, "whole record", "whole records");
    if (c.trailingBytes != 0)
        text += " and " + Plural(c.trailingBytes, "byte", "bytes") + " of record " + std::to_string(c.wholeRecords) +
                " (" + Plural(c.partialRecord.size() / sizeof(double), "value", "values") + ")";
    return text;
}

std::string FormatRelative(double relative) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", relative);
    return text;
}

void WriteReport(const ResultContents& a, const ResultContents& b, const ResultComparison& r, std::ostream& out) {
    if (r.identical) {
        out << a.name << " and " << b.name << " are identical: " << DescribeFile(a) << "\n";
        return;
    }
    out << a.name << " and " << b.name << " differ\n";
    if (r.first) {
        out << "first difference:            " << Place(*r.first) << ": " << FormatExact(r.firstA) << " in " << a.name
            << ", " << FormatExact(r.firstB) << " in " << b.name << "\n";
        out << "differing values:            " << r.differing << " of " << r.compared << " compared, in "
            << Plural(r.differingRecords, "record", "records") << "\n";
        out << "largest distance:            " << Plural(r.largestUlps, "ulp", "ulps") << " at "
            << Place(r.largestUlpsAt) << "\n";
        out << "largest relative difference: " << FormatRelative(r.largestRelative) << " at "
            << Place(r.largestRelativeAt) << "\n";
    } else {
        out << "differing values:            none of " << r.compared << " compared\n";
    }
    if (r.fragmentDiffers)
        out << "the last " << Plural(a.partialRecord.size() % sizeof(double), "byte", "bytes")
            << " (too few for a value) differ\n";

    if (a.sizeBytes == b.sizeBytes) {
        out << "lengths:                     the same, " << DescribeFile(a) << "\n";
        return;
    }
    out << "lengths differ:              " << a.name << " " << DescribeFile(a) << "; " << b.name << " "
        << DescribeFile(b) << "\n";
    const bool aLonger = r.valuesA > r.valuesB;
    const ResultContents& longer = aLonger ? a : b;
    const std::uint64_t beyond = (aLonger ? r.valuesA : r.valuesB) - r.compared;
    if (beyond > 0)
        out << "not compared:                " << Plural(beyond, "value", "values") << " only in " << longer.name
            << ", " << Place(PositionOfValue(r.compared)) << " to "
            << Place(PositionOfValue(r.compared + beyond - 1)) << "\n";
}

void WriteCsv(const ResultComparison& r, std::ostream& out) {
    out << "record,level,t,values_a,values_b,compared,differing,largest_ulps,ulps_i,ulps_j,"
           "largest_relative,relative_i,relative_j\n";
    for (const RecordComparison& rc : r.records) {
        out << rc.record << ',' << LevelOfRecord(rc.record) << ',' << FormatExact(RecordTime(rc.record)) << ','
            << rc.valuesA << ',' << rc.valuesB << ',' << rc.compared << ',' << rc.differing << ','
            << rc.largestUlps << ',';
        if (rc.differing > 0)
            out << rc.ulpsI << ',' << rc.ulpsJ << ',' << FormatExact(rc.largestRelative) << ',' << rc.relativeI << ','
                << rc.relativeJ << '\n';
        else
            out << ",,0,,\n";
    }
}

int RunCompare(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("compare", arguments, {{"--csv", false}});
    if (line.helpWanted()) {
        out << CompareCommand.help;
        return 0;
    }
    if (line.positional().size() != 2)
        line.fail("two files A and B expected, got " + std::to_string(line.positional().size()));
    const ResultContents a = ReadResultFile(line.positional()[0]);
    RequireComparable(a);
    const ResultContents b = ReadResultFile(line.positional()[1]);
    RequireComparable(b);

    const ResultComparison r = CompareResults(a, b);
    if (line.has("--csv"))
        WriteCsv(r, out);
    else
        WriteReport(a, b, r, out);
    return r.identical ? 0 : ExitDifferent;
}

}  // namespace

const Command CompareCommand = {
    "compare",
    "compare two files bit for bit: where and by how many ulps they differ",
    "usage: dsview compare A B [--csv]\n"
    "\n"
    "Compares two result files value by value, bit for bit. For identical files\n"
    "it prints one line and exits 0. Otherwise (exit 1) it reports the first\n"
    "differing value (record, level and node, both values), the number of\n"
    "differing values and records, the largest distance in ulps (units in the\n"
    "last place: doubles from one value to the other) and the largest relative\n"
    "difference |a - b| / max(|a|, |b|) (a fraction, not percent; the double\n"
    "nearest the true figure for values within a factor of two of each other),\n"
    "each with its record and node, and\n"
    "whether the files differ in length or records. +0 and -0 differ in their\n"
    "bits but lie 0 ulps apart.\n"
    "\n"
    "The file of a failed run, cut short or ending in a partial record, is\n"
    "compared as far as it goes (its whole values); what only the longer file\n"
    "holds is counted and named. A file longer than a complete run, or holding\n"
    "a NaN or an infinity, is not a result file: an error on standard error.\n"
    "\n"
    "  --csv   one row a record either file holds a value of, with a header:\n"
    "          record,level,t,values_a,values_b,compared,differing,\n"
    "          largest_ulps,ulps_i,ulps_j,largest_relative,relative_i,relative_j\n"
    "          (values_a and values_b: values of the record in each file, 441\n"
    "          for a whole record; the nodes are empty where nothing differs).\n"
    "\n"
    "Exit status, as cmp(1): 0 identical, 1 different, or a problem with a file\n"
    "(reason on standard error), 2 a wrong command line.\n",
    RunCompare,
};

}  // namespace dsview
