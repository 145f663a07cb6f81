/*
 * Builds the heat map as one SVG string, using the geometry in HeatMapLayout. The pieces are drawn
 * in this order: white background, title, one filled square for each node, a colour bar made of
 * bands, black frames around the plot and the bar, axis ticks with labels, and finally the colour
 * bar's ticks and label. Each node's colour comes from NodeColour over `range`, and each bar
 * band's colour comes from Viridis.
 */
#include "src/formats/svg_heat_map.hpp"

#include <cstdio>

#include "solver/grid.hpp"
#include "src/formats/xml_escape.hpp"
#include "src/pictures/colour_map.hpp"
#include "src/pictures/heat_map.hpp"

namespace dsview {

namespace {

using L = HeatMapLayout;
// Length in pixels of every tick mark, on both axes and on the colour bar.
constexpr int TickLength = 6;
constexpr int BarBands = 84;  // the colour bar in bands of 6 pixels

// Produces "#rrggbb": seven characters plus the terminator, which fits the 8-byte buffer exactly.
std::string Hex(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Always returns a filled rectangle in integer pixels. Callers add their own newlines.
std::string Rect(int x, int y, int w, int h, const std::string& fill) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/>";
}

// dy="0.35em" centres the text vertically on y. The text is XML-escaped, but the anchor is not.
std::string Text(int x, int y, const std::string& anchor, const std::string& text) {
    return "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"" + anchor +
           "\" dy=\"0.35em\">" + XmlEscape(text) + "</text>\n";
}

}  // namespace

std::string DrawHeatMapSvg(const Layer& values, ValueRange range, const std::string& title,
                           const std::string& barLabel) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(L::Width) + "\" height=\"" +
           std::to_string(L::Height) + "\" viewBox=\"0 0 " + std::to_string(L::Width) + " " +
           std::to_string(L::Height) + "\" font-family=\"sans-serif\" font-size=\"20\">\n";
    // Paints a white background over the whole canvas so the image does not come out transparent.
    out += Rect(0, 0, L::Width, L::Height, "#ffffff") + "\n";
    out += "<text x=\"12\" y=\"24\">" + XmlEscape(title) + "</text>\n";

    // The nodes, y upwards: node row j = 20 is the top row of cells.
    out += "<g shape-rendering=\"crispEdges\">\n";
    // SVG's y grows downward while node j grows upward, so each row is flipped. The top node, j =
    // GridSize - 1, goes at L::Top, and j = 0 goes at the bottom row of cells.
    for (int i = 0; i < GridSize; ++i) {
        for (int j = 0; j < GridSize; ++j)
            out += Rect(L::Left + i * L::Cell, L::Top + (GridSize - 1 - j) * L::Cell, L::Cell, L::Cell,
                        Hex(NodeColour(values.cell[i][j], range)));
        out += "\n";
    }
    // The colour bar, low at the bottom.
    const int band = L::Plot / BarBands;
    // Band k runs downward from L::Top, and its colour is sampled at the middle of the band,
    // counted from the top. Band 0 gets Viridis(1 - 0.5/84), about 0.994, and band 83 gets
    // Viridis(1 - 83.5/84), about 0.006.
    for (int k = 0; k < BarBands; ++k)
        out += Rect(L::BarLeft, L::Top + k * band, L::BarWidth, band, Hex(Viridis(1.0 - (k + 0.5) / BarBands)));
    out += "\n</g>\n";
    out += "<g fill=\"none\" stroke=\"#000000\">";
    out += "<rect x=\"" + std::to_string(L::Left) + "\" y=\"" + std::to_string(L::Top) + "\" width=\"" +
           std::to_string(L::Plot) + "\" height=\"" + std::to_string(L::Plot) + "\"/>";
    out += "<rect x=\"" + std::to_string(L::BarLeft) + "\" y=\"" + std::to_string(L::Top) + "\" width=\"" +
           std::to_string(L::BarWidth) + "\" height=\"" + std::to_string(L::Plot) + "\"/></g>\n";

    // Axes: ticks at x, y = 0, 0.25, 0.5, 0.75, 1, the centres of nodes 0, 5, ...
    const char* labels[] = {"0", "0.25", "0.5", "0.75", "1"};
    // There are five ticks, on nodes 0, 5, 10, 15 and 20. Tick k = 1, for example, sits on node 5,
    // at x = L::Left + 5 * L::Cell + L::Cell / 2 and at the matching flipped y.
    for (int k = 0; k < 5; ++k) {
        const int node = 5 * k;
        const int x = L::Left + node * L::Cell + L::Cell / 2;
        const int y = L::Top + (GridSize - 1 - node) * L::Cell + L::Cell / 2;
        // The x tick goes just below the plot frame, and the y tick just left of it, TickLength
        // pixels long.
        out += Rect(x, L::Top + L::Plot + 1, 1, TickLength, "#000000");
        out += Rect(L::Left - 1 - TickLength, y, TickLength, 1, "#000000") + "\n";
        out += Text(x, L::Top + L::Plot + TickLength + 16, "middle", labels[k]);
        out += Text(L::Left - TickLength - 8, y, "end", labels[k]);
    }
    out += Text(L::Left + L::Plot / 2, L::Top + L::Plot + TickLength + 40, "middle", "x");
    out += Text(20, L::Top + L::Plot / 2, "middle", "y");

    // The colour bar's ticks and label.
    for (const Tick& tick : NiceTicks(range.low, range.high, 6)) {
        // The position of the tick value within range, where 0 means range.low and 1 means
        // range.high.
        const double fraction = (tick.value - range.low) / (range.high - range.low);
        // Fraction 1 lands on L::Top and fraction 0 on L::Top + L::Plot - 1, rounded to the
        // nearest pixel row.
        const int y = L::Top + static_cast<int>((1.0 - fraction) * (L::Plot - 1) + 0.5);
        out += Rect(L::BarLeft + L::BarWidth + 1, y, TickLength, 1, "#000000");
        out += Text(L::BarLeft + L::BarWidth + TickLength + 6, y, "start", tick.label);
    }
    // The bar's label goes 18 pixels above the plot's top edge, starting from the bar's left edge.
    out += Text(L::BarLeft, L::Top - 18, "start", barLabel);
    out += "</svg>\n";
    return out;
}

}  // namespace dsview
