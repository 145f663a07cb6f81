#pragma once

// A line chart (SVG) of the largest and the mean relative deviation of each
// record against its time, in percent, with labelled axes, a legend and the
// worst record marked.

#include <string>
#include <vector>

#include "src/figures/deviation.hpp"

namespace dsview {

// `deviations` must not be empty; `source` is named in the title.
std::string DrawHistorySvg(const std::vector<RecordDeviation>& deviations, const std::string& source);

}  // namespace dsview
