// dsview report: one self-contained page whose pieces are the commands' own
// lines and pictures, bit for bit; the file of a failed run and a
// comparison; what the command refuses. The page in a browser is
// report_in_browser.py's.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "solver/grid.hpp"
#include "src/formats/html_page.hpp"
#include "src/formats/svg_heat_map.hpp"
#include "src/pictures/heat_map.hpp"
#include "tools/dsview/tests/dsview_fixture.hpp"

namespace {

using namespace dsview_test;

// Substring test behind nearly every page check below; the page is matched as plain text, never
// parsed.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// "label: text" lines of a command as the page's table rows.
void ExpectRowsOf(const std::string& page, const std::string& commandOutput, std::size_t firstLine) {
    // Each line is split at its first colon: the label before it, and the text after it with
    // leading spaces dropped, are HTML-escaped into one table row that must appear in the page
    // verbatim, e.g. "a: x<y" must appear as <tr><th scope="row">a</th><td>x&lt;y</td></tr>.
    const auto lines = Lines(commandOutput);
    for (std::size_t k = firstLine; k < lines.size(); ++k) {
        const auto colon = lines[k].find(':');
        // ASSERT_NE returns from this helper only, so a line without a colon stops the row checks
        // but not the calling test.
        ASSERT_NE(colon, std::string::npos) << lines[k];
        std::string text = lines[k].substr(colon + 1);
        // If the text is all spaces, find_first_not_of gives npos and erase clears it, so the row
        // is expected with an empty cell.
        text.erase(0, text.find_first_not_of(' '));
        const std::string row = "<tr><th scope=\"row\">" + dsview::HtmlEscape(lines[k].substr(0, colon)) +
                                "</th><td>" + dsview::HtmlEscape(text) + "</td></tr>";
        EXPECT_TRUE(Has(page, row)) << row;
    }
}

// The exact src attribute the page must hold for an embedded file, so a match proves the picture's
// bytes are embedded unchanged.
std::string DataUri(const std::string& mime, const std::string& bytes) {
    return "src=\"data:" + mime + ";base64," + dsview::Base64(bytes) + "\"";
}

// Inputs of 0 to 6 bytes cover each tail: one leftover byte pads with "==", two with "=", and
// whole groups of three need no padding.
TEST(Base64, EncodesEveryTail) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00", "//4A"},
    };
    // The length adds one when the input starts with 0xff, so the last case keeps its trailing
    // zero byte: the 2 bytes before that zero plus 1 give 3 bytes, encoded "//4A".
    for (const auto& [plain, encoded] : cases)
        EXPECT_EQ(dsview::Base64(std::string(plain, std::char_traits<char>::length(plain) + (plain[0] == '\xff'))),
                  encoded);
}

// The apostrophe becomes the numeric reference &#39;, the other four characters named references.
TEST(HtmlEscape, MarkupCharactersBecomeReferences) {
    EXPECT_EQ(dsview::HtmlEscape("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
}

// The SVG heat map of a dsview without libpng is the PNG one's picture:
// every node's colour and the colour bar's ticks.
TEST(SvgHeatMap, SameNodesAndTicksAsTheRaster) {
    using dsview::HeatMapLayout;
    // The field varies along both axes and is negative for i below 3; at node (0,0) it is -0.75,
    // so the range's low end is below zero.
    Layer values{};
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) values.cell[i][j] = (i - 3) * 0.25 + j * j * 0.01;
    // Both drawings get this one range, so a node must come out the same colour in each.
    const dsview::ValueRange range = dsview::FiniteValueRange(std::span(&values, 1));
    const dsview::Raster raster = dsview::DrawHeatMap(values, range, "u", "u");
    const std::string svg = dsview::DrawHeatMapSvg(values, range, "u, record 3 <&>", "u");
    // The title's markup characters must reach the SVG escaped.
    EXPECT_TRUE(Has(svg, ">u, record 3 &lt;&amp;&gt;</text>"));
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            // Rows are flipped: node j sits (20 - j) cells below Top, so j = 20 is the top row and
            // node (0,0) is drawn at x = Left, y = Top + 20 * Cell.
            const int x = HeatMapLayout::Left + i * HeatMapLayout::Cell, y = HeatMapLayout::Top + (20 - j) * HeatMapLayout::Cell;
            // The raster is sampled at the cell's centre, away from its edges.
            const dsview::Rgb c = raster.at(x + HeatMapLayout::Cell / 2, y + HeatMapLayout::Cell / 2);
            char rect[160];
            // The rect's width and height are written as the literal 24, so the SVG must draw each
            // node's cell 24 units square at the cell's corner.
            std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"24\" height=\"24\" fill=\"#%02x%02x%02x\"/>",
                          x, y, c.r, c.g, c.b);
            // ASSERT stops at the first node that differs rather than reporting every mismatch of
            // the grid.
            ASSERT_TRUE(Has(svg, rect)) << i << "," << j << ": " << rect;
        }
    // Each tick NiceTicks gives for six ticks over the range must appear as a label vertically
    // centred by dy="0.35em".
    for (const auto& tick : dsview::NiceTicks(range.low, range.high, 6))
        EXPECT_TRUE(Has(svg, "dy=\"0.35em\">" + tick.label + "</text>")) << tick.label;
}

// Each test gets a fresh temporary directory holding a complete run as ds.dat and writes its page
// as report.html there.
class Report : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(file, CompleteRunBytes()); }

    // dsview report with a fixed date.
    testsupport::ChildResult RunReport(const std::vector<std::string>& arguments) {
        testsupport::ChildOptions options;
        // The variable is set only in the child, just before exec, so the page's title date and
        // time element are fixed while the test process is left unchanged.
        options.beforeExec = [] { ::setenv("SOURCE_DATE_EPOCH", "1748872980", 1); };  // 2025-06-02 14:03 UTC
        std::vector<std::string> all = {"report"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testsupport::RunProgram(DSVIEW_PROGRAM, all, options);
    }
    std::string Output(const std::string& name) { return testsupport::ReadFileBytes(dir / name); }

    testsupport::TempDir dir;
    std::filesystem::path file = dir / "ds.dat";
    std::string page = (dir / "report.html").string();
};

TEST_F(Report, CompleteRunFromTheCommandsOwnPieces) {
    const auto run = RunReport({file.string(), "-o", page});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, file.string() + ": report of 201 records written to " + page + "\n");
    const std::string html = Output("report.html");
    // Size bound for the page with all its pictures embedded as base64.
    EXPECT_LT(html.size(), 1500u * 1000u);
    // rfind at position 0 is a starts-with test: the page must open with the doctype and the html
    // element.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    EXPECT_TRUE(Has(html, "<title>dsview report: " + file.string() + ", 2025-06-02</title>"));
    EXPECT_TRUE(Has(html, "<time datetime=\"2025-06-02T14:03Z\">2025-06-02 14:03 UTC</time>"));
    EXPECT_TRUE(Has(html, "<strong>check: passed.</strong> complete run: 201 records"));

    // Self-contained: no script, and nothing named outside the file.
    EXPECT_FALSE(Has(html, "<script"));
    // The content security policy allows data: images and inline style only.
    EXPECT_TRUE(Has(html, "content=\"default-src 'none'; img-src data:; style-src 'unsafe-inline'\""));
    // (Scanned by hand: std::regex recurses once a character, and a picture's
    // data URI is tens of kilobytes long.)
    for (const std::string attribute : {" src=\"", " href=\""})
        for (auto at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1))
            EXPECT_EQ(html.compare(at + attribute.size(), 11, "data:image/"), 0) << html.substr(at, 60);
    // Every picture has its alt text.
    int images = 0;
    // The count rises in the loop header, once per <img found; tag runs up to, not including, its
    // '>'.
    for (auto at = html.find("<img "); at != std::string::npos; at = html.find("<img ", at + 1), ++images) {
        const std::string tag = html.substr(at, html.find('>', at) - at);
        const auto alt = tag.find(" alt=\"");
        ASSERT_NE(alt, std::string::npos) << tag.substr(0, 80);
        // Distance from the alt value's opening quote to its closing quote, i.e. the alt text's
        // length, must be at least 20 characters.
        EXPECT_GE(tag.find('"', alt + 6) - (alt + 6), 20u) << tag.substr(0, 80);
    }
    // The complete run's page holds exactly seven pictures.
    EXPECT_EQ(images, 7);

    // info's lines and check's are the page's; error's rows are its table's.
    ExpectRowsOf(html, RunDsview({"info", file.string()}).out, 0);
    const std::string check = RunDsview({"check", file.string()}).out;
    // Takes check's line after its first ": " and drops the final newline (length size - pos - 3),
    // then expects it closing a paragraph with a full stop.
    EXPECT_TRUE(Has(html, check.substr(check.find(": ") + 2, check.size() - check.find(": ") - 3) + ".</p>"));
    const auto table = Lines(RunDsview({"error", file.string()}).out);
    // Table lines are offset by one for the header line; every whitespace-separated cell of that
    // line, in order, must follow a closing header cell, those starting with a digit marked class
    // "number".
    for (const std::size_t record : {0, 21, 200}) {
        std::istringstream cells(table.at(record + 1));
        std::string row = "</th>";
        for (std::string cell; cells >> cell;)
            row += std::string("<td") + (std::isdigit(static_cast<unsigned char>(cell[0])) ? " class=\"number\"" : "") +
                   ">" + cell + "</td>";
        EXPECT_TRUE(Has(html, row + "</tr>")) << row;
    }
    EXPECT_TRUE(Has(html, "<strong>Worst deviation:</strong> 6.7886 % at node (3,3) of record 21 (level 442"));

    // The history chart and the worst record's deviation map are history's
    // and plot's files, bit for bit (that map's scale, 0 to its largest
    // value, is the one the three share).
    ASSERT_EQ(RunDsview({"history", file.string(), "-o", (dir / "h.svg").string()}).exitCode, 0);
    // history's SVG file must be embedded unchanged in the page.
    EXPECT_TRUE(Has(html, DataUri("image/svg+xml", Output("h.svg"))));
    ASSERT_EQ(RunDsview({"plot", file.string(), "-o", (dir / "w.png").string(), "--record", "21", "--show", "error"})
                  .exitCode,
              0);
    EXPECT_TRUE(Has(html, DataUri("image/png", Output("w.png"))));
}

// The file of a failed run: said first and plainly, then its whole records.
TEST_F(Report, FailedRunSaysSoFirst) {
    const std::string cut = (dir / "cut.dat").string();
    // 29 whole records of 3528 bytes (102312) plus 88 bytes of the 30th, 102400 bytes in all.
    WriteBytes(cut, CompleteRunBytes().substr(0, 29 * 3528 + 88));
    const auto run = RunReport({cut, "-o", page});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The partial record is a warning on standard error only; the report still succeeds with exit
    // code 0.
    EXPECT_EQ(run.err, "dsview: " + cut + ": 88 bytes of a partial record (record 29) follow the 29 whole records "
                                          "(levels 400 to 456); left out\n" +
                           cut + ": report of 29 records written to " + page + "\n");
    const std::string html = Output("report.html");
    const std::string reason = "not a complete run: truncated mid-record: 29 whole records (levels 400 to 456), then "
                               "88 bytes of a partial record (a record is 3528 bytes)";
    // check's refusal and the page's notice share the same reason text.
    EXPECT_EQ(RunDsview({"check", cut}).err, "dsview: " + cut + ": " + reason + "\n");
    const auto notice = html.find("<strong>This is the file of a failed run.</strong> " + cut + " is " + reason);
    ASSERT_NE(notice, std::string::npos);
    // The notice comes before the verdict, and the failed-run section is the first section of the
    // page.
    EXPECT_LT(notice, html.find("<section id=\"verdict\""));
    EXPECT_EQ(html.find("<section"), html.find("<section id=\"failed-run\""));
    EXPECT_TRUE(Has(html, "What follows describes its 29 whole records, levels 400 to 456; the 88 bytes of a partial "
                          "record after them are left out."));
    EXPECT_TRUE(Has(html, "<strong>check: failed.</strong> " + reason + "."));
    // The worst of the whole records, and the last of them.
    EXPECT_TRUE(Has(html, "<th scope=\"row\">last</th><td class=\"number\">28</td>"));
    EXPECT_TRUE(Has(html, "The last record, record 28 (level 456"));
}

TEST_F(Report, AgainstAnotherFile) {
    std::string bytes = CompleteRunBytes();
    const double old = CellValue(bytes, 7, 3, 4);
    // Three nextafter steps toward 9.0 move record 7's node (3,4) by 3 ulps.
    SetCell(bytes, 7, 3, 4, std::nextafter(std::nextafter(std::nextafter(old, 9.0), 9.0), 9.0));
    // A second record differs by one ulp, toward zero, so the record that differs most is 7.
    SetCell(bytes, 9, 1, 1, std::nextafter(CellValue(bytes, 9, 1, 1), 0.0));
    const std::string other = (dir / "other.dat").string();
    WriteBytes(other, bytes);
    const auto run = RunReport({file.string(), "--against", other, "-o", page});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = Output("report.html");
    EXPECT_TRUE(Has(html, "<section id=\"comparison\""));
    // compare's lines are the section's table.
    const auto compare = RunDsview({"compare", file.string(), other});
    // compare exits 1 when the files differ.
    ASSERT_EQ(compare.exitCode, 1);
    EXPECT_TRUE(Has(html, dsview::HtmlEscape(Lines(compare.out)[0]) + ".</p>"));
    ExpectRowsOf(html, compare.out, 1);
    // The ulps map: record 7, on the scale 0 to 3 ulps.
    EXPECT_TRUE(Has(html, "the record that differs most: 1 of its 441 compared values differ, the most by 3 ulps at "
                          "node (3,4)."));
    EXPECT_TRUE(Has(html, "distance in ulps from 0 (dark blue) to 3 (yellow)"));

    const auto same = RunReport({file.string(), "--against", file.string(), "-o", page});
    ASSERT_EQ(same.exitCode, 0) << same.err;
    // 709128 bytes is 201 records of 3528 bytes.
    EXPECT_TRUE(Has(Output("report.html"), "<strong>Identical.</strong> " + file.string() + " and " + file.string() +
                                               " are identical: 709128 bytes: 201 whole records.</p>"));
}

TEST_F(Report, AnimationOnRequest) {
    const auto run = RunReport({file.string(), "-o", page, "--animation"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = Output("report.html");
    EXPECT_TRUE(Has(html, "<img src=\"data:image/gif;base64,R0lGODlh"));  // GIF89a
    // The worst record, 21, is a frame of its own beside every 4th, and the
    // colour scale tops out at its deviation, as the page quotes it.
    EXPECT_TRUE(Has(html, "52 frames: every 4th record from 0, the worst record, 21, and the last, 5 frames a "
                          "second, on one colour scale, that of the frames, which hold the worst record: "));
    const auto rows = Lines(RunDsview({"error", file.string(), "--csv"}).out);
    ASSERT_EQ(rows.size(), 202u);
    std::vector<std::string> cells;
    std::istringstream row(rows[22]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(cells[0], "21");
    char top[32];
    // The page's scale top must equal record 21's fourth CSV field formatted with %.6g.
    std::snprintf(top, sizeof top, "%.6g", std::strtod(cells[3].c_str(), nullptr));
    EXPECT_TRUE(Has(html, std::string(" to ") + top + " % (yellow), on the viridis colour map.")) << top;
    // The animation raises the page size bound to 3 MB.
    EXPECT_LT(html.size(), 3u * 1000u * 1000u);
}

TEST_F(Report, RefusedLikeTheOtherCommands) {
    std::string withNan = CompleteRunBytes();
    // A NaN in record 7 at node (2,9) makes the file unreadable, both as input and as the
    // --against file.
    SetCell(withNan, 7, 2, 9, std::nan(""));
    const std::string nan = (dir / "nan.dat").string(), empty = (dir / "empty.dat").string();
    WriteBytes(nan, withNan);
    WriteBytes(empty, "");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // Usage errors exit 2, a file that cannot be read exits 1; the --against file counts as an
    // input, so writing over it is refused too.
    const Case cases[] = {
        {{file.string()}, 2, "dsview: report: option '-o' is required (see 'dsview report --help')\n"},
        {{file.string(), "-o", file.string()}, 2,
         "dsview: report: output '" + file.string() + "' is the input file '" + file.string() +
             "': refusing to write over it (see 'dsview report --help')\n"},
        {{file.string(), "-o", nan, "--against", nan}, 2,
         "dsview: report: output '" + nan + "' is the input file '" + nan +
             "': refusing to write over it (see 'dsview report --help')\n"},
        {{nan, "-o", page}, 1, "dsview: " + nan + ": record 7 (level 414) node (2,9) holds nan, not a finite value\n"},
        {{empty, "-o", page}, 1, "dsview: " + empty + ": empty file: no records (a record is 3528 bytes)\n"},
        {{file.string(), "-o", page, "--against", nan}, 1,
         "dsview: " + nan + ": record 7 (level 414) node (2,9) holds nan, not a finite value\n"},
    };
    for (const Case& c : cases) {
        const auto run = RunReport(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_EQ(run.err, c.message);
        // In each case report.html is never created.
        EXPECT_FALSE(std::filesystem::exists(page)) << c.message;
    }
}

}  // namespace
