#pragma once

// The heat map of `plot` as SVG, for a dsview without libpng: the same
// layout (HeatMapLayout), the same node colours (NodeColour), the same ticks
// on the axes and the colour bar, with the labels in SVG text.

#include <string>

#include "solver/layer.hpp"
#include "src/pictures/axis_ticks.hpp"

namespace dsview {

// A standalone SVG document (with its XML declaration).
std::string DrawHeatMapSvg(const Layer& values, ValueRange range, const std::string& title,
                           const std::string& barLabel);

}  // namespace dsview
