#pragma once

// A heat map of one grid level: every node a square of viridis colour, x to
// the right and y upwards from 0 to 1 with ticks, a title, and a colour bar
// whose ticks carry the values.

#include <span>
#include <string>

#include "solver/layer.hpp"
#include "src/pictures/axis_ticks.hpp"
#include "src/pictures/colour_map.hpp"
#include "src/pictures/raster.hpp"

namespace dsview {

struct HeatMapLayout {
    static constexpr int Cell = 24;  // pixels a node
    static constexpr int TextScale = 2;
    static constexpr int Left = 100;
    static constexpr int Top = 52;
    static constexpr int Plot = Cell * 21;
    static constexpr int BarGap = 40;
    static constexpr int BarWidth = 28;
    static constexpr int Right = 210;
    static constexpr int Bottom = 72;
    static constexpr int Width = Left + Plot + Right;
    static constexpr int Height = Top + Plot + Bottom;
    static constexpr int BarLeft = Left + Plot + BarGap;
};

// The colour scale for `layers`: from their smallest to their largest finite
// value (widened where that span is empty). One scale for several layers
// makes their pictures comparable.
ValueRange FiniteValueRange(std::span<const Layer> layers);

// The colour of a node of value `value` on the scale `range`.
Rgb NodeColour(double value, ValueRange range);

// `barLabel` is written above the colour bar. Values outside `range` take
// the colour of its nearer end; infinite values the top of the scale.
Raster DrawHeatMap(const Layer& values, ValueRange range, const std::string& title, const std::string& barLabel);

// The heat map on the scale of its own finite values.
Raster DrawHeatMap(const Layer& values, const std::string& title, const std::string& barLabel);

}  // namespace dsview
