// dsview report: a run at a glance, one self-contained HTML page: the file's
// facts and check's verdict, the deviation from the exact solution, heat
// maps of the first, the worst and the last record, optionally the
// animation, and optionally a comparison with a second file. Every piece is
// what the commands themselves print or draw.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <ostream>
#include <span>

#include "solver/grid.hpp"
#include "src/commands/command_line.hpp"
#include "src/commands/command_tables.hpp"
#include "src/commands/commands.hpp"
#include "src/commands/output_over_input.hpp"
#include "src/commands/report_pictures.hpp"
#include "src/figures/deviation.hpp"
#include "src/figures/exact_layer.hpp"
#include "src/figures/node_distances.hpp"
#include "src/figures/number_format.hpp"
#include "src/figures/result_comparison.hpp"
#include "src/figures/validation.hpp"
#include "src/formats/html_page.hpp"
#include "src/output/output_files.hpp"
#include "src/formats/svg_history.hpp"
#include "src/pictures/heat_map.hpp"
#include "src/pictures/shown_field.hpp"
#include "src/reading/result_reader.hpp"
#include "src/reading/shown_name.hpp"

#ifndef DSVIEW_VERSION
// A fallback so that the page's "Made by dsview" line still compiles when the build supplies no
// version.
#define DSVIEW_VERSION "unknown"
#endif

namespace dsview {

namespace {

// The animation keeps every 4th record (and the worst and the last), 5
// frames a second: about 0.8 MB for a complete run, so that the page still
// goes by mail.
constexpr int AnimationStride = 4;
// This is the delay per GIF frame, in hundredths of a second. 100 / 20 gives the 5 frames a second
// that the animation's description states.
constexpr int AnimationDelayCentiseconds = 20;

// Three spellings of the same UTC minute: the day for the page title, a readable form for the
// text, and a machine form for the time element's datetime attribute.
struct ReportDate {
    std::string day;       // 2025-06-02
    std::string shown;     // 2025-06-02 14:03 UTC
    std::string machine;   // 2025-06-02T14:03Z
};

// Now, or SOURCE_DATE_EPOCH where it is set, for a page that is the same
// from one build to the next.
ReportDate Today() {
    // Falls back to the current time when SOURCE_DATE_EPOCH is unset or rejected.
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        long long seconds = 0;
        const char* end = epoch + std::char_traits<char>::length(epoch);
        const auto result = std::from_chars(epoch, end, seconds);
        // Only a complete, non-negative decimal count of seconds is used. "-5" and "12abc" are
        // both ignored, and the current time is kept.
        if (result.ec == std::errc() && result.ptr == end && seconds >= 0) now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The formats produce 10, 20 and 17 characters for a four-digit year, which fit these buffers.
    char day[16], shown[32], machine[32];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M UTC", &utc);
    std::strftime(machine, sizeof machine, "%Y-%m-%dT%H:%MZ", &utc);
    return {day, shown, machine};
}

// %.6g keeps six significant digits: 0.000123456789 prints as 0.000123457, and 1234567 prints as
// 1.23457e+06.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Gives the index, the level and t to six decimals, so every place on the page names a record the
// same way.
std::string RecordText(int record) {
    return "record " + std::to_string(record) + " (level " + std::to_string(LevelOfRecord(record)) +
           ", t = " + FormatFixed(RecordTime(record), 6) + ")";
}

// Converts the labelled rows that the commands print into rows for the page's fact tables, keeping
// their order.
std::vector<PageRow> PageRows(const std::vector<LabelledRow>& rows) {
    std::vector<PageRow> out;
    for (const LabelledRow& row : rows) out.push_back({row.label, row.text});
    return out;
}

// The records the page pictures: the first, the worst and the last, each
// once, with what they are.
struct KeyRecord {
    int record = 0;
    std::string roles;
};

// Merges roles when records coincide. If the worst record is also the last, say record 200 of 201,
// the result is {0 "first"}, {200 "worst and last"}. With a single record, all three roles merge
// into "first and worst and last" on record 0.
std::vector<KeyRecord> KeyRecords(const std::vector<RecordDeviation>& deviations) {
    const int worst = WorstRecord(deviations).record;
    const int last = static_cast<int>(deviations.size()) - 1;
    std::vector<KeyRecord> keys;
    for (const auto& [record, role] : {std::pair{0, "first"}, std::pair{worst, "worst"}, std::pair{last, "last"}}) {
        const int wanted = record;  // clang 14 cannot capture a structured binding
        const auto same = std::find_if(keys.begin(), keys.end(), [&](const KeyRecord& k) { return k.record == wanted; });
        if (same != keys.end())
            same->roles += std::string(" and ") + role;
        else
            keys.push_back({record, role});
    }
    // Sorts the keys by ascending record number, which fixes the order of the table rows and the
    // maps.
    std::sort(keys.begin(), keys.end(), [](const KeyRecord& x, const KeyRecord& y) { return x.record < y.record; });
    return keys;
}

// The smallest and largest value of a layer and where they are.
std::string Extremes(const Layer& layer, const std::string& unit) {
    // Both extremes start at node (0,0). Strict comparisons keep the first node met, scanning i
    // then j, when values tie.
    Node low{}, high{};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            if (layer.cell[i][j] < layer.cell[low.i][low.j]) low = {i, j};
            if (layer.cell[i][j] > layer.cell[high.i][high.j]) high = {i, j};
        }
    return "from " + Number(layer.cell[low.i][low.j]) + unit + " at node (" + std::to_string(low.i) + "," +
           std::to_string(low.j) + ") to " + Number(layer.cell[high.i][high.j]) + unit + " at node (" +
           std::to_string(high.i) + "," + std::to_string(high.j) + ")";
}

// The two ends of the scale are named by the viridis colours that the heat maps give them.
std::string ScaleText(ValueRange range, const std::string& unit) {
    return Number(range.low) + unit + " (dark blue) to " + Number(range.high) + unit +
           " (yellow), on the viridis colour map";
}

// Heat maps of the key records on one colour scale.
void HeatMapGroup(HtmlPage& page, const ResultContents& c, const std::vector<KeyRecord>& keys, Shown shown,
                  const std::string& heading, const std::string& quantity, const std::string& unit) {
    // One layer per key record, in the keys' order, so layers[n] belongs to keys[n].
    std::vector<Layer> layers;
    for (const KeyRecord& k : keys) layers.push_back(ShownValues(c.records[k.record], k.record, shown));
    // A single range over all the layers gives every map in the group the same colour scale. Each
    // map's own extremes are therefore written out in its alt text and caption.
    const ValueRange range = FiniteValueRange(layers);
    page.html("<h3>" + HtmlEscape(heading) + "</h3>\n");
    page.leadParagraph("Colour scale, shared by the " + std::to_string(keys.size()) + " maps:",
                       quantity + " from " + ScaleText(range, unit) + ".");
    std::vector<PagePicture> pictures;
    std::vector<std::string> captions;
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const int record = keys[n].record;
        const std::string extremes = Extremes(layers[n], unit);
        // The alt text inside the picture and the caption beside it both state the extremes, so
        // the page reads without colour.
        pictures.push_back(HeatMapPicture(layers[n], range, ShownTitle(shown, record), ShownBarLabel(shown),
                                          "Heat map of " + quantity + " at " + RecordText(record) + ", the " +
                                              keys[n].roles + " record: " + extremes + "."));
        captions.push_back("The " + keys[n].roles + " record, " + RecordText(record) + ": " + quantity + " " +
                           extremes + ".");
    }
    page.figures(pictures, captions);
}

// Called only for a file with fewer than RecordCount whole records. The last level named is that
// of record wholeRecords - 1.
void FailedRunSection(HtmlPage& page, const ResultContents& c, const std::string& problem) {
    page.openSection("failed-run", "The file of a failed run", "failed-run");
    page.leadParagraph("This is the file of a failed run.",
                       c.name + " is " + problem + ". The run stopped before level " + std::to_string(EndLevel) + ".");
    std::string rest = "What follows describes its " + Plural(c.wholeRecords, "whole record", "whole records") +
                       ", levels " +
                       std::to_string(StartLevel) + " to " +
                       std::to_string(LevelOfRecord(static_cast<int>(c.wholeRecords) - 1));
    // A partial record at the end is mentioned only when there is one; its bytes are not shown.
    if (c.trailingBytes != 0)
        rest += "; the " + std::to_string(c.trailingBytes) + " bytes of a partial record after them are left out";
    page.paragraph(rest + ".");
    page.closeSection();
}

// States the worst deviation and the mean over the run, then the table rows for the key records
// and the history chart. The explanatory note is added only when there is a deviation and the file
// is as the program writes it.
void DeviationSection(HtmlPage& page, const ResultContents& c, const std::vector<RecordDeviation>& deviations,
                      const std::vector<KeyRecord>& keys, bool asTheProgramWrites) {
    page.openSection("deviation", "Deviation from the exact solution exp(x + y + sin t)");
    const RecordDeviation& worst = WorstRecord(deviations);
    // worst.worst is empty when no record deviates anywhere. Otherwise it holds the node with the
    // largest deviation.
    if (worst.worst)
        page.leadParagraph("Worst deviation:", WorstDeviationText(worst) + " at node (" +
                                                   std::to_string(worst.worst->i) + "," +
                                                   std::to_string(worst.worst->j) + ") of " +
                                                   RecordText(worst.record) + ".");
    else
        page.leadParagraph("Worst deviation:", "none: every record is the exact solution.");
    page.leadParagraph("Mean over the run:", SummaryPercent(MeanOverRecords(deviations)) + " % (over the interior nodes of " +
                                                 Plural(deviations.size(), "record", "records") + ").");
    page.paragraph("The relative deviation |u - exact| / exact, in percent: dsview error's table, its first, worst "
                   "and last rows. The mean is over the 19 x 19 interior nodes; the boundary is the exact solution.",
                   "note");
    // The first column holds the key record's roles, followed by the same columns as dsview error,
    // so each row matches that command's output.
    std::vector<std::string> heads = {"which"};
    const auto& columns = DeviationColumns();
    heads.insert(heads.end(), columns.begin(), columns.end());
    std::vector<std::vector<std::string>> rows;
    for (const KeyRecord& k : keys) {
        std::vector<std::string> row = {k.roles};
        const auto cells = DeviationCells(deviations[k.record]);
        row.insert(row.end(), cells.begin(), cells.end());
        rows.push_back(row);
    }
    page.table("Largest and mean relative deviation, in percent (dsview error)", heads, rows);

    // The same chart as dsview history, embedded as SVG text at 860 by 500.
    const std::string history = DrawHistorySvg(deviations, c.name);
    std::string alt = "Line chart of the largest and the mean relative deviation of each record against its time t";
    if (worst.worst) alt += ", peaking at " + WorstDeviationText(worst) + " in " + RecordText(worst.record);
    page.figures({PagePicture{"image/svg+xml", history, 860, 500, alt + "."}},
                 {"The largest and the mean relative deviation of every record over time (dsview history)."});
    // The explanation is shown only for a file that both deviates and passed the
    // as-the-program-writes test.
    if (worst.worst && asTheProgramWrites) {
        std::string explanation = DeviationExplanation;
        // Newlines in the explanation are turned into spaces so it reads as one paragraph.
        std::replace(explanation.begin(), explanation.end(), '\n', ' ');
        page.paragraph(explanation, "note");
    }
    page.closeSection();
}

// Builds the frame list, the colour scale and a description that says which records the frames
// are. Without GIF support the section holds only that reason, which is also printed on standard
// error.
void AnimationSection(HtmlPage& page, const ResultContents& c, const std::vector<RecordDeviation>& deviations) {
    page.openSection("animation", "Animation of the relative deviation");
    // Every 4th record, the last, and the worst wherever it falls: the
    // colour scale is that of the frames, and so tops out at the worst
    // deviation that the page quotes.
    const int count = static_cast<int>(c.records.size());
    const int worst = WorstRecord(deviations).record;
    std::vector<int> shown;
    // With 201 records and the worst at 37, the frames are 0, 4, ..., 200 (51 frames, with 200
    // both a stride record and the last), plus 37, for 52 in all.
    for (int n = 0; n < count; ++n)
        if (n % AnimationStride == 0 || n == count - 1 || n == worst) shown.push_back(n);
    std::vector<Layer> frames;
    std::vector<std::string> titles;
    for (const int n : shown) {
        frames.push_back(ShownValues(c.records[n], n, Shown::Error));
        titles.push_back(ShownTitle(Shown::Error, n));
    }
    const ValueRange range = FiniteValueRange(frames);
    // Mirrors the selection condition: this is true only when the worst record would not already
    // be a stride frame or the last one, and it picks the wording of the description.
    const bool worstAdded = worst % AnimationStride != 0 && worst != count - 1;
    const std::string what =
        std::to_string(frames.size()) + " frames: every " + std::to_string(AnimationStride) + "th record from 0" +
        (worstAdded ? ", the worst record, " + std::to_string(worst) + "," : " (the worst record, " +
                                                                              std::to_string(worst) + ", among them)") +
        " and the last, " + std::to_string(100 / AnimationDelayCentiseconds) +
        " frames a second, on one colour scale, that of the frames, which hold the worst record: " +
        ScaleText(range, " %") + ".";
    const auto animation = AnimationPicture(frames, titles, range, ShownBarLabel(Shown::Error),
                                            AnimationDelayCentiseconds,
                                            "Animation of the relative deviation, in percent, over the run: " + what);
    // An empty result means this build cannot write GIF files.
    if (animation) {
        page.figures({*animation}, {"The relative deviation in percent (dsview animate --show error): " + what});
    } else {
        const std::string reason = "No animation: this dsview cannot write GIF files: " + MissingPictureLibraries() + ".";
        page.paragraph(reason);
        std::cerr << "dsview: report: " << reason << "\n";
    }
    page.closeSection();
}

void ComparisonSection(HtmlPage& page, const ResultContents& a, const ResultContents& b) {
    // The main file is checked for comparability here; the --against file was already checked when
    // it was read.
    RequireComparable(a);
    const ResultComparison r = CompareResults(a, b);
    page.openSection("comparison", "Comparison with " + b.name);
    page.leadParagraph(r.identical ? "Identical." : "The files differ.", ComparisonHeadline(a, b, r) + ".",
                       r.identical ? "verdict pass" : "verdict fail");
    // The fact table is shown only when the files differ; identical files get just the verdict
    // line.
    if (!r.identical) page.factTable("dsview compare " + a.name + " " + b.name, PageRows(ComparisonRows(a, b, r)));
    // The ulp heat map is drawn only when r.first is set, for the record at largestUlpsAt. Its
    // scale runs from 0 to that record's largest distance.
    if (r.first) {
        const int record = r.largestUlpsAt.record;
        const RecordComparison& rc = r.records[static_cast<std::size_t>(record)];
        const Layer distances = UlpDistancesOfRecord(a, b, record);
        const ValueRange range = DrawableRange(0.0, static_cast<double>(rc.largestUlps));
        const std::string what = std::to_string(rc.differing) + " of its " + std::to_string(rc.compared) +
                                 " compared values differ, the most by " + Plural(rc.largestUlps, "ulp", "ulps") +
                                 " at node (" + std::to_string(rc.ulpsI) +
                                 "," + std::to_string(rc.ulpsJ) + ")";
        // Two ints and the fixed text fit within 96 bytes.
        char title[96];
        std::snprintf(title, sizeof title, "distance in ulps, record %d, level %d", record, LevelOfRecord(record));
        page.leadParagraph("Colour scale:", "distance in ulps from " + ScaleText(range, "") +
                                                "; 0 where the values are the same.");
        // "ulp" above the colour bar: a longer label would run into its top tick.
        page.figures({HeatMapPicture(distances, range, title, "ulp",
                                     "Heat map of the distance in ulps between the two files at every node of " +
                                         RecordText(record) + ", the record that differs most: " + what + ".")},
                     {"The distance in ulps at every node of " + RecordText(record) +
                      ", the record holding the largest distance: " + what + "."});
    }
    page.closeSection();
}

// Checks the command line and both inputs, then builds the page in the order the help lists. The
// HTML is kept in memory and written in one call at the end, so a failure partway through writes
// no output.
int RunReport(const Arguments& arguments, std::ostream& out) {
    const CommandLine line("report", arguments,
                           {{"-o", true}, {"--output", true}, {"--against", true}, {"--animation", false}});
    if (line.helpWanted()) {
        out << ReportCommand.help;
        return 0;
    }
    const std::string& input = line.inputFile();
    const std::string output = line.has("--output") ? line.required("--output") : line.required("-o");
    const std::optional<std::string> against =
        line.has("--against") ? std::optional<std::string>(line.required("--against")) : std::nullopt;
    std::vector<std::string> inputs = {input};
    if (against) inputs.push_back(*against);
    // The output must differ from both the main file and the --against file.
    RefuseOutputOverInput(line, inputs, {output});

    // Every input is read and checked before the page is started, so a refused file stops the
    // command before anything is built.
    const ResultContents c = ReadResultFile(input);
    RequireUsableRecords(c);
    const bool asTheProgramWrites = WarnIfNotAsTheProgramWrites(c);
    std::optional<ResultContents> other;
    if (against) {
        other = ReadResultFile(*against);
        RequireComparable(*other);
        WarnIfNotAsTheProgramWrites(*other);
    }
    // Empty when the file passes dsview check. The same value picks the verdict below.
    const std::optional<std::string> problem = CompleteRunProblem(c);
    const std::vector<RecordDeviation> deviations = MeasureRecords(c.records);
    const std::vector<KeyRecord> keys = KeyRecords(deviations);
    // Today is called once, so the title and the "Made by" line show the same minute.
    const ReportDate date = Today();

    HtmlPage page("dsview report: " + c.name + ", " + date.day, "Run report: " + c.name);
    page.html("<p>Made by dsview " DSVIEW_VERSION " on <time datetime=\"" + date.machine + "\">" + date.shown +
              "</time> from " + HtmlEscape(c.name) + ", the result file of the hopscotch program.</p>\n");
    page.beginMain();
    // For a failed run, problem is dereferenced. This relies on CompleteRunProblem giving a reason
    // for every file with fewer than RecordCount whole records.
    const bool failedRun = c.wholeRecords < static_cast<std::uint64_t>(RecordCount);
    if (failedRun) FailedRunSection(page, c, *problem);

    page.openSection("verdict", "Verdict of dsview check");
    if (problem)
        page.leadParagraph("check: failed.", *problem + ".", "verdict fail");
    else
        page.leadParagraph("check: passed.", CheckPassedText(c) + ".", "verdict pass");
    page.factTable("The file (dsview info)", PageRows(FileFacts(c)));
    page.closeSection();

    DeviationSection(page, c, deviations, keys, asTheProgramWrites);

    page.openSection("heat-maps", "Heat maps of the first, the worst and the last record");
    // Without PNG support the heat maps are still drawn, as SVG, and a note on the page says so.
    if (const std::string missing = MissingPictureLibraries(); !missing.empty())
        page.paragraph("The heat maps are drawn as SVG: this dsview cannot write PNG files: " + missing + ".", "note");
    HeatMapGroup(page, c, keys, Shown::Solution, "The solution u", "u", "");
    HeatMapGroup(page, c, keys, Shown::Error, "The relative deviation from the exact solution, in percent",
                 "the relative deviation", " %");
    page.closeSection();

    // The optional sections come after the heat maps, the animation before the comparison, as the
    // help lists them.
    if (line.has("--animation")) AnimationSection(page, c, deviations);
    if (other) ComparisonSection(page, c, *other);

    // The finished page is written in one call.
    WriteOutputFile(output, page.finish());
    std::cerr << c.name << ": report of " << Plural(c.records.size(), "record", "records")
        << (other ? " compared with " + other->name : std::string()) << " written to " << ShownName(output) << "\n";
    return 0;
}

}  // namespace

// The table entry that main dispatches on. Its help text is also what report --help and dsview
// help report print.
const Command ReportCommand = {
    "report",
    "one self-contained HTML page: verdict, facts, deviation, heat maps",
    "usage: dsview report FILE -o OUT.html [--against B] [--animation]\n"
    "\n"
    "Writes one HTML page that any browser shows as it is, offline or as an\n"
    "attachment: its pictures are inside it, it runs no script and loads\n"
    "nothing. It holds, in this order:\n"
    "  - for the file of a failed run, first, that it is one and why;\n"
    "  - the verdict of 'dsview check', with its reason when the check fails,\n"
    "    and the file as 'dsview info' describes it;\n"
    "  - the deviation from exp(x + y + sin t): the worst and the mean over\n"
    "    the run, the first, worst and last rows of 'dsview error', and the\n"
    "    chart of 'dsview history';\n"
    "  - heat maps ('dsview plot') of u and of the relative deviation for the\n"
    "    first, the worst and the last record, each kind on one colour scale,\n"
    "    the scale and every map's extremes written beside them.\n"
    "Every figure is given as a number, so the page reads without colour. A\n"
    "complete run's page is about 75 kB.\n"
    "\n"
    "  -o, --output OUT  the HTML file to write\n"
    "  --against B       a section comparing FILE with B as 'dsview compare'\n"
    "                    does (first difference, counts, largest distance in\n"
    "                    ulps and relative difference), with a heat map of the\n"
    "                    ulps at every node of the record holding the largest\n"
    "                    distance\n"
    "  --animation       the animation of the relative deviation ('dsview\n"
    "                    animate'), every 4th record, the worst and the last,\n"
    "                    5 frames a second, on a colour scale that tops out at\n"
    "                    the worst deviation: about 1.1 MB more\n"
    "\n"
    "The title names FILE and the date (UTC; SOURCE_DATE_EPOCH, where set, is\n"
    "the date). A dsview without libpng and giflib draws the heat maps as SVG\n"
    "and has no animation, and the page says so.\n"
    "\n"
    "FILE may be the file of a failed run: its whole records are shown. A\n"
    "file that the other commands refuse (empty, too long, a NaN or an\n"
    "infinity) is refused here too: exit 1, the reason on standard error.\n",
    RunReport,
};

}  // namespace dsview
