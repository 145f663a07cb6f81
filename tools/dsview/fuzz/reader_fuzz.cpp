// libFuzzer target: any bytes, taken as a file's name and the whole of a
// result file, go through everything dsview does with a file short of
// encoding a PNG, and every text and file it writes from it is built in
// memory: the tables of info, error and compare (with tolerances from the
// fuzzed bytes), the CSV, npy and VTK exports, history's SVG and a report
// page of those tables. Nothing may crash, read out of bounds or hang,
// whatever the length, the values or the name; every SVG and page must be
// valid UTF-8 without a control byte XML refuses.
//
// The input: its first byte n, then n bytes of the name (fewer where the
// input ends first), then the file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>

#include "src/commands/command_tables.hpp"
#include "src/dsview_error.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/tolerance.hpp"
#include "src/figures/validation.hpp"
#include "src/formats/csv_writer.hpp"
#include "src/formats/html_page.hpp"
#include "src/formats/npy_writer.hpp"
#include "src/formats/svg_history.hpp"
#include "src/formats/vtk_writer.hpp"
#include "src/pictures/axis_ticks.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/reading/result_data.hpp"
#include "src/reading/shown_name.hpp"

namespace {

using namespace dsview;

// Markup text that XML takes: printable UTF-8, tab, newline and carriage
// return. Anything else is a fault the fuzzer reports.
void RequireWellFormedText(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\t' || c == '\n' || c == '\r') {
            ++at;
            continue;
        }
        const std::size_t length = PrintableCharacterLength(std::string_view(text).substr(at));
        if (length == 0) std::abort();
        at += length;
    }
}

double DoubleAt(std::span<const unsigned char> bytes, std::size_t at) {
    if (bytes.size() < at + 8) return 0.0;
    return LittleEndianDouble(bytes.data() + at);
}

// The tables of every command that prints one, and the page that sets them.
void Tables(const ResultContents& a, const ResultContents& b, std::span<const unsigned char> file) {
    std::ostringstream out;
    PrintRows(FileFacts(a), 22, out);
    (void)CompleteRunText();

    const ResultComparison r = CompareResults(a, b);
    (void)ComparisonHeadline(a, b, r);
    std::vector<LabelledRow> rows = ComparisonRows(a, b, r);
    // Tolerances from the file's first bytes: any double, made a valid
    // limit as the command line would take it.
    Tolerance tolerance;
    const double relative = std::fabs(DoubleAt(file, 0)), absolute = std::fabs(DoubleAt(file, 8));
    if (std::isfinite(relative)) tolerance.relative = relative;
    if (std::isfinite(absolute)) tolerance.absolute = absolute;
    if (file.size() > 16) tolerance.ulps = file[16];
    if (tolerance.given()) {
        const ToleranceCheck check = CheckTolerance(a, b, r, tolerance);
        const auto more = ToleranceRows(a, b, r, tolerance, check);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    PrintRows(rows, 29, out);

    HtmlPage page("dsview report: " + a.name, "Run report: " + a.name);
    page.beginMain();
    page.openSection("facts", a.name);
    page.factTable("The file (dsview info)", {});
    std::vector<PageRow> pageRows;
    for (const LabelledRow& row : rows) pageRows.push_back({row.label, row.text});
    page.factTable("dsview compare " + a.name + " " + b.name, pageRows);
    page.paragraph(out.str());
    page.closeSection();
    RequireWellFormedText(page.finish());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0], size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::span<const unsigned char> file(data + 1 + nameLength, size - 1 - nameLength);
    const ResultContents contents = DecodeResultBytes(name, file.first(BytesToDecode(file.size())), file.size());
    RequireWellFormedText(ShownName(name));

    (void)LayoutProblem(contents);
    (void)CompleteRunProblem(contents);
    // The same file against itself eight bytes on: a second file of nearly
    // the same length whose values differ.
    const std::span<const unsigned char> shifted = file.subspan(std::min<std::size_t>(8, file.size()));
    const ResultContents other = DecodeResultBytes(name + "'", shifted.first(BytesToDecode(shifted.size())),
                                                   shifted.size());
    try {
        RequireComparable(contents);
        RequireComparable(other);
        Tables(contents, other, file);
    } catch (const FileError&) {
    }
    try {
        RequireUsableRecords(contents);
    } catch (const FileError&) {
        return 0;
    }
    const auto deviations = MeasureRecords(contents.records);
    (void)WorstRecord(deviations);
    (void)DeviationSummary(deviations);
    for (const RecordDeviation& d : deviations) (void)DeviationCells(d);
    RequireWellFormedText(DrawHistorySvg(deviations, contents.name));
    (void)EncodeNpy(contents.records);
    // The text exports of the first records (all of them is slow under the
    // sanitizers, and every record takes the same path).
    const std::vector<Layer> first(contents.records.begin(),
                                   contents.records.begin() + std::min<std::size_t>(contents.records.size(), 2));
    (void)EncodeNodeCsv(first);
    const VtkSeries series = EncodeVtkSeries(first, name);
    RequireWellFormedText(series.collection);

    // The colour-bar ticks of every record's values, cheaply; the whole
    // picture (slow under the sanitizers) only for inputs that start with
    // one particular byte.
    for (const Layer& layer : contents.records) {
        double low = layer.cell[0][0], high = low;
        for (const auto& row : layer.cell)
            for (double v : row) low = std::min(low, v), high = std::max(high, v);
        const ValueRange range = DrawableRange(low, high);
        (void)NiceTicks(range.low, range.high, 6);
    }
    if (data[0] == 0xa5) {
        const int last = static_cast<int>(contents.records.size()) - 1;
        (void)DrawHeatMap(contents.records[last], "u", "u");
        (void)DrawHeatMap(RelativeDeviationPercent(contents.records[last], last), "error", "%");
    }
    return 0;
}
