/*
 * Draws the relative deviation history as one SVG line chart. Both scales are fixed first: time
 * runs across the record times, and the percent axis runs from 0 to 8% above the largest finite
 * deviation. Scale maps data values to pixels, and the same mapping is used for grid lines, tick
 * labels, both polylines and the marker on the worst record. The legend is drawn last, at a fixed
 * position in the plot's upper right.
 */
#include "src/formats/svg_history.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/figures/number_format.hpp"
#include "src/formats/xml_escape.hpp"
#include "src/pictures/axis_ticks.hpp"

namespace dsview {

namespace {

// Canvas and margins in pixels. This gives a plot area of 860 - 90 - 30 = 740 wide and 500 - 60 -
// 70 = 370 tall.
constexpr int Width = 860;
constexpr int Height = 500;
constexpr int Left = 90;
constexpr int Right = 30;
constexpr int Top = 60;
constexpr int Bottom = 70;
constexpr int PlotWidth = Width - Left - Right;
constexpr int PlotHeight = Height - Top - Bottom;

constexpr const char* LargestColour = "#31688e";  // viridis, dark
constexpr const char* MeanColour = "#35b779";     // viridis, light

// Every coordinate computed from data is written with two decimals.
std::string Number(double v) { return FormatFixed(v, 2); }

// Maps a time and a percentage to canvas pixels using the two ranges, which are fixed before any
// drawing starts.
struct Scale {
    ValueRange t;
    ValueRange percent;
    // t.low maps to x = 90 and t.high to x = 90 + 740 = 830.
    double x(double time) const { return Left + (time - t.low) / (t.high - t.low) * PlotWidth; }
    // A value beyond the scale (overflowed to infinity) is drawn at its top.
    double y(double value) const {
        // percent.low maps to y = 430, the bottom of the plot, and percent.high to y = 60. Because
        // of std::min, a value of +infinity is drawn at y = 60.
        const double fraction = (std::min(value, percent.high) - percent.low) / (percent.high - percent.low);
        return Top + PlotHeight - fraction * PlotHeight;
    }
};

// Writes one series as "x,y x,y ..." in record order. `largest` chooses between the largest and
// the mean deviation.
std::string Polyline(const std::vector<RecordDeviation>& d, const Scale& s, bool largest, const char* colour) {
    std::string out = "  <polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"2\" points=\"";
    for (std::size_t n = 0; n < d.size(); ++n) {
        if (n != 0) out += ' ';
        const double value = largest ? d[n].largest : d[n].mean;
        out += Number(s.x(d[n].time)) + "," + Number(s.y(value));
    }
    return out + "\"/>\n";
}

}  // namespace

std::string DrawHistorySvg(const std::vector<RecordDeviation>& d, const std::string& source) {
    // Starts at 0 and skips values that are not finite, so an overflowed record cannot stretch the
    // scale. If every record is 0, the peak stays 0.
    double peak = 0.0;
    for (const RecordDeviation& r : d)
        if (std::isfinite(r.largest)) peak = std::max(peak, r.largest);
    Scale s;
    // front() and back() require at least one record, as the header asks.
    s.t = DrawableRange(d.front().time, d.back().time);
    // Leaves 8% of headroom above the peak, so a peak of 5 gives a top of 5.4. If that product
    // overflows, the peak itself is used as the top.
    s.percent = DrawableRange(0.0, std::isfinite(peak * 1.08) ? peak * 1.08 : peak);

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(Width) + "\" height=\"" +
           std::to_string(Height) + "\" viewBox=\"0 0 " + std::to_string(Width) + " " + std::to_string(Height) +
           "\" font-family=\"sans-serif\" font-size=\"14\">\n";
    out += "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    out += "  <text x=\"" + std::to_string(Width / 2) + "\" y=\"30\" text-anchor=\"middle\" font-size=\"17\">" +
           "Relative deviation from exp(x + y + sin t): " + XmlEscape(source) + "</text>\n";

    // Grid lines and tick labels.
    for (const Tick& tick : NiceTicks(s.t.low, s.t.high, 8)) {
        const std::string x = Number(s.x(tick.value));
        out += "  <line x1=\"" + x + "\" y1=\"" + std::to_string(Top) + "\" x2=\"" + x + "\" y2=\"" +
               std::to_string(Top + PlotHeight) + "\" stroke=\"#dddddd\"/>\n";
        out += "  <text x=\"" + x + "\" y=\"" + std::to_string(Top + PlotHeight + 20) +
               "\" text-anchor=\"middle\">" + tick.label + "</text>\n";
    }
    // Horizontal grid lines and percent labels go at NiceTicks positions, with the labels
    // right-aligned 8 pixels left of the plot.
    for (const Tick& tick : NiceTicks(s.percent.low, s.percent.high, 6)) {
        const std::string y = Number(s.y(tick.value));
        out += "  <line x1=\"" + std::to_string(Left) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(Left + PlotWidth) +
               "\" y2=\"" + y + "\" stroke=\"#dddddd\"/>\n";
        out += "  <text x=\"" + std::to_string(Left - 8) + "\" y=\"" + y + "\" text-anchor=\"end\" dy=\"0.35em\">" +
               tick.label + "</text>\n";
    }
    // The frame is drawn after the grid lines, so it lies on top of them.
    out += "  <rect x=\"" + std::to_string(Left) + "\" y=\"" + std::to_string(Top) + "\" width=\"" +
           std::to_string(PlotWidth) + "\" height=\"" + std::to_string(PlotHeight) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    out += "  <text x=\"" + std::to_string(Left + PlotWidth / 2) + "\" y=\"" + std::to_string(Height - 20) +
           "\" text-anchor=\"middle\">t</text>\n";
    out += "  <text transform=\"translate(24," + std::to_string(Top + PlotHeight / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">relative deviation (%)</text>\n";

    // The largest series is drawn first, so where the two lines overlap, the mean series is
    // painted over it.
    out += Polyline(d, s, true, LargestColour);
    out += Polyline(d, s, false, MeanColour);

    // The worst record.
    const RecordDeviation& worst = WorstRecord(d);
    // The marker uses the same Scale as the polyline, so an infinite worst value is also marked at
    // the top edge.
    const double wx = s.x(worst.time), wy = s.y(worst.largest);
    out += "  <circle cx=\"" + Number(wx) + "\" cy=\"" + Number(wy) + "\" r=\"4\" fill=\"" + LargestColour + "\"/>\n";
    // snprintf cuts the note at 159 characters if it runs longer.
    char note[160];
    // When the worst record has no worst node, the note says that every record matches the exact
    // solution.
    if (worst.worst)
        std::snprintf(note, sizeof note, "%.3g %% at node (%d,%d), record %d (t = %.4f)", worst.largest,
                      worst.worst->i, worst.worst->j, worst.record, worst.time);
    else
        std::snprintf(note, sizeof note, "0 %%: every record is the exact solution");
    // The note is placed on the side facing the plot's centre, 10 pixels from the marker. On the
    // left half it starts to the right of the point; on the right half it ends to the left of it.
    const bool leftHalf = wx < Left + PlotWidth / 2.0;
    out += "  <text x=\"" + Number(wx + (leftHalf ? 10 : -10)) + "\" y=\"" + Number(wy + 4) + "\" text-anchor=\"" +
           (leftHalf ? "start" : "end") + "\">" + note + "</text>\n";

    // Legend.
    const int lx = Left + PlotWidth - 200, ly = Top + 20;
    out += "  <line x1=\"" + std::to_string(lx) + "\" y1=\"" + std::to_string(ly) + "\" x2=\"" + std::to_string(lx + 30) +
           "\" y2=\"" + std::to_string(ly) + "\" stroke=\"" + LargestColour + "\" stroke-width=\"2\"/>\n";
    out += "  <text x=\"" + std::to_string(lx + 38) + "\" y=\"" + std::to_string(ly) +
           "\" dy=\"0.35em\">largest</text>\n";
    out += "  <line x1=\"" + std::to_string(lx) + "\" y1=\"" + std::to_string(ly + 22) + "\" x2=\"" +
           std::to_string(lx + 30) + "\" y2=\"" + std::to_string(ly + 22) + "\" stroke=\"" + MeanColour +
           "\" stroke-width=\"2\"/>\n";
    out += "  <text x=\"" + std::to_string(lx + 38) + "\" y=\"" + std::to_string(ly + 22) +
           "\" dy=\"0.35em\">mean (interior nodes)</text>\n";
    out += "</svg>\n";
    return out;
}

}  // namespace dsview
