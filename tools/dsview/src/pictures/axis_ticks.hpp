#pragma once

// Round tick values for an axis or a colour bar (steps of 1, 2, 2.5 or 5
// times a power of ten) and labels, all with the same number of decimals:
// just enough to tell them apart.

#include <string>
#include <vector>

namespace dsview {

struct Tick {
    double value = 0.0;
    std::string label;
};

// About `target` ticks inside [low, high]; none unless low < high and the
// span is finite.
std::vector<Tick> NiceTicks(double low, double high, int target);

// A range that can carry ticks: [low, high] widened when it is empty.
struct ValueRange {
    double low = 0.0;
    double high = 1.0;
};
ValueRange DrawableRange(double low, double high);

}  // namespace dsview
