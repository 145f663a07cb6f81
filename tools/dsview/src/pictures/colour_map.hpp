#pragma once

// The perceptual colour map of the pictures: viridis, dark blue (low) over
// green to yellow (high), readable in grey and by colour-blind viewers.

#include <cstdint>

namespace dsview {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of `fraction` (0 = low end, 1 = high end; clamped; NaN gives the
// low end), one of 256 levels.
Rgb Viridis(double fraction);

}  // namespace dsview
