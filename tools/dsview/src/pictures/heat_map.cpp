/*
 * Paints one grid level into a white raster, drawing title, node squares, fixed axis ticks at the
 * nodes 0, 5, 10, 15 and 20, and a viridis colour bar with round ticks from NiceTicks, in that
 * order. The one-layer overload takes its scale from that layer's finite values. Passing a range
 * from FiniteValueRange over several layers gives their pictures one scale.
 */
#include "src/pictures/heat_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/pictures/axis_ticks.hpp"
#include "src/pictures/bitmap_font.hpp"
#include "src/pictures/colour_map.hpp"

namespace dsview {

namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Ink{0, 0, 0};
constexpr int TickLength = 6;
using L = HeatMapLayout;

void DrawNodes(Raster& raster, const Layer& values, ValueRange range) {
    for (int i = 0; i < GridSize; ++i)
        for (int j = 0; j < GridSize; ++j) {
            // y grows upwards: node row j = 20 is the top row of cells.
            raster.fillRect(L::Left + i * L::Cell, L::Top + (GridSize - 1 - j) * L::Cell, L::Cell, L::Cell,
                            NodeColour(values.cell[i][j], range));
        }
    // The frame sits one pixel outside the cells: strokeRect draws just inside its rectangle, so
    // starting at Left - 1 with Plot + 2 leaves every cell uncovered.
    raster.strokeRect(L::Left - 1, L::Top - 1, L::Plot + 2, L::Plot + 2, Ink);
}

// Ticks at x, y = 0, 0.25, 0.5, 0.75, 1, at the centres of the nodes 0, 5, ...
void DrawAxes(Raster& raster) {
    const int s = L::TextScale;
    const char* labels[] = {"0", "0.25", "0.5", "0.75", "1"};
    for (int k = 0; k < 5; ++k) {
        const int node = 5 * k;
        const int x = L::Left + node * L::Cell + L::Cell / 2;
        // The y tick flips the node index like DrawNodes, so label 0 sits at the bottom row; with
        // Cell 24, node 5 is at 52 + 15 * 24 + 12 = 424.
        const int y = L::Top + (GridSize - 1 - node) * L::Cell + L::Cell / 2;
        raster.fillRect(x, L::Top + L::Plot + 1, 1, TickLength, Ink);
        DrawText(raster, x - TextWidth(labels[k], s) / 2, L::Top + L::Plot + TickLength + 6, labels[k], Ink, s);
        raster.fillRect(L::Left - 1 - TickLength, y, TickLength, 1, Ink);
        DrawText(raster, L::Left - TickLength - 8 - TextWidth(labels[k], s), y - TextHeight(s) / 2, labels[k], Ink, s);
    }
    DrawText(raster, L::Left + L::Plot / 2 - TextWidth("x", s) / 2, L::Top + L::Plot + TickLength + 30, "x", Ink, s);
    DrawText(raster, 12, L::Top + L::Plot / 2 - TextHeight(s) / 2, "y", Ink, s);
}

void DrawColourBar(Raster& raster, ValueRange range, const std::string& label) {
    const int s = L::TextScale;
    for (int row = 0; row < L::Plot; ++row) {
        // Row 0, the top, takes a fraction near 1, the high end; the + 0.5 samples each pixel row
        // at its middle, so row 0 gives 1 - 0.5 / 504.
        const double fraction = 1.0 - (row + 0.5) / L::Plot;
        raster.fillRect(L::BarLeft, L::Top + row, L::BarWidth, 1, Viridis(fraction));
    }
    raster.strokeRect(L::BarLeft - 1, L::Top - 1, L::BarWidth + 2, L::Plot + 2, Ink);
    for (const Tick& tick : NiceTicks(range.low, range.high, 6)) {
        const double fraction = (tick.value - range.low) / (range.high - range.low);
        // Ticks span Plot - 1 rows so the high end lands on the bar's last row inside the frame
        // rather than below it; the + 0.5 rounds to the nearest row.
        const int y = L::Top + static_cast<int>((1.0 - fraction) * (L::Plot - 1) + 0.5);
        raster.fillRect(L::BarLeft + L::BarWidth + 1, y, TickLength, 1, Ink);
        DrawText(raster, L::BarLeft + L::BarWidth + TickLength + 6, y - TextHeight(s) / 2, tick.label, Ink, s);
    }
    DrawText(raster, L::BarLeft, L::Top - TextHeight(s) - 6, label, Ink, s);
}

}  // namespace

// Viridis clamps the fraction, so a value beyond range takes the colour of its nearer end.
Rgb NodeColour(double value, ValueRange range) { return Viridis((value - range.low) / (range.high - range.low)); }

ValueRange FiniteValueRange(std::span<const Layer> layers) {
    // An overflowed value (a relative deviation beyond the double range) is
    // left out; it takes the top colour.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Layer& layer : layers)
        for (const auto& row : layer.cell)
            for (double v : row)
                if (std::isfinite(v)) {
                    low = std::min(low, v);
                    high = std::max(high, v);
                }
    // Without a finite value low stays infinite and high minus infinite; both become 0, which
    // DrawableRange widens to [-1, 1].
    if (low > high) low = high = 0.0;
    return DrawableRange(low, high);
}

Raster DrawHeatMap(const Layer& values, ValueRange range, const std::string& title, const std::string& barLabel) {
    Raster raster(L::Width, L::Height, White);
    DrawText(raster, 12, 10, title, Ink, L::TextScale);
    DrawNodes(raster, values, range);
    DrawAxes(raster);
    DrawColourBar(raster, range, barLabel);
    return raster;
}

Raster DrawHeatMap(const Layer& values, const std::string& title, const std::string& barLabel) {
    return DrawHeatMap(values, FiniteValueRange(std::span(&values, 1)), title, barLabel);
}

}  // namespace dsview
